// The bitmap records (META_BITBLT, META_STRETCHBLT, META_DIBBITBLT, META_DIBSTRETCHBLT,
// META_STRETCHDIB) as images on their destination rectangles, and the pattern blits
// (META_PATBLT, and the blit records that carry no bitmap) as rectangles painted with the
// current brush.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Done with the image, or with null when the blit changes nothing; Failed when the bitmap is
// refused.
Outcome bitBlt(WMFsrc *src, GraphicObject **object);
Outcome stretchBlt(WMFsrc *src, GraphicObject **object);
Outcome dibBitBlt(WMFsrc *src, GraphicObject **object);
Outcome dibStretchBlt(WMFsrc *src, GraphicObject **object);
Outcome stretchDIB(WMFsrc *src, GraphicObject **object);

// Done with the rectangle, whose GO_FILL is due, or with null when nothing is painted.
Outcome patBlt(WMFsrc *src, GraphicObject **object);
// A blit record too short to carry a bitmap: its destination is its last four parameters.
Outcome blitWithoutBitmap(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
