// The clip rectangle as the host sees it: the GO_CLIP that describes a clip rectangle, made by
// the clip records and by restores that change the clip.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// A GO_CLIP of the rectangle (left x, top y, right x, bottom y) in device units, its GO_RECT
// from (right, bottom) to (left, top). Null on failure, with nothing left allocated.
GoClip *makeClipRectObject(WMFsrc *src, const int32_t clipRect[4]);

// The clip rectangle a clip record sets; the host holds a clip from then on.
inline void setClipRect(WMFsrc *src, const int32_t clipRect[4])
{
    for (int i = 0; i < 4; ++i)
        src->clip.clipRect[i] = clipRect[i];
    src->clipActive = 1;
}

// The GO_CLIP of a restored rectangle: no clip at all when all four values are 0.
GoClip *makeRestoredClipObject(WMFsrc *src, const int32_t clipRect[4]);

} // namespace wmfsrc
