// The device-space extent of what a picture draws, for --bounds objects.
#include "convert/extent.h"

#include <math.h>

#include <algorithm>

#include "convert/output_size.h"
#include "draw/bitmaps.h"
#include "draw/page.h"
#include "draw/text_layout.h"
#include "source/pull.h"
#include "source/source.h"

namespace wmfcli {

namespace {

// An ellipse, turned or not: the box that holds it whatever the turn.
void addEllipse(Extent &extent, const Ellipse &e)
{
    const double dx = fabs(e.ax) + fabs(e.bx);
    const double dy = fabs(e.ay) + fabs(e.by);
    extent.add(e.cx - dx, e.cy - dy);
    extent.add(e.cx + dx, e.cy + dy);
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

void ExtentFinder::add(const Figure &figure)
{
    switch (figure.kind) {
    case Figure::Kind::Box:
        extent_.add(figure.box.left, figure.box.bottom);
        extent_.add(figure.box.right, figure.box.top);
        break;
    case Figure::Kind::Ellipse:
    case Figure::Kind::Arc:
    case Figure::Kind::Pie:
    case Figure::Kind::Chord:
        addEllipse(extent_, figure.ellipse);
        break;
    case Figure::Kind::Points:
        for (int32_t i = 0; figure.points && i < figure.points->count; ++i)
            extent_.add(figure.points->point[i].x, figure.points->point[i].y);
        break;
    case Figure::Kind::Region: {
        const GoRegion &region = *figure.region;
        extent_.add(region.boundLeft, region.boundTop);
        extent_.add(region.boundRight, region.boundBottom);
        break;
    }
    }
}

void ExtentFinder::fill(const Figure &figure, const Paint &)
{
    add(figure);
}

void ExtentFinder::stroke(const Figure &figure, const Pen &pen)
{
    add(figure);
    lineWidth_ = std::max(lineWidth_, pen.width);
}

void ExtentFinder::fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
{
    fill(figure, paint);
    stroke(figure, pen);
}

void ExtentFinder::image(PlacedImage &image, const Blit &)
{
    extent_.add(image.left(), image.top());
    extent_.add(image.left() + image.width(), image.top() - image.height());
}

void ExtentFinder::text(const TextRun &run)
{
    const double height = fabs(double(run.font().height));
    const double along = std::max(1.0, double(run.storedBytes())) * 0.6 * height;
    const double across = run.font().angle ? std::max(along, height) : height;
    extent_.add(run.x() - along, run.y() - across);
    extent_.add(run.x() + along, run.y() + across);
}

Extent ExtentFinder::extent() const
{
    Extent extent = extent_;
    if (!extent.empty) {
        const double half = lineWidth_ / 2;
        extent.add(extent_.left - half, extent_.bottom - half);
        extent.add(extent_.right + half, extent_.top + half);
    }
    return extent;
}

Frame headerFrame(const PictureInfo &info)
{
    return Frame{info, 0, std::max(info.pixelHeight, 1)};
}

bool frameByObjects(Source &source, bool strict, Frame &frame, std::string &error)
{
    ExtentFinder finder;
    {
        // Lines are measured at their own widths, and no bitmap is read: a pattern fill counts
        // as a fill, an image by where it goes.
        wmfhost::MemoryBudget none(0);
        Page page(finder, PageOptions{0, false, &none});
        HostServices *services = source.services();
        pullObjects(
            source.get(), services, strict,
            [&](GraphicObject *object) {
                page.draw(object);
                services->freeObject(services, object);
            },
            &source.facts());
    }
    if (!source.rewind()) {
        error = "the picture could not be rewound after measuring its objects";
        return false;
    }
    const Extent extent = finder.extent();
    constexpr double kLimit = 1 << 30;
    if (extent.empty || !(extent.width() >= 1 && extent.height() >= 1) ||
        !(fabs(extent.left) < kLimit && fabs(extent.right) < kLimit &&
          fabs(extent.bottom) < kLimit && fabs(extent.top) < kLimit))
        return true; // nothing drawn, or not a box of units: the header's frame stays
    const int32_t left = int32_t(floor(extent.left)), right = int32_t(ceil(extent.right));
    const int32_t bottom = int32_t(floor(extent.bottom)), top = int32_t(ceil(extent.top));
    const OutputSize own = outputSize(frame.info, SizeRequest{});
    const double inchesPerUnitX = own.widthInches / std::max(frame.info.pixelWidth, 1);
    const double inchesPerUnitY = own.heightInches / std::max(frame.info.pixelHeight, 1);
    frame.info.pixelWidth = right - left;
    frame.info.pixelHeight = top - bottom;
    frame.info.widthInches = frame.info.pixelWidth * inchesPerUnitX;
    frame.info.heightInches = frame.info.pixelHeight * inchesPerUnitY;
    frame.left = left;
    frame.top = top;
    return true;
}

} // namespace wmfcli
