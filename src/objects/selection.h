// Object selection: the current pen, brush and font, decoded from the object table.
#pragma once

#include "base/context.h"
#include "objects/object_table.h"

namespace wmfsrc {

// A solid black pen of width 1, a solid white brush and the font "Times", level, with a LOGFONT
// of zeros.
void resetCurrentObjects(WMFsrc *src);

// META_SELECTOBJECT: Failed when the record cannot be buffered or names a pattern brush
// without a pattern.
Outcome selectObject(WMFsrc *src);

// The brush of a stored META_CREATEBRUSHINDIRECT made current; raises fillDirty.
void selectStoredBrush(WMFsrc *src, const ObjectSlot &slot);

} // namespace wmfsrc
