// Lines: the current position, line-to, polylines and polygons.
#pragma once

#include "base/context.h"

namespace wmfsrc {

Outcome moveTo(WMFsrc *src);
Outcome lineTo(WMFsrc *src, GraphicObject **object);
Outcome polyline(WMFsrc *src, GraphicObject **object);
Outcome polygon(WMFsrc *src, GraphicObject **object);

// Reads n points (x, y) from the cursor, maps them and stores them in the list.
void readMappedPoints(WMFsrc *src, RecordCursor &cursor, PointList *list, int32_t n);

} // namespace wmfsrc
