// Arcs, pies and chords. The radial points are handed on as mapped, neither projected onto the
// ellipse nor swapped; which way the arc runs is the host's concern. Only the circle pie stores
// them relative to its centre. A record too short for its eight parameters yields no object.
#include "shapes/arcs.h"

#include "base/reader.h"
#include "common/arith.h"
#include "shapes/box.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

enum class Curve { Arc, Pie, Chord };

struct ArcParams {
    BoxGeometry box;
    int32_t start[2], end[2];
};

// The parameters read and mapped; false when the record is too short for them.
bool readArc(WMFsrc *src, RecordCursor &cursor, ArcParams &a)
{
    int32_t p[8];
    for (int32_t &v : p)
        if (!cursor.readShort(v))
            return false;
    // end y, end x, start y, start x, bottom, right, top, left
    int32_t leftTop[2] = {p[7], p[6]};
    int32_t rightBottom[2] = {p[5], p[4]};
    a.start[0] = p[3];
    a.start[1] = p[2];
    a.end[0] = p[1];
    a.end[1] = p[0];
    mapPoint(src, leftTop);
    mapPoint(src, rightBottom);
    mapPoint(src, a.start);
    mapPoint(src, a.end);
    a.box = boxGeometry(leftTop[0], leftTop[1], rightBottom[0], rightBottom[1]);
    return true;
}

GraphicObject *circleArc(const Host &host, const ArcParams &a)
{
    GoCircleArc *o = host.newObject<GoCircleArc>();
    if (!o)
        return nullptr;
    o->one = 1;
    o->cx = a.box.cx;
    o->cy = a.box.cy;
    o->startX = a.start[0];
    o->startY = a.start[1];
    o->endX = a.end[0];
    o->endY = a.end[1];
    o->radius = a.box.rx;
    return &o->object;
}

// The fields that the ellipse arc and the ellipse pie share, from the centre to the end point.
template <class Layout> void setEllipseFields(Layout *o, const ArcParams &a)
{
    o->cx = a.box.cx;
    o->cy = a.box.cy;
    o->xAxisX = addSaturated(a.box.cx, a.box.rx);
    o->xAxisY = a.box.cy;
    o->yAxisX = a.box.cx;
    o->yAxisY = addSaturated(a.box.cy, a.box.ry);
    o->startX = a.start[0];
    o->startY = a.start[1];
    o->endX = a.end[0];
    o->endY = a.end[1];
}

GraphicObject *ellipseArc(const Host &host, const ArcParams &a)
{
    GoEllipseArc *o = host.newObject<GoEllipseArc>();
    if (!o)
        return nullptr;
    setEllipseFields(o, a);
    return &o->object;
}

GraphicObject *circlePie(const Host &host, const ArcParams &a, Curve curve)
{
    GoCirclePie *o = host.newObject<GoCirclePie>();
    if (!o)
        return nullptr;
    o->one = 1;
    o->closure = curve == Curve::Chord ? WMF_CLOSURE_CHORD : WMF_CLOSURE_PIE;
    o->cx = a.box.cx;
    o->cy = a.box.cy;
    const bool relative = curve == Curve::Pie;
    o->startX = relative ? subSaturated(a.start[0], a.box.cx) : a.start[0];
    o->startY = relative ? subSaturated(a.start[1], a.box.cy) : a.start[1];
    o->endX = relative ? subSaturated(a.end[0], a.box.cx) : a.end[0];
    o->endY = relative ? subSaturated(a.end[1], a.box.cy) : a.end[1];
    o->radius = a.box.rx;
    return &o->object;
}

GraphicObject *ellipsePie(const Host &host, const ArcParams &a, Curve curve)
{
    GoEllipsePie *o = host.newObject<GoEllipsePie>();
    if (!o)
        return nullptr;
    o->closure = curve == Curve::Chord ? WMF_CLOSURE_CHORD : WMF_CLOSURE_PIE;
    setEllipseFields(o, a);
    return &o->object;
}

Outcome curveRecord(WMFsrc *src, GraphicObject **object, Curve curve)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    ArcParams a;
    if (!readArc(src, cursor, a))
        return Outcome::Done;
    const Host host = src->host();
    if (curve == Curve::Arc)
        *object = a.box.circle() ? circleArc(host, a) : ellipseArc(host, a);
    else
        *object = a.box.circle() ? circlePie(host, a, curve) : ellipsePie(host, a, curve);
    return *object ? Outcome::Done : failed();
}

} // namespace

Outcome arc(WMFsrc *src, GraphicObject **object)
{
    return curveRecord(src, object, Curve::Arc);
}
Outcome pie(WMFsrc *src, GraphicObject **object)
{
    return curveRecord(src, object, Curve::Pie);
}
Outcome chord(WMFsrc *src, GraphicObject **object)
{
    return curveRecord(src, object, Curve::Chord);
}

} // namespace wmfsrc
