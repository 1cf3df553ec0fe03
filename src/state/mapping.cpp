// Coordinate mapping. The transform's offsets turn the y axis over about the picture's height,
// so that device y grows upwards from the bottom-left corner. The window extent in force when
// drawing begins is the frame: a later change of the window extent keeps the reported picture
// size and rescales every mapped point by the frame ratio instead.
//
// A window extent is never 0: a record that would make it 0 on either axis, or that scales by
// a zero denominator, is consumed and changes nothing, so that no quotient of this file (and
// none of the size ratios built on it) can be infinite or NaN. A record too short for its
// parameters is consumed and changes nothing too.
#include "state/mapping.h"

#include "base/reader.h"
#include "common/arith.h"

namespace wmfsrc {

namespace {

constexpr int32_t kDefaultExtent = 1440;
constexpr int32_t kMapModeText = 1;
constexpr int32_t kMapModeIsotropic = 7;
constexpr int32_t kMapModeAnisotropic = 8;

// Device units per logical unit (96 per inch; 0.1 mm is 0.00394 inch, a twip 0.000694 inch).
// "copy" modes take the absolute extent as it is.
struct MapModeRow {
    bool copy;
    double factor;  // viewport from window
    double inverse; // window from viewport
};

constexpr MapModeRow kMapModes[] = {
    {true, 1.0, 1.0},                      // 1 MM_TEXT
    {false, 0.37824, 2.6438240270727578},  // 2 MM_LOMETRIC
    {false, 0.037824, 26.43824027072758},  // 3 MM_HIMETRIC
    {false, 0.96, 1.0416666666666667},     // 4 MM_LOENGLISH
    {false, 0.096, 10.416666666666666},    // 5 MM_HIENGLISH
    {false, 0.066624, 15.009606147934678}, // 6 MM_TWIPS
    {false, 0.37824, 2.6438240270727578},  // 7 MM_ISOTROPIC
    {true, 1.0, 1.0},                      // 8 MM_ANISOTROPIC
};

const MapModeRow *mapModeRow(int32_t mapMode)
{
    if (mapMode < 1 || mapMode > 8)
        return nullptr;
    return &kMapModes[mapMode - 1];
}

// The extent derived on one axis from the other side's extent; unchanged for an unknown mode.
int32_t derivedExtent(int32_t mapMode, int32_t given, int32_t current, bool fromWindow)
{
    const MapModeRow *row = mapModeRow(mapMode);
    if (!row)
        return current;
    if (row->copy)
        return absValue(given);
    return absValue(roundHalfUp(given * (fromWindow ? row->factor : row->inverse)));
}

// Element 6 is the viewport's x origin; element 7 turns y over about |viewport extent y|.
void setOffsets(Mapping &m)
{
    setTransformPair(&m.transform, 6, m.viewportOrgX, 7,
                     static_cast<double>(absValue(m.viewportExtY)) - m.viewportOrgY);
}

void setScale(Mapping &m, int32_t extX, int32_t extY)
{
    setTransformPair(&m.transform, 0, static_cast<double>(extX) / m.windowExtX, 4,
                     -(static_cast<double>(extY) / m.windowExtY));
}

void updateFrame(WMFsrc *src)
{
    Mapping &m = src->mapping;
    Frame &f = src->frame;
    if (!f.drawingStarted) {
        f.frameExtX = m.windowExtX;
        f.frameExtY = m.windowExtY;
    } else {
        m.extChanged = f.frameExtX != m.windowExtX || f.frameExtY != m.windowExtY ? 1 : 0;
    }
}

// The window extent of META_SETWINDOWEXT, which must not be 0, with what it derives.
void applyWindowExt(WMFsrc *src, int32_t x, int32_t y)
{
    Mapping &m = src->mapping;
    m.windowExtSet = 1;
    m.windowExtY = y;
    m.windowExtX = x;
    if (!m.viewportExtSet && !m.viewportScaled) {
        m.viewportExtX = derivedExtent(m.mapMode, x, m.viewportExtX, true);
        m.viewportExtY = derivedExtent(m.mapMode, y, m.viewportExtY, true);
        setOffsets(m);
    }
    if (m.viewportScaled)
        setScale(m, m.scaledViewportExtX, m.scaledViewportExtY);
    else
        setScale(m, m.viewportExtX, m.viewportExtY);
    updateFrame(src);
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
    src->frame.frameExtX = src->frame.frameExtY = kDefaultExtent;
    m.mapMode = kMapModeText;
    setTransformPair(&m.transform, 0, 1.0, 4, -1.0);
    setOffsets(m);
    m.viewportScaled = m.extChanged = m.windowExtSet = m.viewportExtSet = 0;
    src->frame.drawingStarted = 0;
    // Without it, a placeable file that sets no window would be drawn in the 1440-unit window
    // above, a speck of the frame its box gives.
    const PlaceableWindow &box = src->placeableWindow;
    if (box.known) {
        m.windowOrgX = box.left;
        m.windowOrgY = box.top;
        applyWindowExt(src, box.width, box.height);
    }
}

void setPlaceableWindow(WMFsrc *src, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t width = right - left, height = bottom - top;
    src->placeableWindow = PlaceableWindow{width != 0 && height != 0 ? 1 : 0, left, top, width,
                                           height};
}

double frameRatioX(const WMFsrc *src)
{
    return static_cast<double>(absValue(src->frame.frameExtX)) / absValue(src->mapping.windowExtX);
}

double frameRatioY(const WMFsrc *src)
{
    return static_cast<double>(absValue(src->frame.frameExtY)) / absValue(src->mapping.windowExtY);
}

bool sizeRatios(const WMFsrc *src, double &rx, double &ry)
{
    const Mapping &m = src->mapping;
    if (m.viewportScaled) {
        rx = static_cast<double>(absValue(m.scaledViewportExtX)) / absValue(m.windowExtX);
        ry = static_cast<double>(absValue(m.scaledViewportExtY)) / absValue(m.windowExtY);
        return true;
    }
    if (m.extChanged) {
        rx = frameRatioX(src);
        ry = frameRatioY(src);
        return true;
    }
    return false;
}

double yUnitsPerXUnit(const WMFsrc *src)
{
    const Mapping &m = src->mapping;
    double x = m.transform.element[0], y = m.transform.element[4];
    if (!m.viewportScaled && m.extChanged) {
        x *= frameRatioX(src);
        y *= frameRatioY(src);
    }
    if (y == 0)
        return 0;
    return (x < 0 ? -x : x) / y;
}

void mapPointRescaled(WMFsrc *src, int32_t point[2])
{
    transformLogical(src, point);
    point[0] = roundHalfUp(point[0] * frameRatioX(src));
    point[1] = roundHalfUp(point[1] * frameRatioY(src));
}

bool readMappedBox(WMFsrc *src, RecordCursor &cursor, int32_t leftTop[2], int32_t rightBottom[2])
{
    int32_t bottom, right, top, left;
    if (!cursor.readShort(bottom) || !cursor.readShort(right) || !cursor.readShort(top) ||
        !cursor.readShort(left))
        return false;
    leftTop[0] = left;
    leftTop[1] = top;
    rightBottom[0] = right;
    rightBottom[1] = bottom;
    mapPoint(src, leftTop);
    mapPoint(src, rightBottom);
    return true;
}

void mapPoints(WMFsrc *src, const uint8_t *pairs, DevicePoint *out, int32_t n)
{
    Mapping &m = src->mapping;
    void (*const transformPoint)(int32_t *, Transform *) = src->header.services->transformPoint;
    Transform *const transform = &m.transform;
    const int32_t orgX = m.windowOrgX, orgY = m.windowOrgY;
    // A 16-bit coordinate less an origin this far from the ends of the range cannot overflow.
    constexpr int32_t kMargin = 32768;
    const bool orgNear = orgX > INT32_MIN + kMargin && orgX < INT32_MAX - kMargin &&
                         orgY > INT32_MIN + kMargin && orgY < INT32_MAX - kMargin;
    const bool rescale = !m.viewportScaled && m.extChanged;
    if (orgNear && !rescale) {
        // The common case, without a test per point.
        for (int32_t i = 0; i < n; ++i, pairs += 4) {
            int32_t point[2] = {readShort(pairs) - orgX, readShort(pairs + 2) - orgY};
            transformPoint(point, transform);
            out[i] = DevicePoint{point[0], point[1]};
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i, pairs += 4) {
        int32_t point[2] = {readShort(pairs), readShort(pairs + 2)};
        mapPoint(src, point);
        out[i] = DevicePoint{point[0], point[1]};
    }
}

Outcome setMapMode(WMFsrc *src)
{
    return applyShortParams<1>(src, [src](const int32_t *params) {
        Mapping &m = src->mapping;
        m.mapMode = params[0];
        const bool extentsSet = m.viewportExtSet || m.windowExtSet;
        switch (m.mapMode) {
        case kMapModeText:
            setTransformPair(&m.transform, 0, 1.0, 4, -1.0);
            break;
        case kMapModeIsotropic:
            if (extentsSet)
                setScale(m, m.viewportExtX, m.viewportExtY);
            else
                setTransformPair(&m.transform, 0, kMapModes[6].factor, 4, kMapModes[6].factor);
            break;
        case kMapModeAnisotropic:
            if (m.viewportScaled)
                setScale(m, m.scaledViewportExtX, m.scaledViewportExtY);
            else if (extentsSet)
                setScale(m, m.viewportExtX, m.viewportExtY);
            else
                setTransformPair(&m.transform, 0, 1.0, 4, -1.0);
            break;
        default:
            // A mode outside the known ones keeps the scale in force.
            if (const MapModeRow *row = mapModeRow(m.mapMode))
                setTransformPair(&m.transform, 0, row->factor, 4, row->factor);
            break;
        }
    });
}

Outcome setWindowExt(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        const int32_t y = params[0], x = params[1];
        if (x != 0 && y != 0)
            applyWindowExt(src, x, y);
    });
}

Outcome setViewportExt(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        const int32_t y = params[0], x = params[1];
        Mapping &m = src->mapping;
        int32_t windowX = m.windowExtX, windowY = m.windowExtY;
        if (!m.windowExtSet) {
            windowX = derivedExtent(m.mapMode, x, windowX, false);
            windowY = derivedExtent(m.mapMode, y, windowY, false);
            if (windowX == 0 || windowY == 0)
                return;
        }
        m.viewportExtSet = 1;
        m.viewportExtY = y;
        m.viewportExtX = x;
        m.windowExtX = windowX;
        m.windowExtY = windowY;
        // The scaled viewport extent is not consulted here, even while a viewport scale is in
        // force.
        setScale(m, m.viewportExtX, m.viewportExtY);
        setOffsets(m);
        updateFrame(src);
    });
}

Outcome scaleViewportExt(WMFsrc *src)
{
    return applyShortParams<4>(src, [src](const int32_t *params) {
        const int32_t yDen = params[0], yNum = params[1], xDen = params[2], xNum = params[3];
        if (xDen == 0 || yDen == 0)
            return;
        Mapping &m = src->mapping;
        m.viewportScaled = 1;
        m.viewportExtSet = 1;
        // The viewport extent itself stays: a second scale scales it again, not the scaled one.
        m.scaledViewportExtX = roundHalfUp(static_cast<double>(m.viewportExtX) * xNum / xDen);
        m.scaledViewportExtY = roundHalfUp(static_cast<double>(m.viewportExtY) * yNum / yDen);
        setScale(m, m.scaledViewportExtX, m.scaledViewportExtY);
    });
}

Outcome scaleWindowExt(WMFsrc *src)
{
    return applyShortParams<4>(src, [src](const int32_t *params) {
        const int32_t yDen = params[0], yNum = params[1], xDen = params[2], xNum = params[3];
        if (xDen == 0 || yDen == 0)
            return;
        Mapping &m = src->mapping;
        const int32_t x = roundHalfUp(static_cast<double>(m.windowExtX) * xNum / xDen);
        const int32_t y = roundHalfUp(static_cast<double>(m.windowExtY) * yNum / yDen);
        if (x == 0 || y == 0)
            return;
        m.windowExtSet = 1;
        m.windowExtX = x;
        m.windowExtY = y;
        // From the unscaled viewport extent, even while a viewport scale is in force.
        setScale(m, m.viewportExtX, m.viewportExtY);
        updateFrame(src);
    });
}

Outcome setWindowOrg(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        src->mapping.windowOrgY = params[0];
        src->mapping.windowOrgX = params[1];
    });
}

Outcome offsetWindowOrg(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        Mapping &m = src->mapping;
        m.windowOrgY = addSaturated(m.windowOrgY, params[0]);
        m.windowOrgX = addSaturated(m.windowOrgX, params[1]);
    });
}

Outcome setViewportOrg(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        Mapping &m = src->mapping;
        m.viewportOrgY = params[0];
        m.viewportOrgX = params[1];
        setOffsets(m);
    });
}

Outcome offsetViewportOrg(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        Mapping &m = src->mapping;
        m.viewportOrgY = addSaturated(m.viewportOrgY, params[0]);
        m.viewportOrgX = addSaturated(m.viewportOrgX, params[1]);
        setOffsets(m);
    });
}

} // namespace wmfsrc
