// What Cairo records of a PDF's page, estimated primitive by primitive against the budget.
#include "convert/pdf_content.h"

#include <math.h>

#include <algorithm>

#include "draw/bitmaps.h"
#include "draw/shape_paths.h"
#include "draw/text_layout.h"

namespace wmfcli {

namespace {

// What Cairo's recording of a page keeps, measured on pages of 10^4 to 10^6 objects: about 950
// bytes for each fill or stroke of a rectangle, most of it the command and its copy of the paint;
// about 2.2 KiB for an image or a pattern fill of a few pixels, which it keeps as a surface of
// its own; a path's points beyond a rectangle's, each glyph of a run, and the pixels of an image
// or a pattern, come on top. A clip is a path that the commands after it share.
constexpr uint64_t kOperationBytes = 1024;
constexpr uint64_t kSurfaceBytes = 2560;
constexpr uint64_t kPathPointBytes = 32;
constexpr uint64_t kClipBytes = 256;
constexpr uint64_t kGlyphBytes = 64;
constexpr uint64_t kPixelBytes = 4;
// A Bézier segment of an arc (at most a quarter turn) is three points.
constexpr uint64_t kArcPoints = 4 * 3;

// A run's glyphs take about this many of its font heights along it, as the extent finder takes
// them.
constexpr double kGlyphAdvance = 0.6;

// The points of a figure's path, and the box they lie in (an arc's, its whole ellipse's).
class PathMeasure : public PathSink {
public:
    void moveTo(double x, double y) override { add(x, y, 0, 0); }
    void lineTo(double x, double y) override { add(x, y, 0, 0); }
    void arc(const Ellipse &e, double, double) override
    {
        add(e.cx, e.cy, hypot(e.ax, e.bx), hypot(e.ay, e.by));
        points += kArcPoints - 1;
    }
    void closePath() override { ++points; }
    void newSubPath() override {}

    uint64_t points = 0;
    Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

private:
    void add(double x, double y, double halfWide, double halfHigh)
    {
        ++points;
        box = {std::min(box.left, x - halfWide), std::min(box.bottom, y - halfHigh),
               std::max(box.right, x + halfWide), std::max(box.top, y + halfHigh)};
    }
};

// A pattern brush is a surface of its own beside the operation.
uint64_t patternBytes(const Paint &paint)
{
    if (paint.kind != PaintKind::Pattern || !paint.pattern)
        return 0;
    return kSurfaceBytes + kPixelBytes * uint64_t(paint.pattern->width) * paint.pattern->height;
}

} // namespace

bool PdfContent::meets(const Box &box) const
{
    return box.left <= box_.right && box.right >= box_.left && box.bottom <= box_.top &&
           box.top >= box_.bottom;
}

uint64_t PdfContent::figureBytes(const Figure &figure, double penWidth) const
{
    PathMeasure path;
    addFigure(path, figure);
    const double half = penWidth / 2;
    const Box &b = path.box;
    if (!meets({b.left - half, b.bottom - half, b.right + half, b.top + half}))
        return 0;
    return kOperationBytes + path.points * kPathPointBytes;
}

bool PdfContent::take(uint64_t bytes)
{
    fits_ = fits_ && budget_.take(bytes);
    drawn_ += fits_;
    return fits_;
}

void PdfContent::fill(const Figure &figure, const Paint &paint)
{
    const uint64_t bytes = figureBytes(figure);
    if (take(bytes ? bytes + patternBytes(paint) : 0))
        page_.fill(figure, paint);
}

void PdfContent::stroke(const Figure &figure, const Pen &pen)
{
    if (take(figureBytes(figure, pen.width)))
        page_.stroke(figure, pen);
}

void PdfContent::fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
{
    const uint64_t bytes = figureBytes(figure, pen.width);
    if (take(bytes ? 2 * bytes + patternBytes(paint) : 0))
        page_.fillAndStroke(figure, paint, pen);
}

void PdfContent::image(PlacedImage &image, const Blit &blit)
{
    const Box box{image.left(), image.top() - image.height(), image.left() + image.width(),
                  image.top()};
    const uint64_t pixels = uint64_t(image.pixelsWide()) * image.pixelsHigh();
    if (take(meets(box) ? kSurfaceBytes + kPixelBytes * pixels : 0))
        page_.image(image, blit);
}

void PdfContent::text(const TextRun &run)
{
    // The run's box as the extent finder estimates it, its alignment unknown; no more of its
    // glyphs count than the page has room for.
    const double height = std::max(fabs(double(run.font().height)), 1.0);
    const double bytes = std::max(1.0, double(run.storedBytes()));
    const double along = bytes * kGlyphAdvance * height;
    const double across = run.font().angle ? std::max(along, height) : height;
    const Box box{run.x() - along, run.y() - across, run.x() + along, run.y() + across};
    const double room = (box_.right - box_.left + box_.top - box_.bottom) /
                            (kGlyphAdvance * height) +
                        1;
    const uint64_t glyphs = uint64_t(std::min(bytes, room));
    if (take(meets(box) ? kOperationBytes + kGlyphBytes * glyphs : 0))
        page_.text(run);
}

void PdfContent::pushClip(const Box &box, ClipKind kind)
{
    if (take(kClipBytes + 5 * kPathPointBytes))
        page_.pushClip(box, kind);
    else
        ++unforwardedClips_;
}

void PdfContent::popClip()
{
    if (unforwardedClips_ > 0)
        --unforwardedClips_;
    else
        page_.popClip();
}

} // namespace wmfcli
