// The device-space extent of a picture's objects, for --bounds objects.
#include "convert/extent.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "host/services.h"

namespace wmfcli {

namespace {

// An ellipse given by its centre and the ends of its two axes, turned or not: the box that holds
// it whatever the turn.
void addEllipse(Extent &extent, int32_t cx, int32_t cy, int32_t xAxisX, int32_t xAxisY,
                int32_t yAxisX, int32_t yAxisY)
{
    const double dx = fabs(double(xAxisX) - cx) + fabs(double(yAxisX) - cx);
    const double dy = fabs(double(xAxisY) - cy) + fabs(double(yAxisY) - cy);
    extent.add(cx - dx, cy - dy);
    extent.add(cx + dx, cy + dy);
}

void addCircle(Extent &extent, int32_t cx, int32_t cy, int32_t radius)
{
    const double r = fabs(double(radius));
    extent.add(cx - r, cy - r);
    extent.add(cx + r, cy + r);
}

void addPoints(Extent &extent, const PointList *points)
{
    if (!points)
        return;
    for (int32_t i = 0; i < points->count; ++i)
        extent.add(points->point[i].x, points->point[i].y);
}

void addImage(Extent &extent, const ImageFields &image)
{
    extent.add(image.corner1X, image.corner1Y);
    extent.add(image.corner2X, image.corner2Y);
    extent.add(image.corner3X, image.corner3Y);
}

} // namespace

void Extent::add(double x, double y)
{
    if (empty) {
        left = right = x;
        bottom = top = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
}

void ExtentCollector::take(const GraphicObject *object)
{
    switch (wmfhost::objectType(object)) {
    case GO_POLYLINE:
        addPoints(extent_, reinterpret_cast<const GoPolyline *>(object)->points);
        break;
    case GO_POLYGON:
        addPoints(extent_, reinterpret_cast<const GoPolygon *>(object)->points);
        break;
    case GO_RECT: {
        const auto &o = *reinterpret_cast<const GoRect *>(object);
        extent_.add(o.x1, o.y1);
        extent_.add(o.x2, o.y2);
        break;
    }
    case GO_ROUNDRECT: {
        const auto &o = *reinterpret_cast<const GoRoundRect *>(object);
        extent_.add(o.x1, o.y1);
        extent_.add(o.x2, o.y2);
        break;
    }
    case GO_CIRCLE: {
        const auto &o = *reinterpret_cast<const GoCircle *>(object);
        addCircle(extent_, o.cx, o.cy, o.radius);
        break;
    }
    case GO_CIRCLE_ARC: {
        const auto &o = *reinterpret_cast<const GoCircleArc *>(object);
        addCircle(extent_, o.cx, o.cy, o.radius);
        break;
    }
    case GO_CIRCLE_PIE: {
        const auto &o = *reinterpret_cast<const GoCirclePie *>(object);
        addCircle(extent_, o.cx, o.cy, o.radius);
        break;
    }
    case GO_ELLIPSE: {
        const auto &o = *reinterpret_cast<const GoEllipse *>(object);
        addEllipse(extent_, o.cx, o.cy, o.xAxisX, o.xAxisY, o.yAxisX, o.yAxisY);
        break;
    }
    case GO_ELLIPSE_ARC: {
        const auto &o = *reinterpret_cast<const GoEllipseArc *>(object);
        addEllipse(extent_, o.cx, o.cy, o.xAxisX, o.xAxisY, o.yAxisX, o.yAxisY);
        break;
    }
    case GO_ELLIPSE_PIE: {
        const auto &o = *reinterpret_cast<const GoEllipsePie *>(object);
        addEllipse(extent_, o.cx, o.cy, o.xAxisX, o.xAxisY, o.yAxisX, o.yAxisY);
        break;
    }
    case GO_REGION: {
        const auto &o = *reinterpret_cast<const GoRegion *>(object);
        extent_.add(o.boundLeft, o.boundTop);
        extent_.add(o.boundRight, o.boundBottom);
        break;
    }
    case GO_IMAGE:
        addImage(extent_, reinterpret_cast<const GoImage *>(object)->image);
        break;
    case GO_TEXT: {
        const auto &o = *reinterpret_cast<const GoText *>(object);
        const double length = o.text ? double(strlen(o.text)) : 0;
        const double along = std::max(1.0, length) * 0.6 * fontHeight_;
        const double across = fontAngle_ ? std::max(along, fontHeight_) : fontHeight_;
        extent_.add(o.x1 - along, o.y1 - across);
        extent_.add(o.x1 + along, o.y1 + across);
        break;
    }
    case GO_PEN: {
        const auto &o = *reinterpret_cast<const GoPen *>(object);
        if (o.lineStyle != WMF_LINE_NONE)
            lineWidth_ = std::max(lineWidth_, fabs(double(o.lineWidth)));
        break;
    }
    case GO_FILL: {
        const auto &o = *reinterpret_cast<const GoFill *>(object);
        if (o.lineVisible && o.lineStyle != WMF_LINE_NONE)
            lineWidth_ = std::max(lineWidth_, fabs(double(o.lineWidth)));
        break;
    }
    case GO_FONT: {
        const auto &o = *reinterpret_cast<const GoFont *>(object);
        fontHeight_ = fabs(double(o.height));
        fontAngle_ = o.angle;
        break;
    }
    default:
        break;
    }
}

Extent ExtentCollector::extent() const
{
    Extent extent = extent_;
    if (!extent.empty) {
        const double half = lineWidth_ / 2;
        extent.add(extent_.left - half, extent_.bottom - half);
        extent.add(extent_.right + half, extent_.top + half);
    }
    return extent;
}

} // namespace wmfcli
