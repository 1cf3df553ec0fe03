// Rectangles, rounded rectangles and ellipses.
#pragma once

#include "base/context.h"

namespace wmfsrc {

Outcome rectangle(WMFsrc *src, GraphicObject **object);
Outcome roundRect(WMFsrc *src, GraphicObject **object);
Outcome ellipse(WMFsrc *src, GraphicObject **object);

// Reads bottom, right, top, left and maps (left, top) and (right, bottom). False when the
// record is too short for them.
bool readMappedBox(WMFsrc *src, RecordCursor &cursor, int32_t leftTop[2], int32_t rightBottom[2]);

} // namespace wmfsrc
