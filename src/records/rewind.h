// The rewind: resets the drawing state, seeks to the first record and runs the prescan to the
// first drawing record.
#pragma once

#include <stdint.h>

#include "base/context.h"

namespace wmfsrc {

// 1 when the source stands at its first drawing record, or at the META_EOF of a picture
// without any; 0 on failure. Only mode 1 is defined.
int32_t rewindWMFsrc(WMFsrc *src, int32_t mode);

} // namespace wmfsrc
