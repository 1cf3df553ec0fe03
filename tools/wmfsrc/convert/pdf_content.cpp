// What Cairo records of a PDF's page, estimated primitive by primitive against the budget.
#include "convert/pdf_content.h"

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

// Counts the points of a figure's path.
class PointCount : public PathSink {
public:
    void moveTo(double, double) override { ++points; }
    void lineTo(double, double) override { ++points; }
    void arc(const Ellipse &, double, double) override { points += kArcPoints; }
    void closePath() override { ++points; }
    void newSubPath() override {}

    uint64_t points = 0;
};

uint64_t pathBytes(const Figure &figure)
{
    PointCount count;
    addFigure(count, figure);
    return count.points * kPathPointBytes;
}

uint64_t figureBytes(const Figure &figure)
{
    return kOperationBytes + pathBytes(figure);
}

// A pattern brush is a surface of its own beside the operation.
uint64_t fillBytes(const Figure &figure, const Paint &paint)
{
    const uint64_t pattern = paint.kind == PaintKind::Pattern && paint.pattern
                                 ? kSurfaceBytes + kPixelBytes * uint64_t(paint.pattern->width) *
                                                       paint.pattern->height
                                 : 0;
    return figureBytes(figure) + pattern;
}

} // namespace

bool PdfContent::take(uint64_t bytes)
{
    fits_ = fits_ && budget_.take(bytes);
    drawn_ += fits_;
    return fits_;
}

void PdfContent::fill(const Figure &figure, const Paint &paint)
{
    if (take(fillBytes(figure, paint)))
        page_.fill(figure, paint);
}

void PdfContent::stroke(const Figure &figure, const Pen &pen)
{
    if (take(figureBytes(figure)))
        page_.stroke(figure, pen);
}

void PdfContent::fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
{
    if (take(fillBytes(figure, paint) + figureBytes(figure)))
        page_.fillAndStroke(figure, paint, pen);
}

void PdfContent::image(PlacedImage &image, const Blit &blit)
{
    if (take(kSurfaceBytes + kPixelBytes * uint64_t(image.pixelsWide()) * image.pixelsHigh()))
        page_.image(image, blit);
}

void PdfContent::text(const TextRun &run)
{
    if (take(kOperationBytes + kGlyphBytes * run.utf8().size()))
        page_.text(run);
}

void PdfContent::pushClip(const Box &box, ClipKind kind)
{
    if (take(kClipBytes + pathBytes(boxFigure(box))))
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
