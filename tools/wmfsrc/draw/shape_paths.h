// The plug-in's shapes in device space as figures (boxes, round rectangles, ellipses, arcs, pies
// and chords, point lists, regions), and their outlines given to a path sink that each backend
// turns into its own path.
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

// A figure as an object gives it: what a backend fills or strokes, in the form it has in the
// object, so that a format with elements of its own (a rectangle, an ellipse, a polygon) keeps
// them, and a backend that measures takes them as it likes.
struct Figure {
    enum class Kind { Box, Ellipse, Arc, Pie, Chord, Points, Region };
    Kind kind = Kind::Box;
    Box box{};                                         // Box
    double rx = 0, ry = 0;                             // Box: its corner radii; 0 for none
    Ellipse ellipse{};                                 // Ellipse, Arc, Pie, Chord
    double startX = 0, startY = 0, endX = 0, endY = 0; // Arc, Pie, Chord: points on the rays
    const PointList *points = nullptr;                 // Points
    bool closed = false;                               // Points: a polygon, not a line
    const GoRegion *region = nullptr;                  // Region

    // The metafile's default polygon fill mode, alternate, is the even-odd rule; every other
    // figure fills by the non-zero one.
    bool evenOdd() const { return kind == Kind::Points && closed; }
};

Figure boxFigure(const Box &box, double rx = 0, double ry = 0);
Figure ellipseFigure(const Ellipse &e);
Figure arcFigure(const Ellipse &e, double startX, double startY, double endX, double endY);
Figure pointsFigure(const PointList *points, bool closed);
Figure regionFigure(const GoRegion &region);
// A GO_CIRCLE_PIE or GO_ELLIPSE_PIE, whose ends a pie keeps relative to the centre and a chord
// keeps absolute.
Figure pieFigure(const GoCirclePie &pie);
Figure pieFigure(const GoEllipsePie &pie);

// The figure's outline: an arc on its own, every other figure closed.
void addFigure(PathSink &path, const Figure &figure);

} // namespace wmfcli
