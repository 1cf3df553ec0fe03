// Clipping.
#include "regions/clipping.h"

#include <string.h>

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
        return Outcome::Failed;
    int32_t bottom, right, top, left;
    // The parameters come in reverse, y before x: 200, 300, 10, 20 give leftTop {20, 10} and
    // rightBottom {300, 200} before mapping.
    if (!cursor.readShort(bottom) || !cursor.readShort(right) || !cursor.readShort(top) ||
        !cursor.readShort(left))
        return Outcome::Done;
    int32_t rightBottom[2] = {right, bottom};
    int32_t leftTop[2] = {left, top};
    mapPoint(src, rightBottom);
    mapPoint(src, leftTop);
    // The mapped corners are not sorted here, so left may exceed right, or top exceed bottom.
    const int32_t clipRect[4] = {leftTop[0], leftTop[1], rightBottom[0], rightBottom[1]};
    GoClip *clip = makeClipRectObject(src, clipRect);
    if (!clip)
        return Outcome::Failed;
    // Set only once the object exists, so a failed allocation keeps the previous clip. With
    // clipActive set, dispatchRecord answers a successful Restore record with a GO_FILL.
    src->clipActive = 1;
    memcpy(src->clip.clipRect, clipRect, sizeof clipRect);
    *object = &clip->object;
    return Outcome::Done;
}

} // namespace wmfsrc
