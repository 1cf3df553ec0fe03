// Rectangles, rounded rectangles and ellipses.
#pragma once

#include "base/context.h"

namespace wmfsrc {

int32_t rectangle(WMFsrc *src, GraphicObject **object);
int32_t roundRect(WMFsrc *src, GraphicObject **object);
int32_t ellipse(WMFsrc *src, GraphicObject **object);

// Reads bottom, right, top, left and maps (left, top) and (right, bottom). False when the
// record is too short for them.
bool readMappedBox(WMFsrc *src, RecordCursor &cursor, int32_t leftTop[2], int32_t rightBottom[2]);

} // namespace wmfsrc
