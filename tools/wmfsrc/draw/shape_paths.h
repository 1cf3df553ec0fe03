// The outlines of the plug-in's shapes in device space (boxes, round rectangles, ellipses,
// arcs, pies and chords, point lists, region spans), given to a path sink that each output
// (Cairo, SVG) turns into its own path.
#pragma once

#include <stdint.h>

#include "wmfsrc/host.h"

namespace wmfcli {

// A rectangle in device space with its sides sorted.
struct Box {
    double left, bottom, right, top;
};

Box boxOf(double x1, double y1, double x2, double y2);

// An ellipse as the image of the unit circle: its centre and the ends of its two semi-axes
// relative to the centre.
struct Ellipse {
    double cx, cy;
    double ax, ay; // the x semi-axis
    double bx, by; // the y semi-axis
};

Ellipse circleOf(double cx, double cy, double radius);
Ellipse ellipseOf(double cx, double cy, double xAxisX, double xAxisY, double yAxisX, double yAxisY);

// Where a path goes, in device units. arc adds the unit circle's arc from angle start to end
// (radians; decreasing when end < start) mapped through the ellipse, joined by a line to the
// current point when there is one.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void arc(const Ellipse &e, double start, double end) = 0;
    // Ends the current figure with a line back to its start.
    virtual void closePath() = 0;
    // The next arc starts a figure of its own, with no line to it.
    virtual void newSubPath() = 0;
    // A closed rectangle from (left, bottom), along x first.
    virtual void box(const Box &box);
};

void addBox(PathSink &path, const Box &box);
// The arc of the ellipse from the ray through the start point to the ray through the end
// point, counter-clockwise as the picture is seen; the whole ellipse when both rays are the
// same. A degenerate ellipse adds nothing.
void addArc(PathSink &path, const Ellipse &e, double startX, double startY, double endX,
            double endY);
void addEllipse(PathSink &path, const Ellipse &e);
// A pie joins the arc's ends through the centre, a chord joins them directly.
void addPie(PathSink &path, const Ellipse &e, bool chord, double startX, double startY, double endX,
            double endY);
// Corner ellipses with the given radii, no larger than half the rectangle.
void addRoundRect(PathSink &path, const Box &box, double rx, double ry);
void addPoints(PathSink &path, const PointList *points, bool closed);
// Each span of each scan as a rectangle.
void addRegion(PathSink &path, const GoRegion &region);

// The shape of a GO_CIRCLE_PIE or GO_ELLIPSE_PIE, whose ends a pie keeps relative to the
// centre and a chord keeps absolute.
void addPieObject(PathSink &path, const GoCirclePie &pie);
void addPieObject(PathSink &path, const GoEllipsePie &pie);

} // namespace wmfcli
