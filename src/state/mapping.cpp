// Coordinate mapping: the transform's offsets turn the y axis over about the picture's height,
// so that device y grows upwards from the bottom-left corner.
#include "state/mapping.h"

#include "common/arith.h"

namespace wmfsrc {

namespace {

constexpr int32_t kDefaultExtent = 1440;
constexpr int32_t kMapModeText = 1;

// Element 6 is the viewport's x origin; element 7 turns y over about |viewport extent y|.
void setOffsets(WMFsrc *src)
{
    Mapping &m = src->mapping;
    setTransformPair(&m.transform, 6, m.viewportOrgX, 7,
                     static_cast<double>(absValue(m.viewportExtY)) - m.viewportOrgY);
}

} // namespace

void setTransformPair(Transform *transform, int i, double a, int j, double b)
{
    transform->kind = WMF_TRANSFORM_KIND;
    transform->element[i] = a;
    transform->element[j] = b;
}

void resetMapping(WMFsrc *src)
{
    Mapping &m = src->mapping;
    src->host().transformReset(&m.transform);
    m.windowOrgX = m.windowOrgY = 0;
    m.viewportOrgX = m.viewportOrgY = 0;
    m.windowExtX = m.windowExtY = kDefaultExtent;
    m.viewportExtX = m.viewportExtY = kDefaultExtent;
    m.scaledViewportExtX = m.scaledViewportExtY = kDefaultExtent;
    m.frameExtX = m.frameExtY = kDefaultExtent;
    m.mapMode = kMapModeText;
    setTransformPair(&m.transform, 0, 1.0, 4, -1.0);
    setOffsets(src);
    m.viewportScaled = m.extChanged = m.windowExtSet = m.viewportExtSet = 0;
    m.drawingStarted = 0;
}

} // namespace wmfsrc
