// Poly-polygons. The joined shape is filled without outline; when the pen is visible and more
// than one polygon has points, each polygon's outline follows as a polyline with the real pen, one
// per getWMFobject call, before any further record is read. The points stay in the WMFsrc
// between those calls.
//
// Writers leave the polygons open and often end the record with a polygon of no point. Each
// polygon that does not end on its first point is closed with a copy of that point, in the
// joined shape and in its outline alike, so the joined shape grows no triangle from one
// polygon's last point to the next. A polygon with no point is left out altogether: it has no
// outline, and takes no part in the bridges nor in the number of polygons that decides whether
// outlines follow. Polygons that the file closes keep exactly the points it gives.
//
// Between polygons other than the first and the last, the joined list returns to its first
// point, so that the fill of the joined shape does not run across from one polygon to the next.
//
// A record whose counts or points do not fit in it yields nothing; negative counts count as 0.
#include "shapes/poly_polygon.h"

#include "base/reader.h"
#include "common/gdi_codes.h"
#include "common/scope_guard.h"
#include "objects/attribute_objects.h"
#include "shapes/lines.h"

namespace wmfsrc {

namespace {

constexpr uint32_t kPointBytes = 4;

void releaseBuffers(WMFsrc *src)
{
    PolyPolygonState &p = src->polyPolygon;
    const Host host = src->host();
    if (p.polyPolygonPoints)
        host.freePointList(p.polyPolygonPoints);
    if (p.polyPolygonCounts)
        host.memFree(p.polyPolygonCounts);
    p.polyPolygonPoints = nullptr;
    p.polyPolygonCounts = nullptr;
}

// The polygon's points once closed: one more when it does not end on its first point. Compared
// after mapping, as the host receives them.
int32_t closedCount(const PointList *points, int32_t first, int32_t count)
{
    const DevicePoint &start = points->point[first];
    const DevicePoint &end = points->point[first + count - 1];
    return start.x == end.x && start.y == end.y ? count : count + 1;
}

// Copies the polygon to `to`, closed; returns the points written.
int32_t copyClosed(const PointList *points, int32_t first, int32_t count, DevicePoint *to)
{
    for (int32_t k = 0; k < count; ++k)
        to[k] = points->point[first + k];
    const int32_t closed = closedCount(points, first, count);
    if (closed > count)
        to[count] = points->point[first];
    return closed;
}

} // namespace

Outcome polyPolygon(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    PolyPolygonState &p = src->polyPolygon;
    // Left over from a poly-polygon that failed or was interrupted by a rewind.
    releaseBuffers(src);
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t n;
    if (!cursor.readShort(n) || n <= 0 || static_cast<uint32_t>(n) > cursor.left() / 2)
        return Outcome::Done;
    RecordCursor counts;
    cursor.subArray(static_cast<uint32_t>(n), 2, counts);
    // The points must fit in the record before anything is allocated for them.
    RecordCursor firstPass = counts;
    uint32_t total = 0;
    int32_t polygons = 0; // those with points
    for (int32_t i = 0; i < n; ++i) {
        int32_t count = 0;
        firstPass.readShort(count);
        if (count > 0) {
            total += static_cast<uint32_t>(count);
            ++polygons;
        }
    }
    if (total == 0 || total > cursor.left() / kPointBytes)
        return Outcome::Done;
    const int32_t t = static_cast<int32_t>(total);

    const Host host = src->host();
    GoPolygon *shape = host.newObject<GoPolygon>();
    if (!shape)
        return failed();
    ScopeGuard release([&] {
        p.polyPolygonLeft = 0;
        host.freeObject(shape);
    });
    p.polyPolygonCounts = static_cast<int32_t *>(
        host.memAlloc(static_cast<uint32_t>(polygons) * sizeof(int32_t)));
    if (!p.polyPolygonCounts)
        return failed();
    int32_t slot = polygons;
    for (int32_t i = 0; i < n; ++i) {
        int32_t count = 0;
        counts.readShort(count);
        if (count > 0)
            p.polyPolygonCounts[--slot] = count;
    }
    p.polyPolygonPoints = host.newPointList(t);
    if (!p.polyPolygonPoints)
        return failed();
    readMappedPoints(src, cursor, p.polyPolygonPoints, t);
    // No overflow: t is bounded by the record, and the closing and bridge points by twice the
    // 16-bit number of polygons.
    int32_t joinedCount = polygons > 2 ? t + polygons - 2 : t;
    int32_t first = 0;
    for (int32_t i = polygons - 1; i >= 0; --i) {
        const int32_t count = p.polyPolygonCounts[i];
        joinedCount += closedCount(p.polyPolygonPoints, first, count) - count;
        first += count;
    }
    PointList *joined = host.newPointList(joinedCount);
    if (!joined)
        return failed();
    shape->points = joined;
    int32_t from = 0, to = 0;
    for (int32_t i = polygons - 1; i >= 0; --i) {
        to += copyClosed(p.polyPolygonPoints, from, p.polyPolygonCounts[i], joined->point + to);
        from += p.polyPolygonCounts[i];
        if (i != polygons - 1 && i != 0)
            joined->point[to++] = joined->point[0];
    }
    release.release();
    *object = &shape->object;

    CurrentObjects &c = src->current;
    if (c.penStyle == kPenNull || polygons == 1) {
        releaseBuffers(src);
        return Outcome::Done;
    }
    p.polyPolygonLeft = polygons;
    p.polyPolygonPenStyle = c.penStyle;
    // The fill of the joined shape has no outline; the outlines follow with the real pen.
    overridePen(src, kPenNull, 1, ColorRef{255, 255, 255, 0});
    p.polyPolygonNext = 0;
    return Outcome::Done;
}

void resetPolyPolygon(WMFsrc *src)
{
    src->polyPolygon.polyPolygonLeft = 0;
}

void releasePolyPolygon(WMFsrc *src)
{
    releaseBuffers(src);
}

Outcome polyPolygonOutline(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    PolyPolygonState &p = src->polyPolygon;
    const Host host = src->host();
    GoPolyline *line = host.newObject<GoPolyline>();
    if (!line) {
        p.polyPolygonLeft = 0;
        return failed();
    }
    setOutlinePenStyle(src, p.polyPolygonPenStyle);
    --p.polyPolygonLeft;
    const int32_t c = p.polyPolygonCounts[p.polyPolygonLeft];
    line->zero = 0;
    PointList *points = host.newPointList(closedCount(p.polyPolygonPoints, p.polyPolygonNext, c));
    if (!points) {
        p.polyPolygonLeft = 0;
        host.freeObject(line);
        return failed();
    }
    copyClosed(p.polyPolygonPoints, p.polyPolygonNext, c, points->point);
    p.polyPolygonNext += c;
    line->points = points;
    if (p.polyPolygonLeft == 0)
        releaseBuffers(src);
    *object = &line->object;
    return Outcome::Done;
}

} // namespace wmfsrc
