// Coordinate mapping: the map mode, window and viewport, and the transform from logical
// coordinates to device units (1/96 inch, y up, origin at the picture's bottom-left).
#pragma once

#include "boundary/context.h"

namespace wmfsrc {

// Sets the kind word and the elements i and j of the transform.
void setTransformPair(Transform *transform, int i, double a, int j, double b);

// The mapping state of a fresh picture: MM_TEXT, 1440 by 1440 extents, the origins at 0.
void resetMapping(WMFsrc *src);

} // namespace wmfsrc
