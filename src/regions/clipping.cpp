// Clipping.
#include "regions/clipping.h"

#include "base/reader.h"
#include "state/clip_state.h"
#include "state/mapping.h"

namespace wmfsrc {

Outcome intersectClipRect(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    // A record that cannot be buffered stays unread; the next call skips it.
    if (!takeRecord(src, cursor))
        return failed();
    int32_t leftTop[2], rightBottom[2];
    if (!readMappedBox(src, cursor, leftTop, rightBottom))
        return Outcome::Done;
    const int32_t clipRect[4] = {leftTop[0], leftTop[1], rightBottom[0], rightBottom[1]};
    GoClip *clip = makeClipRectObject(src, clipRect);
    if (!clip)
        return failed();
    setClipRect(src, clipRect);
    *object = &clip->object;
    return Outcome::Done;
}

} // namespace wmfsrc
