// Pattern brushes: META_DIBCREATEPATTERNBRUSH.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Takes the brush's object index; Done with the object for the host (or with null).
Outcome dibCreatePatternBrush(WMFsrc *src, GraphicObject **object);

// Releases the pattern table, at shutdown; a rewind keeps it.
void freePatternTable(WMFsrc *src);

} // namespace wmfsrc
