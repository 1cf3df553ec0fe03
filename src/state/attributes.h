// Drawing attributes: background, raster operation, text colour and alignment.
#pragma once

#include "boundary/context.h"

namespace wmfsrc {

// Black text aligned top-left, an opaque white background, the plain copy operation.
void resetAttributes(WMFsrc *src);

} // namespace wmfsrc
