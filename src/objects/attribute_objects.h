// The attribute objects: GO_PEN, GO_FILL and GO_FONT built from the current state, and the
// host character-set code of text runs.
#pragma once

#include <stdint.h>

#include "base/context.h"

namespace wmfsrc {

GoPen *makePenObject(WMFsrc *src);
GoFill *makeFillObject(WMFsrc *src);
// The fields of the GO_FILL that the current state makes, into a zero-filled fill; nothing else
// changes.
void describeFill(WMFsrc *src, GoFill *fill);
GoFont *makeFontObject(WMFsrc *src);
int32_t charsetCode(const WMFsrc *src);

// A pen or a brush for the one GO_FILL that comes next: the current one is kept for
// makeFillObject to put back, and the fill is marked as changed. The override slots are written
// here and nowhere else.
void overridePen(WMFsrc *src, int32_t style, int32_t width, ColorRef color);
void overrideBrush(WMFsrc *src, int32_t style, ColorRef color, int32_t hatch);
// The same with a stored brush, of the object index given: a META_CREATEBRUSHINDIRECT's, or a
// pattern brush's pattern; any other kind of object leaves the brush as it is until that fill.
void overrideBrushWith(WMFsrc *src, const ObjectSlot &brush, int32_t brushIndex);
// The same for the host's raster operation of that GO_FILL.
void overrideRasterOp(WMFsrc *src, int32_t rasterOp);
// Drops every override without putting anything back: a rewind's fresh state has none.
void resetOverrides(WMFsrc *src);

// The pen style of a poly-polygon's outlines made current again, with pen and fill marked as
// changed, since the joined shape's fill went out with a null pen.
void setOutlinePenStyle(WMFsrc *src, int32_t style);

} // namespace wmfsrc
