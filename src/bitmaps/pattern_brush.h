// Pattern brushes: META_DIBCREATEPATTERNBRUSH.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Takes the brush's object index; Done with the object for the host (or with null).
Outcome dibCreatePatternBrush(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
