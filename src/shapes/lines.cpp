// Lines. The current position is kept in device units, mapped when it was set: a mapping
// record between a move and a line does not move the line's start.
//
// A point count beyond what the record holds takes the points the record holds; a list with
// no point yields no object.
#include "shapes/lines.h"

#include "base/reader.h"
#include "state/current_position.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

constexpr uint32_t kPointBytes = 4;

// The count of a point-list record, cut to the points the record holds.
int32_t pointCount(RecordCursor &cursor)
{
    int32_t count;
    if (!cursor.readShort(count) || count <= 0)
        return 0;
    const int32_t held = static_cast<int32_t>(cursor.left() / kPointBytes);
    return count < held ? count : held;
}

template <class Layout> Outcome pointListRecord(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    const int32_t n = pointCount(cursor);
    if (n == 0)
        return Outcome::Done;
    const Host host = src->host();
    Layout *shape = host.newObject<Layout>();
    if (!shape)
        return failed();
    PointList *points = host.newPointList(n);
    if (!points) {
        host.freeObject(shape);
        return failed();
    }
    readMappedPoints(src, cursor, points, n);
    shape->points = points;
    *object = &shape->object;
    return Outcome::Done;
}

} // namespace

void readMappedPoints(WMFsrc *src, RecordCursor &cursor, PointList *list, int32_t n)
{
    // The callers have cut n to the points the record holds.
    if (const uint8_t *pairs = cursor.takeArray(static_cast<uint32_t>(n), kPointBytes))
        mapPoints(src, pairs, list->point, n);
}

Outcome moveTo(WMFsrc *src)
{
    return applyShortParams<2>(src, [src](const int32_t *params) {
        int32_t point[2] = {params[1], params[0]};
        mapPoint(src, point);
        setCurrentPosition(src, point[0], point[1]);
    });
}

Outcome lineTo(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t y, x;
    if (!cursor.readShort(y) || !cursor.readShort(x))
        return Outcome::Done;
    const Host host = src->host();
    GoPolyline *line = host.newObject<GoPolyline>();
    if (!line)
        return failed();
    line->zero = 0;
    PointList *points = host.newPointList(2);
    if (!points) {
        host.freeObject(line);
        return failed();
    }
    points->point[0] = DevicePoint{src->curPosX, src->curPosY};
    int32_t point[2] = {x, y};
    mapPoint(src, point);
    setCurrentPosition(src, point[0], point[1]);
    points->point[1] = DevicePoint{point[0], point[1]};
    line->points = points;
    *object = &line->object;
    return Outcome::Done;
}

Outcome polyline(WMFsrc *src, GraphicObject **object)
{
    const Outcome done = pointListRecord<GoPolyline>(src, object);
    if (*object)
        reinterpret_cast<GoPolyline *>(*object)->zero = 0;
    return done;
}

Outcome polygon(WMFsrc *src, GraphicObject **object)
{
    return pointListRecord<GoPolygon>(src, object);
}

} // namespace wmfsrc
