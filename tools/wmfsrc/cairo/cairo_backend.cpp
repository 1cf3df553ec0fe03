// The renderer's drawing core: the host's state between objects (pen, fill, font, pattern
// table, clips) and every graphic object drawn with Cairo in device space.
#include "convert/render_file.h"

#include <math.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "draw/bitmaps.h"
#include "draw/charsets.h"
#include "draw/draw_state.h"
#include "draw/shape_paths.h"
#include "draw/text_layout.h"
#include "host/services.h"

namespace wmfcli {

namespace {

// Cairo's own path of the shapes, in the context's current user space.
class CairoPath : public PathSink {
public:
    explicit CairoPath(cairo_t *cr) : cr_(cr) {}
    void moveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
    void lineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
    void arc(const Ellipse &e, double start, double end) override
    {
        cairo_save(cr_);
        cairo_matrix_t toEllipse;
        cairo_matrix_init(&toEllipse, e.ax, e.ay, e.bx, e.by, e.cx, e.cy);
        cairo_transform(cr_, &toEllipse);
        if (end >= start)
            cairo_arc(cr_, 0, 0, 1, start, end);
        else
            cairo_arc_negative(cr_, 0, 0, 1, start, end);
        cairo_restore(cr_);
    }
    void closePath() override { cairo_close_path(cr_); }
    void newSubPath() override { cairo_new_sub_path(cr_); }
    void box(const Box &box) override
    {
        cairo_rectangle(cr_, box.left, box.bottom, box.right - box.left, box.top - box.bottom);
    }

private:
    cairo_t *cr_;
};

cairo_operator_t operatorOf(uint32_t rasterOp)
{
    switch (rasterMixOf(rasterOp).blend) {
    case Blend::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case Blend::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case Blend::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    default:
        return CAIRO_OPERATOR_OVER;
    }
}

void setColor(cairo_t *cr, const ColorSlot &color, uint32_t rasterOp)
{
    cairo_set_operator(cr, operatorOf(rasterOp));
    const ColorSlot mixed = mixedColor(color, rasterOp);
    cairo_set_source_rgb(cr, mixed.red / 255.0, mixed.green / 255.0, mixed.blue / 255.0);
}

} // namespace

struct Renderer::State : ObjectSink {
    cairo_t *cr = nullptr;
    double pictureHeight = 0;
    double outputPixel = 1;  // context units
    bool pixelFloor = false; // no line thinner than outputPixel
    DrawState state;
    cairo_pattern_t *patternPaint = nullptr; // the source of a pattern fill, or null
    PatternTable patterns;
    TextClip textClip; // for the runs of one text record
    TextContext textContext;

    ~State() { cairo_pattern_destroy(patternPaint); }

    void takePattern(GoPattern &object) override;
    void updatePatternPaint();
    void fillChanged() override { updatePatternPaint(); }
    void setClip(const GoClip &object) override;

    void stroke(const Line &line);
    void fillCurrentPath(cairo_fill_rule_t rule);
    // One output pixel, measured along x, in the current user space.
    double outputPixelInUser() const
    {
        double x = outputPixel, y = 0;
        cairo_device_to_user_distance(cr, &x, &y);
        return hypot(x, y);
    }
    void drawHatchLines();
    template <class MakePath> void paint(MakePath addPath, cairo_fill_rule_t rule, bool outlined);
    template <class MakePath> void strokeWithPen(MakePath addPath);
    void polyline(const PointList *points) override
    {
        strokeWithPen([&] { addPoints(path, points, false); });
    }
    void arc(const Ellipse &e, double startX, double startY, double endX, double endY) override
    {
        strokeWithPen([&] {
            path.newSubPath();
            addArc(path, e, startX, startY, endX, endY);
        });
    }
    // The metafile's default polygon fill mode, alternate, is the even-odd rule.
    void polygon(const PointList *points) override
    {
        paint([&] { addPoints(path, points, true); }, CAIRO_FILL_RULE_EVEN_ODD, true);
    }
    void rect(const Box &box, double rx, double ry) override
    {
        paint([&] { addRoundRect(path, box, rx, ry); }, CAIRO_FILL_RULE_WINDING, true);
    }
    void ellipse(const Ellipse &e) override
    {
        paint([&] { addEllipse(path, e); }, CAIRO_FILL_RULE_WINDING, true);
    }
    void pie(const AddPath &addPath) override
    {
        paint([&] { addPath(path); }, CAIRO_FILL_RULE_WINDING, true);
    }
    void region(const GoRegion &region) override;
    void image(ImageFields &image) override;
    void text(const GoText &text) override;

    CairoPath path{nullptr};
};

void Renderer::State::takePattern(GoPattern &object)
{
    patterns.take(object);
    if (state.fill.style == WMF_FILL_PATTERN && state.fill.patternIndex == object.patternIndex)
        updatePatternPaint();
}

// One-bit patterns take the fill's colours for their two indices, others their own pixels. The
// pattern is anchored at the picture's top-left corner, one pixel to a device unit.
void Renderer::State::updatePatternPaint()
{
    cairo_pattern_destroy(patternPaint);
    patternPaint = nullptr;
    if (state.fill.style != WMF_FILL_PATTERN)
        return;
    const Bitmap *pattern = patterns.find(state.fill.patternIndex);
    if (!pattern)
        return;
    const std::array<ColorEntry, 2> twoColors = patternColors(state.fill);
    cairo_surface_t *surface = bitmapSurface(*pattern, twoColors.data());
    if (!surface)
        return;
    patternPaint = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(patternPaint, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(patternPaint, CAIRO_FILTER_NEAREST);
    cairo_matrix_t toPattern;
    cairo_matrix_init(&toPattern, 1, 0, 0, -1, 0, pictureHeight);
    cairo_pattern_set_matrix(patternPaint, &toPattern);
}

// A new clip replaces the one before: no intersection.
void Renderer::State::setClip(const GoClip &object)
{
    cairo_reset_clip(cr);
    if (object.clipMode != WMF_CLIP_RECT || !object.clipShape)
        return;
    const GoRect &shape = *object.clipShape;
    cairo_new_path(cr);
    addBox(path, boxOf(shape.x1, shape.y1, shape.x2, shape.y2));
    cairo_clip(cr);
}

// Strokes the current path and clears it.
void Renderer::State::stroke(const Line &line)
{
    if (line.style == WMF_LINE_NONE) {
        cairo_new_path(cr);
        return;
    }
    cairo_save(cr);
    const StrokeWidth stroke = strokeWidthOf(line, outputPixelInUser(), pixelFloor);
    const double width = stroke.width;
    cairo_set_line_width(cr, width);
    std::vector<double> dashes = dashesOf(line.style, stroke.wide);
    for (double &dash : dashes)
        dash *= width;
    cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
    cairo_set_line_cap(cr, dashes.empty() ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, line.color, line.rasterOp);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Fills the current path with the current fill and clears it.
void Renderer::State::fillCurrentPath(cairo_fill_rule_t rule)
{
    cairo_save(cr);
    cairo_set_fill_rule(cr, rule);
    if (isHatch(state.fill.style)) {
        cairo_clip(cr);
        if (state.fill.backOpaque) {
            setColor(cr, state.fill.back, state.fill.rasterOp);
            cairo_paint(cr);
        }
        drawHatchLines();
    } else if (state.fill.style == WMF_FILL_PATTERN && patternPaint) {
        cairo_set_operator(cr, operatorOf(state.fill.rasterOp));
        cairo_set_source(cr, patternPaint);
        cairo_fill(cr);
    } else {
        // Solid, a pattern that never came, and styles without a meaning here.
        setColor(cr, state.fill.color, state.fill.rasterOp);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

// Hatch lines over the clip, one output pixel wide and 8 apart as on a display at any scale,
// in a frame of output pixels with y down from the picture's top-left corner so that they line
// up with the output's pixels.
void Renderer::State::drawHatchLines()
{
    constexpr double kSpacing = 8;
    const HatchLines lines = hatchLinesOf(state.fill.style);
    cairo_save(cr);
    cairo_translate(cr, 0, pictureHeight);
    cairo_scale(cr, 1, -1);
    const double pixel = outputPixelInUser();
    cairo_scale(cr, pixel, pixel);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    auto first = [&](double from) { return floor(from / kSpacing) * kSpacing; };
    cairo_new_path(cr);
    if (lines.horizontal)
        for (double y = first(y0) + 0.5; y <= y1 + 1; y += kSpacing) {
            cairo_move_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
        }
    if (lines.vertical)
        for (double x = first(x0) + 0.5; x <= x1 + 1; x += kSpacing) {
            cairo_move_to(cr, x, y0);
            cairo_line_to(cr, x, y1);
        }
    // x - y is constant along a falling line, x + y along a rising one.
    if (lines.down)
        for (double c = first(x0 - y1); c <= x1 - y0 + kSpacing; c += kSpacing) {
            cairo_move_to(cr, y0 + c, y0);
            cairo_line_to(cr, y1 + c, y1);
        }
    if (lines.up)
        for (double c = first(x0 + y0); c <= x1 + y1 + kSpacing; c += kSpacing) {
            cairo_move_to(cr, c - y0, y0);
            cairo_line_to(cr, c - y1, y1);
        }
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    setColor(cr, state.fill.color, state.fill.rasterOp);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A closed figure: filled with the current fill, then outlined with its line. A fill that draws
// nothing (the raster operation "nothing") draws no outline either.
template <class MakePath>
void Renderer::State::paint(MakePath addPath, cairo_fill_rule_t rule, bool outlined)
{
    if (state.fill.style == WMF_FILL_NONE)
        return;
    if (state.fill.style != WMF_FILL_HOLLOW) {
        cairo_new_path(cr);
        addPath();
        fillCurrentPath(rule);
    }
    if (outlined && state.outlineVisible) {
        cairo_new_path(cr);
        addPath();
        stroke(state.outline);
    }
}

template <class MakePath> void Renderer::State::strokeWithPen(MakePath addPath)
{
    cairo_new_path(cr);
    addPath();
    stroke(state.pen);
}

// Regions have no outline.
void Renderer::State::region(const GoRegion &region)
{
    auto addPath = [&] { addRegion(path, region); };
    if (region.regionOp != WMF_REGION_INVERT) {
        paint(addPath, CAIRO_FILL_RULE_WINDING, false);
        return;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    addPath();
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Enlarged bitmaps keep sharp pixels; reduced ones are smoothed.
void Renderer::State::image(ImageFields &image)
{
    const PlacedImage placed = placeImage(image, patterns.bytesLeft());
    if (!placed.surface)
        return;
    cairo_save(cr);
    double outputWidth = placed.width, unused = 0;
    cairo_user_to_device_distance(cr, &outputWidth, &unused);
    const bool enlarged = hypot(outputWidth, unused) >= placed.pixelsWide;
    cairo_translate(cr, placed.left, placed.top);
    cairo_scale(cr, placed.width / placed.pixelsWide, -placed.height / placed.pixelsHigh);
    cairo_set_source_surface(cr, placed.surface, 0, 0);
    cairo_pattern_t *source = cairo_get_source(cr);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(source, enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, placed.pixelsWide, placed.pixelsHigh);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(placed.surface);
}

void Renderer::State::text(const GoText &text)
{
    const Box *clip = textClip.clipOf(text, state.font.angle);
    if (!text.text)
        return;
    const std::string utf8 = textToUtf8(text.text, text.textCharset, state.font.desc.charset,
                                        state.font.desc.faceName);
    cairo_save(cr);
    if (clip) {
        cairo_new_path(cr);
        addBox(path, *clip);
        cairo_clip(cr);
    }
    drawTextRun(cr, textContext.get(), state.font, text.x1, text.y1, utf8, outputPixel);
    cairo_restore(cr);
}

Renderer::Renderer(cairo_t *cr, int32_t pixelHeight, double scaleX, double scaleY,
                   double outputPixel, const Background &background)
    : state_(new State)
{
    state_->cr = cr;
    state_->path = CairoPath(cr);
    state_->outputPixel = outputPixel;
    state_->pictureHeight = pixelHeight;
    if (background.painted) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, background.red, background.green, background.blue);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_scale(cr, scaleX, scaleY);
    cairo_translate(cr, 0, pixelHeight);
    cairo_scale(cr, 1, -1);
}

Renderer::~Renderer() = default;

void Renderer::limitBitmaps(uint64_t bytes)
{
    state_->patterns.limit(bytes);
}

void Renderer::strokeAtLeastAPixel(bool on)
{
    state_->pixelFloor = on;
}

void Renderer::draw(GraphicObject *object)
{
    drawObject(object, state_->state, state_->textClip, *state_);
}

} // namespace wmfcli
