// Rectangles, rounded rectangles and ellipses. Corners are mapped and handed on unsorted,
// except where the object wants them sorted (the rounded rectangle). A record too short for
// its box yields no object.
#include "shapes/rectangles.h"

#include "base/reader.h"
#include "common/arith.h"
#include "shapes/box.h"
#include "state/mapping.h"

namespace wmfsrc {

Outcome rectangle(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t leftTop[2], rightBottom[2];
    if (!readMappedBox(src, cursor, leftTop, rightBottom))
        return Outcome::Done;
    GoRect *rect = src->host().newObject<GoRect>();
    if (!rect)
        return failed();
    rect->x1 = rightBottom[0];
    rect->y1 = rightBottom[1];
    rect->x2 = leftTop[0];
    rect->y2 = leftTop[1];
    *object = &rect->object;
    return Outcome::Done;
}

Outcome roundRect(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t h, w;
    int32_t leftTop[2], rightBottom[2];
    if (!cursor.readShort(h) || !cursor.readShort(w) ||
        !readMappedBox(src, cursor, leftTop, rightBottom))
        return Outcome::Done;
    // The corner size stays in the record's units, but follows a change of the frame.
    if (src->mapping.extChanged) {
        w = roundHalfUp(w * frameRatioX(src));
        h = roundHalfUp(h * frameRatioY(src));
    }
    w = absValue(w);
    h = absValue(h);
    const int32_t lowX = leftTop[0] < rightBottom[0] ? leftTop[0] : rightBottom[0];
    const int32_t highX = leftTop[0] < rightBottom[0] ? rightBottom[0] : leftTop[0];
    const int32_t lowY = leftTop[1] < rightBottom[1] ? leftTop[1] : rightBottom[1];
    const int32_t highY = leftTop[1] < rightBottom[1] ? rightBottom[1] : leftTop[1];
    const int32_t halfWidth = static_cast<int32_t>((int64_t{highX} - lowX) / 2);
    const int32_t halfHeight = static_cast<int32_t>((int64_t{highY} - lowY) / 2);
    if (w > halfWidth)
        w = halfWidth;
    if (h > halfHeight)
        h = halfHeight;
    GoRoundRect *rect = src->host().newObject<GoRoundRect>();
    if (!rect)
        return failed();
    rect->x1 = lowX;
    rect->y1 = lowY;
    rect->x2 = highX;
    rect->y2 = highY;
    rect->cornerWidth = w;
    rect->cornerHeight = h;
    *object = &rect->object;
    return Outcome::Done;
}

Outcome ellipse(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t leftTop[2], rightBottom[2];
    if (!readMappedBox(src, cursor, leftTop, rightBottom))
        return Outcome::Done;
    const BoxGeometry g = boxGeometry(leftTop[0], leftTop[1], rightBottom[0], rightBottom[1]);
    const Host host = src->host();
    if (g.circle()) {
        GoCircle *circle = host.newObject<GoCircle>();
        if (!circle)
            return failed();
        circle->cx = g.cx;
        circle->cy = g.cy;
        circle->radius = g.rx;
        *object = &circle->object;
        return Outcome::Done;
    }
    GoEllipse *shape = host.newObject<GoEllipse>();
    if (!shape)
        return failed();
    shape->cx = g.cx;
    shape->cy = g.cy;
    shape->xAxisX = addSaturated(g.cx, g.rx);
    shape->xAxisY = g.cy;
    shape->yAxisX = g.cx;
    shape->yAxisY = addSaturated(g.cy, g.ry);
    *object = &shape->object;
    return Outcome::Done;
}

} // namespace wmfsrc
