// Poly-polygons: one filled shape joining all the polygons, then the outlines one per call.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// META_POLYPOLYGON: 1 with the joined GO_POLYGON of the closed polygons (or null when the
// record holds no point), 0 on failure.
int32_t polyPolygon(WMFsrc *src, GraphicObject **object);

// The next outline while polyPolygonLeft is not 0: 1 with the GO_POLYLINE of the next polygon
// with points, closed, 0 on failure.
int32_t polyPolygonOutline(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
