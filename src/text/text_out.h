// Text output: META_TEXTOUT and META_EXTTEXTOUT as text runs, with the opaque background and
// the clip rectangle of extended text.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// 1 with the first object for the host (further ones are appended to the pending queue), or
// with null when the record yields nothing; 0 on failure.
int32_t textOut(WMFsrc *src, GraphicObject **object);
int32_t extTextOut(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
