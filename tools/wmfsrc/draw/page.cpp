// The page core: each object taken into the state or turned into a figure, and every decision of
// what is painted and how made here, for all backends alike.
#include "draw/page.h"

#include <math.h>
#include <string.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/bitmaps.h"
#include "draw/charsets.h"
#include "draw/draw_state.h"
#include "draw/text_layout.h"
#include "host/services.h"
#include "source/record_facts.h"

namespace wmfcli {

struct Page::State {
    Backend &backend;
    PageOptions options;
    DrawState state;
    PatternTable patterns;
    TextClip textClip;
    TextContext textContext;
    bool pictureClip = false;    // a GO_CLIP's clip is pushed
    bool textRecordClip = false; // the clip of a text record is pushed, above it
    uint64_t objects = 0;        // drawn so far, this one included
    LeftOutBitmaps leftOut;

    State(Backend &b, const PageOptions &o) : backend(b), options(o) { patterns.limit(o.budget); }

    void draw(GraphicObject *object);
    void leaveOut(const ImageFields &image, bool pattern);
    std::optional<Paint> fillPaint(const Fill &fill) const;
    Pen penOf(const Line &line) const;
    void paint(const Figure &figure, bool outlined, std::optional<RasterOp> blit = std::nullopt);
    void stroke(const Figure &figure);
    void region(const GoRegion &region);
    void image(GoImage &image);
    void text(const GoText &text);
    std::vector<double> advancesOf(const GoText &text) const;
    void setClip(const GoClip &clip);
    void endTextRecord();
};

// A hollow fill paints nothing; a hatch its lines, over its background where that is opaque; a
// pattern brush its bitmap. Solid, a pattern that never came or cannot be drawn, and styles
// without a meaning here, the fill's colour.
std::optional<Paint> Page::State::fillPaint(const Fill &fill) const
{
    if (fill.style == WMF_FILL_HOLLOW)
        return std::nullopt;
    Paint paint;
    paint.op = rasterOpOfMix(fill.rasterOp);
    paint.color = fill.color;
    if (isHatch(fill.style)) {
        paint.kind = PaintKind::Hatch;
        paint.lines = hatchLinesOf(fill.style);
        paint.spacing = kHatchSpacing;
        paint.opaqueBackground = fill.backOpaque;
        paint.background = fill.back;
        return paint;
    }
    const Bitmap *pattern = fill.style == WMF_FILL_PATTERN ? patterns.find(fill.patternIndex)
                                                           : nullptr;
    if (pattern && drawable(*pattern)) {
        paint.kind = PaintKind::Pattern;
        paint.pattern = pattern;
        paint.patternIndex = fill.patternIndex;
        paint.patternSerial = patterns.serial(fill.patternIndex);
        paint.twoColors = patternColors(fill);
    }
    return paint;
}

// Dashes scale with the width; a solid line ends round and a dashed one butt at its dashes.
Pen Page::State::penOf(const Line &line) const
{
    const StrokeWidth stroke = strokeWidthOf(line, options.pixel, options.pixelFloor);
    Pen pen;
    pen.color = line.color;
    pen.op = rasterOpOfMix(line.rasterOp);
    pen.width = stroke.width;
    pen.dashes = dashesOf(line.style, stroke.wide);
    for (int i = 0; i < pen.dashes.count; ++i)
        pen.dashes.length[size_t(i)] *= stroke.width;
    pen.roundCaps = roundCaps(line.style);
    return pen;
}

// A closed figure: filled with the current fill, then outlined with its line. A fill that draws
// nothing (the raster operation "nothing") draws no outline either. A pattern blit's rectangle
// meets the page by its record's operation, whatever the fill's.
void Page::State::paint(const Figure &figure, bool outlined, std::optional<RasterOp> blit)
{
    if (state.fill.style == WMF_FILL_NONE)
        return;
    std::optional<Paint> fill = fillPaint(state.fill);
    if (fill && blit)
        fill->op = *blit;
    const bool stroked = outlined && state.outlineVisible && state.outline.style != WMF_LINE_NONE;
    if (fill && stroked)
        backend.fillAndStroke(figure, *fill, penOf(state.outline));
    else if (fill)
        backend.fill(figure, *fill);
    else if (stroked)
        backend.stroke(figure, penOf(state.outline));
}

// Lines drawn with the pen.
void Page::State::stroke(const Figure &figure)
{
    if (state.pen.style != WMF_LINE_NONE)
        backend.stroke(figure, penOf(state.pen));
}

// Regions have no outline; an inverting one inverts the page, whatever the fill.
void Page::State::region(const GoRegion &region)
{
    const Figure figure = regionFigure(region);
    if (region.regionOp != WMF_REGION_INVERT) {
        paint(figure, false);
        return;
    }
    Paint invert;
    invert.op = kDstInvert;
    invert.color = {255, 255, 255, 0};
    backend.fill(figure, invert);
}

// An image meets the page by its record's operation, with the brush the record met where that
// reads the pattern (a hollow brush reads as black); a 32-bit bitmap keeps the fourth bytes of
// its pixels for alpha.
void Page::State::image(GoImage &image)
{
    const RecordFacts *facts = options.facts;
    PlacedImage placed(image.image, options.budget, options.pixel, facts);
    if (!placed.shows())
        return;
    Blit blit;
    const BlitFacts *told = facts ? facts->blitOf(&image.object) : nullptr;
    if (told)
        blit.op = rasterOpOfBlit(told->rasterOp);
    if (told && readsPattern(blit.op)) {
        blit.brush = fillPaint(fillOf(told->brush));
        if (!blit.brush)
            blit.brush = Paint{};
        blit.brush->op = kPatCopy;
    }
    backend.image(placed, blit);
    if (placed.overBudget())
        leaveOut(image.image, false);
}

void Page::State::leaveOut(const ImageFields &image, bool pattern)
{
    if (leftOut.count++ > 0)
        return;
    leftOut.object = objects;
    leftOut.pattern = pattern;
    leftOut.width = image.width;
    leftOut.height = image.height;
    leftOut.bytes = bitmapBytes(image);
    leftOut.left = options.budget ? options.budget->left() : 0;
}

// A clipped record's runs are drawn within its clip, pushed at its first run and popped where
// the record ends.
void Page::State::text(const GoText &text)
{
    const Box *clip = textClip.clipOf(text, state.font.angle);
    if (!clip) {
        endTextRecord();
    } else if (textClip.startsRecord()) {
        backend.pushClip(*clip, ClipKind::TextRecord);
        textRecordClip = true;
    }
    if (!text.text)
        return;
    std::string utf8 = textToUtf8(text.text, text.textCharset, state.font.desc.charset,
                                  state.font.desc.faceName);
    if (utf8.empty())
        return;
    const TextRun run(textContext, state.font, text.x1, text.y1, std::move(utf8), strlen(text.text),
                      advancesOf(text));
    backend.text(run);
}

// Each character's advance along the run in device units: its bytes' logical advances times the
// step of one unit, as far as that step goes along the font's angle. None when the record gave
// fewer advances than the run has bytes.
std::vector<double> Page::State::advancesOf(const GoText &text) const
{
    const RunAdvances *run = options.facts ? options.facts->advancesOf(&text.object) : nullptr;
    const std::string_view bytes(text.text);
    if (!run || run->advances.size() < bytes.size())
        return {};
    const double angle = state.font.angle * M_PI / 1800;
    const double along = run->stepX * cos(angle) + run->stepY * sin(angle);
    std::vector<double> advances;
    for (const int32_t advance :
         characterAdvances(bytes, run->advances.data(), text.textCharset, state.font.desc.charset,
                           state.font.desc.faceName))
        advances.push_back(advance * along);
    return advances;
}

void Page::State::endTextRecord()
{
    if (!textRecordClip)
        return;
    backend.popClip();
    textRecordClip = false;
}

// A new clip replaces the one before: no intersection.
void Page::State::setClip(const GoClip &clip)
{
    if (pictureClip) {
        backend.popClip();
        pictureClip = false;
    }
    if (clip.clipMode != WMF_CLIP_RECT || !clip.clipShape)
        return;
    const GoRect &shape = *clip.clipShape;
    backend.pushClip(boxOf(shape.x1, shape.y1, shape.x2, shape.y2), ClipKind::Picture);
    pictureClip = true;
}

void Page::State::draw(GraphicObject *object)
{
    const int32_t type = wmfhost::objectType(object);
    ++objects;
    if (type != GO_TEXT)
        endTextRecord();
    textClip.take(object);
    switch (type) {
    case GO_PEN:
        state.takePen(*reinterpret_cast<const GoPen *>(object));
        break;
    case GO_FILL:
        state.takeFill(*reinterpret_cast<const GoFill *>(object));
        break;
    case GO_FONT: {
        state.takeFont(*reinterpret_cast<const GoFont *>(object));
        const std::optional<int32_t> stored = options.facts ? options.facts->storedHeightOf(object)
                                                            : std::nullopt;
        state.font.cellHeight = stored && *stored > 0;
        break;
    }
    case GO_PATTERN: {
        GoPattern &pattern = *reinterpret_cast<GoPattern *>(object);
        if (patterns.take(pattern).overBudget)
            leaveOut(pattern.image, true);
        break;
    }
    case GO_CLIP:
        setClip(*reinterpret_cast<const GoClip *>(object));
        break;
    case GO_POLYLINE:
        stroke(pointsFigure(reinterpret_cast<const GoPolyline *>(object)->points, false));
        break;
    case GO_POLYGON:
        paint(pointsFigure(reinterpret_cast<const GoPolygon *>(object)->points, true), true);
        break;
    case GO_RECT: {
        const GoRect &r = *reinterpret_cast<const GoRect *>(object);
        const BlitFacts *blit = options.facts ? options.facts->blitOf(object) : nullptr;
        paint(boxFigure(boxOf(r.x1, r.y1, r.x2, r.y2)), true,
              blit ? std::optional<RasterOp>(rasterOpOfBlit(blit->rasterOp)) : std::nullopt);
        break;
    }
    case GO_ROUNDRECT: {
        const GoRoundRect &r = *reinterpret_cast<const GoRoundRect *>(object);
        // The corner sizes are the width and height of the whole corner ellipse.
        paint(boxFigure(boxOf(r.x1, r.y1, r.x2, r.y2), r.cornerWidth / 2.0, r.cornerHeight / 2.0),
              true);
        break;
    }
    case GO_CIRCLE: {
        const GoCircle &c = *reinterpret_cast<const GoCircle *>(object);
        paint(ellipseFigure(circleOf(c.cx, c.cy, c.radius)), true);
        break;
    }
    case GO_ELLIPSE: {
        const GoEllipse &e = *reinterpret_cast<const GoEllipse *>(object);
        paint(ellipseFigure(ellipseOf(e.cx, e.cy, e.xAxisX, e.xAxisY, e.yAxisX, e.yAxisY)), true);
        break;
    }
    case GO_CIRCLE_ARC: {
        const GoCircleArc &a = *reinterpret_cast<const GoCircleArc *>(object);
        stroke(arcFigure(circleOf(a.cx, a.cy, a.radius), a.startX, a.startY, a.endX, a.endY));
        break;
    }
    case GO_ELLIPSE_ARC: {
        const GoEllipseArc &a = *reinterpret_cast<const GoEllipseArc *>(object);
        stroke(arcFigure(ellipseOf(a.cx, a.cy, a.xAxisX, a.xAxisY, a.yAxisX, a.yAxisY), a.startX,
                         a.startY, a.endX, a.endY));
        break;
    }
    case GO_CIRCLE_PIE:
        paint(pieFigure(*reinterpret_cast<const GoCirclePie *>(object)), true);
        break;
    case GO_ELLIPSE_PIE:
        paint(pieFigure(*reinterpret_cast<const GoEllipsePie *>(object)), true);
        break;
    case GO_REGION:
        region(*reinterpret_cast<const GoRegion *>(object));
        break;
    case GO_IMAGE:
        image(*reinterpret_cast<GoImage *>(object));
        break;
    case GO_TEXT:
        text(*reinterpret_cast<const GoText *>(object));
        break;
    default:
        break;
    }
}

Page::Page(Backend &backend, const PageOptions &options) : state_(new State(backend, options)) {}

Page::~Page()
{
    state_->endTextRecord();
    if (state_->pictureClip)
        state_->backend.popClip();
}

void Page::draw(GraphicObject *object)
{
    state_->draw(object);
}

const LeftOutBitmaps &Page::leftOut() const
{
    return state_->leftOut;
}

} // namespace wmfcli
