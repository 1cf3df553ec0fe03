// Pattern brushes: META_DIBCREATEPATTERNBRUSH.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Takes the brush's object index; 1 with the object for the host (or null), 0 on failure.
int32_t dibCreatePatternBrush(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
