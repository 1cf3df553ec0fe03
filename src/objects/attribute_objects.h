// The attribute objects: GO_PEN, GO_FILL and GO_FONT built from the current state, and the
// host character-set code of text runs.
#pragma once

#include <stdint.h>

#include "boundary/context.h"

namespace wmfsrc {

GoPen *makePenObject(WMFsrc *src);
GoFill *makeFillObject(WMFsrc *src);
GoFont *makeFontObject(WMFsrc *src);
int32_t charsetCode(const WMFsrc *src);

} // namespace wmfsrc
