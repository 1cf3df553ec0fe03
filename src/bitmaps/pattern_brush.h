// Pattern brushes: META_DIBCREATEPATTERNBRUSH.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Takes the brush's object index; Done with the object for the host (or with null).
Outcome dibCreatePatternBrush(WMFsrc *src, GraphicObject **object);

// A rewind keeps the table and its numbers, but its pass names only the patterns it makes: from
// here on, as the first pass named them from the table's start.
void beginPatternPass(WMFsrc *src);

// Releases the pattern table, at shutdown.
void freePatternTable(WMFsrc *src);

} // namespace wmfsrc
