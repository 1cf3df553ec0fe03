// Poly-polygons. The joined shape is filled without outline; when the pen is visible and there
// is more than one polygon, each polygon's outline follows as a polyline with the real pen, one
// per getWMFobject call, before any further record is read. The points stay in the WMFsrc
// between those calls.
//
// Between polygons other than the first and the last, the joined list returns to its first
// point, so that the fill of the joined shape does not run across from one polygon to the next.
//
// A record whose counts or points do not fit in it yields nothing; negative counts count as 0.
#include "shapes/poly_polygon.h"

#include "common/gdi_codes.h"
#include "common/scope_guard.h"
#include "objects/attribute_objects.h"
#include "records/reader.h"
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

} // namespace

int32_t polyPolygon(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    PolyPolygonState &p = src->polyPolygon;
    // Left over from a poly-polygon that failed or was interrupted by a rewind.
    releaseBuffers(src);
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return 0;
    int32_t n;
    if (!cursor.readShort(n) || n <= 0 || static_cast<uint32_t>(n) > cursor.left() / 2)
        return 1;
    RecordCursor counts;
    cursor.sub(2 * static_cast<uint32_t>(n), counts);
    // The points must fit in the record before anything is allocated for them.
    RecordCursor firstPass = counts;
    uint32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t count = 0;
        firstPass.readShort(count);
        total += count > 0 ? static_cast<uint32_t>(count) : 0;
    }
    if (total == 0 || total > cursor.left() / kPointBytes)
        return 1;
    const int32_t t = static_cast<int32_t>(total);

    const Host host = src->host();
    GoPolygon *shape = host.newObject<GoPolygon>();
    if (!shape)
        return 0;
    ScopeGuard release([&] {
        p.polyPolygonLeft = 0;
        host.freeObject(shape);
    });
    p.polyPolygonCounts = static_cast<int32_t *>(
        host.memAlloc(static_cast<uint32_t>(n) * sizeof(int32_t)));
    if (!p.polyPolygonCounts)
        return 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        int32_t count = 0;
        counts.readShort(count);
        p.polyPolygonCounts[i] = count > 0 ? count : 0;
    }
    p.polyPolygonPoints = host.newPointList(t);
    if (!p.polyPolygonPoints)
        return 0;
    readMappedPoints(src, cursor, p.polyPolygonPoints, t);
    PointList *joined = host.newPointList(n > 2 ? t + n - 2 : t);
    if (!joined)
        return 0;
    shape->points = joined;
    int32_t from = 0, to = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        for (int32_t k = 0; k < p.polyPolygonCounts[i]; ++k)
            joined->point[to++] = p.polyPolygonPoints->point[from++];
        if (i != n - 1 && i != 0)
            joined->point[to++] = joined->point[0];
    }
    release.release();
    *object = &shape->object;

    CurrentObjects &c = src->current;
    if (c.penStyle == kPenNull || n == 1) {
        releaseBuffers(src);
        return 1;
    }
    p.polyPolygonLeft = n;
    p.polyPolygonPenStyle = c.penStyle;
    // The fill of the joined shape has no outline; the outlines follow with the real pen.
    overridePen(src, kPenNull, 1, Color{255, 255, 255});
    p.polyPolygonNext = 0;
    return 1;
}

int32_t polyPolygonOutline(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    PolyPolygonState &p = src->polyPolygon;
    const Host host = src->host();
    GoPolyline *line = host.newObject<GoPolyline>();
    if (!line) {
        p.polyPolygonLeft = 0;
        return 0;
    }
    src->dirty.fillDirty = 1;
    src->dirty.penDirty = 1;
    src->current.penStyle = p.polyPolygonPenStyle;
    --p.polyPolygonLeft;
    const int32_t c = p.polyPolygonCounts[p.polyPolygonLeft];
    line->zero = 0;
    PointList *points = host.newPointList(c);
    if (!points) {
        p.polyPolygonLeft = 0;
        host.freeObject(line);
        return 0;
    }
    for (int32_t k = 0; k < c; ++k)
        points->point[k] = p.polyPolygonPoints->point[p.polyPolygonNext + k];
    p.polyPolygonNext += c;
    line->points = points;
    if (p.polyPolygonLeft == 0)
        releaseBuffers(src);
    *object = &line->object;
    return 1;
}

} // namespace wmfsrc
