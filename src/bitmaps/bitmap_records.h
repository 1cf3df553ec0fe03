// The bitmap records (META_BITBLT, META_STRETCHBLT, META_DIBBITBLT, META_DIBSTRETCHBLT,
// META_STRETCHDIB) as images on their destination rectangles, and the pattern blits
// (META_PATBLT, and the blit records that carry no bitmap) as rectangles painted with the
// current brush.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// 1 with the image, or with null when the blit changes nothing; 0 when the bitmap is refused.
int32_t bitBlt(WMFsrc *src, GraphicObject **object);
int32_t stretchBlt(WMFsrc *src, GraphicObject **object);
int32_t dibBitBlt(WMFsrc *src, GraphicObject **object);
int32_t dibStretchBlt(WMFsrc *src, GraphicObject **object);
int32_t stretchDIB(WMFsrc *src, GraphicObject **object);

// 1 with the rectangle, whose GO_FILL is due, or with null when nothing is painted.
int32_t patBlt(WMFsrc *src, GraphicObject **object);
// A blit record too short to carry a bitmap: its destination is its last four parameters.
int32_t blitWithoutBitmap(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
