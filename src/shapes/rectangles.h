// Rectangles, rounded rectangles and ellipses.
#pragma once

#include "base/context.h"

namespace wmfsrc {

Outcome rectangle(WMFsrc *src, GraphicObject **object);
Outcome roundRect(WMFsrc *src, GraphicObject **object);
Outcome ellipse(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
