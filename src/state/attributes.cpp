// Drawing attributes: background, raster operation, text colour and alignment.
#include "state/attributes.h"

namespace wmfsrc {

namespace {
constexpr int32_t kBkModeOpaque = 2;
} // namespace

void resetAttributes(WMFsrc *src)
{
    Attributes &a = src->attributes;
    a.textColor = Color{0, 0, 0};
    a.textAlign = 0;
    a.updateCurPos = 0;
    a.bkColor = Color{255, 255, 255};
    a.bkMode = kBkModeOpaque;
    a.rasterOp = 0;
}

} // namespace wmfsrc
