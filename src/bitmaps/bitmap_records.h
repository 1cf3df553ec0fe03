// The bitmap records (META_DIBBITBLT, META_DIBSTRETCHBLT, META_STRETCHDIB) as images on their
// destination rectangles, and META_PATBLT as a rectangle painted with the current brush.
#pragma once

#include "boundary/context.h"

namespace wmfsrc {

int32_t dibBitBlt(WMFsrc *src, GraphicObject **object);
int32_t dibStretchBlt(WMFsrc *src, GraphicObject **object);
int32_t stretchDIB(WMFsrc *src, GraphicObject **object);
int32_t patBlt(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
