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
// makeFillObject to put back, and the fill is marked as changed.
void overridePen(WMFsrc *src, int32_t style, int32_t width, ColorRef color);
void overrideBrush(WMFsrc *src, int32_t style, ColorRef color, int32_t hatch);
// The same for the host's raster operation of that GO_FILL.
void overrideRasterOp(WMFsrc *src, int32_t rasterOp);

} // namespace wmfsrc
