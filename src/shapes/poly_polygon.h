// Poly-polygons: one filled shape joining all the polygons, then the outlines one per call.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// META_POLYPOLYGON: Done with the joined GO_POLYGON of the closed polygons (or with null when
// the record holds no point).
Outcome polyPolygon(WMFsrc *src, GraphicObject **object);

// A fresh picture has no outline to hand out; the working lists stay for the next poly-polygon
// to release or reuse.
void resetPolyPolygon(WMFsrc *src);

// Releases the working lists, at shutdown.
void releasePolyPolygon(WMFsrc *src);

// The next outline while polyPolygonLeft is not 0: Done with the GO_POLYLINE of the next
// polygon with points, closed.
Outcome polyPolygonOutline(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
