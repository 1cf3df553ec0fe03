// The GO_CLIP objects of the clip rectangle.
#include "state/clip_state.h"

namespace wmfsrc {

GoClip *makeClipRectObject(WMFsrc *src, const int32_t clipRect[4])
{
    const Host host = src->host();
    GoClip *clip = host.newObject<GoClip>();
    if (!clip)
        return nullptr;
    GoRect *rect = host.newObject<GoRect>();
    if (!rect) {
        // The caller will receive only null, so the clip made above must be freed here.
        host.freeObject(clip);
        return nullptr;
    }
    // {10, 90, 60, 20} becomes (60, 20) to (10, 90).
    rect->x1 = clipRect[2];
    rect->y1 = clipRect[3];
    rect->x2 = clipRect[0];
    rect->y2 = clipRect[1];
    clip->clipMode = WMF_CLIP_RECT;
    clip->clipShape = rect;
    return clip;
}

GoClip *makeRestoredClipObject(WMFsrc *src, const int32_t clipRect[4])
{
    // One value other than 0 is enough for a real rectangle, even an empty one such as {0, 0, 50,
    // 0}.
    if (clipRect[0] || clipRect[1] || clipRect[2] || clipRect[3])
        return makeClipRectObject(src, clipRect);
    GoClip *clip = src->host().newObject<GoClip>();
    // Null means failed allocation, unlike a WMF_CLIP_NONE object.
    if (clip) {
        clip->clipMode = WMF_CLIP_NONE;
        clip->clipShape = nullptr;
    }
    return clip;
}

} // namespace wmfsrc
