// Drawing attributes: background, raster operation, text colour and alignment. The records
// only raise the change flags of the attribute objects that carry what they change.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Black text aligned top-left, an opaque white background, the plain copy operation.
void resetAttributes(WMFsrc *src);

// The binary raster operations (R2_ modes) that other records borrow.
constexpr int32_t kR2Not = 6;
constexpr int32_t kR2XorPen = 7;
constexpr int32_t kR2CopyPen = 13;

// The host's raster operation for an R2_ mode from R2_BLACK (1) to R2_WHITE (16); -1 for any
// other value.
int32_t hostRasterOp(int32_t mode);

// The host's raster operation, for the one fill that a pattern blit overrides.
inline void setRasterOp(WMFsrc *src, int32_t rasterOp)
{
    src->attributes.rasterOp = rasterOp;
}

// Record handlers: Failed when the record cannot be buffered.
Outcome setBkColor(WMFsrc *src);
Outcome setBkMode(WMFsrc *src);
Outcome setROP2(WMFsrc *src);
Outcome setTextColor(WMFsrc *src);
Outcome setTextAlign(WMFsrc *src);

} // namespace wmfsrc
