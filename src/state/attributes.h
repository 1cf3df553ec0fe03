// Drawing attributes: background, raster operation, text colour and alignment. The records
// only raise the dirty flags of the attribute objects that carry what they change.
#pragma once

#include "boundary/context.h"

namespace wmfsrc {

// Black text aligned top-left, an opaque white background, the plain copy operation.
void resetAttributes(WMFsrc *src);

// Record handlers: 1 on success, 0 when the record cannot be buffered.
int32_t setBkColor(WMFsrc *src);
int32_t setBkMode(WMFsrc *src);
int32_t setROP2(WMFsrc *src);
int32_t setTextColor(WMFsrc *src);
int32_t setTextAlign(WMFsrc *src);

} // namespace wmfsrc
