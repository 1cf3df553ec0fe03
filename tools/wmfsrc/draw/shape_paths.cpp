// Shape outlines in device space, for any path sink.
#include "draw/shape_paths.h"

#include <math.h>

#include <algorithm>

#include "host/services.h"

namespace wmfcli {

Box boxOf(double x1, double y1, double x2, double y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Ellipse circleOf(double cx, double cy, double radius)
{
    return {cx, cy, radius, 0, 0, radius};
}

Ellipse ellipseOf(double cx, double cy, double xAxisX, double xAxisY, double yAxisX, double yAxisY)
{
    return {cx, cy, xAxisX - cx, xAxisY - cy, yAxisX - cx, yAxisY - cy};
}

void PathSink::box(const Box &box)
{
    moveTo(box.left, box.bottom);
    lineTo(box.right, box.bottom);
    lineTo(box.right, box.top);
    lineTo(box.left, box.top);
    closePath();
}

void addBox(PathSink &path, const Box &box)
{
    path.box(box);
}

// Arcs run counter-clockwise as the picture is seen; device space has y up, so that is
// counter-clockwise here too: the angle grows.
void addArc(PathSink &path, const Ellipse &e, double startX, double startY, double endX,
            double endY)
{
    const double det = e.ax * e.by - e.bx * e.ay;
    if (det == 0)
        return;
    // The angles of the rays in the unit circle's space.
    auto angleOf = [&](double x, double y) {
        const double dx = x - e.cx, dy = y - e.cy;
        return atan2((e.ax * dy - e.ay * dx) / det, (e.by * dx - e.bx * dy) / det);
    };
    const double start = angleOf(startX, startY);
    double end = angleOf(endX, endY);
    // An ellipse that mirrors turns counter-clockwise device arcs into clockwise unit ones.
    if (det > 0 && end <= start)
        end += 2 * M_PI;
    else if (det < 0 && end >= start)
        end -= 2 * M_PI;
    path.arc(e, start, end);
}

void addEllipse(PathSink &path, const Ellipse &e)
{
    path.newSubPath();
    addArc(path, e, e.cx + e.ax, e.cy + e.ay, e.cx + e.ax, e.cy + e.ay);
    path.closePath();
}

void addPie(PathSink &path, const Ellipse &e, bool chord, double startX, double startY, double endX,
            double endY)
{
    if (chord)
        path.newSubPath();
    else
        path.moveTo(e.cx, e.cy);
    addArc(path, e, startX, startY, endX, endY);
    path.closePath();
}

void addRoundRect(PathSink &path, const Box &box, double rx, double ry)
{
    rx = std::min(fabs(rx), (box.right - box.left) / 2);
    ry = std::min(fabs(ry), (box.top - box.bottom) / 2);
    if (rx <= 0 || ry <= 0) {
        addBox(path, box);
        return;
    }
    auto corner = [&](double cx, double cy, double from) {
        path.arc({cx, cy, rx, 0, 0, ry}, from, from + M_PI / 2);
    };
    path.newSubPath();
    corner(box.right - rx, box.bottom + ry, -M_PI / 2);
    corner(box.right - rx, box.top - ry, 0);
    corner(box.left + rx, box.top - ry, M_PI / 2);
    corner(box.left + rx, box.bottom + ry, M_PI);
    path.closePath();
}

void addPoints(PathSink &path, const PointList *points, bool closed)
{
    if (!points || points->count <= 0)
        return;
    path.moveTo(points->point[0].x, points->point[0].y);
    for (int32_t i = 1; i < points->count; ++i)
        path.lineTo(points->point[i].x, points->point[i].y);
    if (closed)
        path.closePath();
}

void addRegion(PathSink &path, const GoRegion &region)
{
    const int32_t scans = region.scans ? wmfhost::scanCount(region.scans) : 0;
    for (int32_t i = 0; i < scans; ++i) {
        const ScanEntry &scan = region.scans->entry[i];
        for (const auto &[left, right] : wmfhost::scanSpans(&scan))
            addBox(path, boxOf(left, scan.top, right, scan.bottom));
    }
}

Figure boxFigure(const Box &box, double rx, double ry)
{
    Figure figure;
    figure.box = box;
    figure.rx = rx;
    figure.ry = ry;
    return figure;
}

Figure ellipseFigure(const Ellipse &e)
{
    Figure figure;
    figure.kind = Figure::Kind::Ellipse;
    figure.ellipse = e;
    return figure;
}

Figure arcFigure(const Ellipse &e, double startX, double startY, double endX, double endY)
{
    Figure figure = ellipseFigure(e);
    figure.kind = Figure::Kind::Arc;
    figure.startX = startX;
    figure.startY = startY;
    figure.endX = endX;
    figure.endY = endY;
    return figure;
}

Figure pointsFigure(const PointList *points, bool closed)
{
    Figure figure;
    figure.kind = Figure::Kind::Points;
    figure.points = points;
    figure.closed = closed;
    return figure;
}

Figure regionFigure(const GoRegion &region)
{
    Figure figure;
    figure.kind = Figure::Kind::Region;
    figure.region = &region;
    return figure;
}

Figure pieFigure(const GoCirclePie &p)
{
    const bool chord = p.closure == WMF_CLOSURE_CHORD;
    const double dx = chord ? 0 : p.cx, dy = chord ? 0 : p.cy;
    Figure figure = arcFigure(circleOf(p.cx, p.cy, p.radius), p.startX + dx, p.startY + dy,
                              p.endX + dx, p.endY + dy);
    figure.kind = chord ? Figure::Kind::Chord : Figure::Kind::Pie;
    return figure;
}

Figure pieFigure(const GoEllipsePie &p)
{
    Figure figure = arcFigure(ellipseOf(p.cx, p.cy, p.xAxisX, p.xAxisY, p.yAxisX, p.yAxisY),
                              p.startX, p.startY, p.endX, p.endY);
    figure.kind = p.closure == WMF_CLOSURE_CHORD ? Figure::Kind::Chord : Figure::Kind::Pie;
    return figure;
}

void addFigure(PathSink &path, const Figure &figure)
{
    switch (figure.kind) {
    case Figure::Kind::Box:
        addRoundRect(path, figure.box, figure.rx, figure.ry);
        break;
    case Figure::Kind::Ellipse:
        addEllipse(path, figure.ellipse);
        break;
    case Figure::Kind::Arc:
        path.newSubPath();
        addArc(path, figure.ellipse, figure.startX, figure.startY, figure.endX, figure.endY);
        break;
    case Figure::Kind::Pie:
    case Figure::Kind::Chord:
        addPie(path, figure.ellipse, figure.kind == Figure::Kind::Chord, figure.startX,
               figure.startY, figure.endX, figure.endY);
        break;
    case Figure::Kind::Points:
        addPoints(path, figure.points, figure.closed);
        break;
    case Figure::Kind::Region:
        addRegion(path, *figure.region);
        break;
    }
}

} // namespace wmfcli
