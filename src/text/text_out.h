// Text output: META_TEXTOUT and META_EXTTEXTOUT as text runs, with the opaque background and
// the clip rectangle of extended text.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Done with the first object for the host (further ones are appended to the pending queue), or
// with null when the record yields nothing.
Outcome textOut(WMFsrc *src, GraphicObject **object);
Outcome extTextOut(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
