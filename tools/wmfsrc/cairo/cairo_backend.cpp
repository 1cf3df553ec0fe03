// The Cairo backend: figures as Cairo paths filled and stroked with the page's paints and pens,
// raster operations as Cairo operators, hatches as pixel lines, pattern brushes as repeating
// sources, images as scaled sources, text runs shown from their Pango layouts.
#include "cairo/cairo_backend.h"

#include <math.h>

#include <algorithm>

#include <pango/pangocairo.h>

#include "cairo/raster_patch.h"
#include "draw/bitmaps.h"
#include "draw/text_layout.h"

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

// The figure as the context's path, in place of any path before.
void setPath(cairo_t *cr, const Figure &figure)
{
    cairo_new_path(cr);
    CairoPath path(cr);
    addFigure(path, figure);
}

cairo_operator_t operatorOf(Blend blend)
{
    switch (blend) {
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

bool sameColors(const std::array<ColorEntry, 2> &a, const std::array<ColorEntry, 2> &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

void setColor(cairo_t *cr, const ColorSlot &color, const RasterMix &mix)
{
    cairo_set_operator(cr, operatorOf(mix.blend));
    const ColorSlot mixed = mixedColor(color, mix);
    cairo_set_source_rgb(cr, mixed.red / 255.0, mixed.green / 255.0, mixed.blue / 255.0);
}

// What a primitive paints onto a patch, to be combined with the page by its operation.
constexpr RasterMix kCopy = {Blend::Normal, false};

// The stroke's line as the context's, for drawing and for measuring.
void setLine(cairo_t *cr, const Pen &pen)
{
    cairo_set_line_width(cr, pen.width);
    cairo_set_dash(cr, pen.dashes.length.data(), pen.dashes.count, 0);
    cairo_set_line_cap(cr, pen.roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// Underline and strike-out are drawn from the character height alone, as bars 1/14 of it thick
// (never thinner than an output pixel): the underline's middle 1/10 of the height below the
// baseline, the strike-out's 3/10 above it. The font's own metrics, read at a size in device
// units, come out as thick bars when a unit is far below an output pixel.
constexpr double kDecorationThickness = 1.0 / 14, kUnderlineDrop = 0.1, kStrikeOutRise = 0.3;

// The bars of the run from left to right along the baseline, in the run's frame (y down).
void drawDecorations(cairo_t *cr, const FontDesc &desc, double height, double left, double right,
                     double baseline, double outputPixel)
{
    if ((!desc.underline && !desc.strikeOut) || right <= left)
        return;
    double pixelX = 0, pixelY = outputPixel;
    cairo_device_to_user_distance(cr, &pixelX, &pixelY);
    const double thickness = std::max(height * kDecorationThickness, hypot(pixelX, pixelY));
    cairo_new_path(cr);
    if (desc.underline)
        cairo_rectangle(cr, left, baseline + height * kUnderlineDrop - thickness / 2, right - left,
                        thickness);
    if (desc.strikeOut)
        cairo_rectangle(cr, left, baseline - height * kStrikeOutRise - thickness / 2, right - left,
                        thickness);
    cairo_fill(cr);
}

} // namespace

CairoBackend::CairoBackend(cairo_t *cr, const CairoPlacement &placement,
                           const Background &background)
    : cr_(cr), exact_(cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE),
      pictureHeight_(placement.top), outputPixel_(placement.outputPixel)
{
    if (background.painted) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, background.red, background.green, background.blue);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_translate(cr, -placement.left * placement.scaleX, 0);
    cairo_scale(cr, placement.scaleX, placement.scaleY);
    cairo_translate(cr, 0, placement.top);
    cairo_scale(cr, 1, -1);
}

CairoBackend::~CairoBackend()
{
    cairo_pattern_destroy(patternPaint_);
}

double CairoBackend::pixel() const
{
    double x = outputPixel_, y = 0;
    cairo_device_to_user_distance(cr_, &x, &y);
    return hypot(x, y);
}

// One-bit patterns take the fill's colours for their two indices, others their own pixels. The
// pattern is laid out as GDI lays out a brush, one bitmap pixel to an output pixel, in the frame
// of the hatches.
cairo_pattern_t *CairoBackend::patternPaint(const Paint &paint)
{
    if (patternPaint_ && patternSerial_ == paint.patternSerial &&
        sameColors(patternColors_, paint.twoColors))
        return patternPaint_;
    cairo_pattern_destroy(patternPaint_);
    patternPaint_ = nullptr;
    cairo_surface_t *surface = bitmapSurface(*paint.pattern, paint.twoColors.data());
    if (!surface)
        return nullptr;
    patternPaint_ = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    patternSerial_ = paint.patternSerial;
    patternColors_ = paint.twoColors;
    cairo_pattern_set_extend(patternPaint_, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(patternPaint_, CAIRO_FILTER_NEAREST);
    cairo_matrix_t toPattern;
    const double onePixel = pixel();
    cairo_matrix_init(&toPattern, 1 / onePixel, 0, 0, -1 / onePixel, 0, pictureHeight_ / onePixel);
    cairo_pattern_set_matrix(patternPaint_, &toPattern);
    return patternPaint_;
}

void CairoBackend::fill(const Figure &figure, const Paint &paint)
{
    lastCombined_ = {};
    if (!exact_ || paint.op == kPatCopy) {
        fillOn(cr_, figure, paint, rasterMixOf(paint.op));
        return;
    }
    double x0, y0, x1, y1;
    setPath(cr_, figure);
    cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_new_path(cr_);
    RasterPatch patch(cr_, x0, y0, x1, y1);
    if (patch.empty())
        return;
    fillOn(patch.painted(), figure, paint, kCopy);
    patch.combine(paint.op, false);
    lastCombined_ = {patch.x(), patch.y(), patch.width(), patch.height()};
}

void CairoBackend::fillOn(cairo_t *cr, const Figure &figure, const Paint &paint,
                          const RasterMix &mix)
{
    cairo_save(cr);
    setPath(cr, figure);
    cairo_set_fill_rule(cr, figure.evenOdd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_pattern_t *pattern = paint.kind == PaintKind::Pattern ? patternPaint(paint) : nullptr;
    if (paint.kind == PaintKind::Hatch) {
        cairo_clip(cr);
        if (paint.opaqueBackground) {
            setColor(cr, paint.background, mix);
            cairo_paint(cr);
        }
        drawHatchLines(cr, paint, mix);
    } else if (pattern) {
        cairo_set_operator(cr, operatorOf(mix.blend));
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
    } else {
        setColor(cr, paint.color, mix);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
}

// Hatch lines over the clip, in a frame of output pixels with y down from the picture's top-left
// corner so that they line up with the output's pixels.
void CairoBackend::drawHatchLines(cairo_t *cr, const Paint &paint, const RasterMix &mix)
{
    const double spacing = paint.spacing;
    const HatchLines &lines = paint.lines;
    cairo_save(cr);
    cairo_translate(cr, 0, pictureHeight_);
    cairo_scale(cr, 1, -1);
    const double onePixel = pixel();
    cairo_scale(cr, onePixel, onePixel);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    auto first = [&](double from) { return floor(from / spacing) * spacing; };
    cairo_new_path(cr);
    if (lines.horizontal)
        for (double y = first(y0) + 0.5; y <= y1 + 1; y += spacing) {
            cairo_move_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
        }
    if (lines.vertical)
        for (double x = first(x0) + 0.5; x <= x1 + 1; x += spacing) {
            cairo_move_to(cr, x, y0);
            cairo_line_to(cr, x, y1);
        }
    // x - y is constant along a falling line, x + y along a rising one.
    if (lines.down)
        for (double c = first(x0 - y1); c <= x1 - y0 + spacing; c += spacing) {
            cairo_move_to(cr, y0 + c, y0);
            cairo_line_to(cr, y1 + c, y1);
        }
    if (lines.up)
        for (double c = first(x0 + y0); c <= x1 + y1 + spacing; c += spacing) {
            cairo_move_to(cr, c - y0, y0);
            cairo_line_to(cr, c - y1, y1);
        }
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    setColor(cr, paint.color, mix);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CairoBackend::stroke(const Figure &figure, const Pen &pen)
{
    lastCombined_ = {};
    if (!exact_ || pen.op == kPatCopy) {
        strokeOn(cr_, figure, pen, rasterMixOf(pen.op));
        return;
    }
    double x0, y0, x1, y1;
    cairo_save(cr_);
    setPath(cr_, figure);
    setLine(cr_, pen);
    cairo_stroke_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_restore(cr_);
    cairo_new_path(cr_);
    RasterPatch patch(cr_, x0, y0, x1, y1);
    if (patch.empty())
        return;
    strokeOn(patch.painted(), figure, pen, kCopy);
    patch.combine(pen.op, false);
    lastCombined_ = {patch.x(), patch.y(), patch.width(), patch.height()};
}

void CairoBackend::strokeOn(cairo_t *cr, const Figure &figure, const Pen &pen, const RasterMix &mix)
{
    cairo_save(cr);
    setPath(cr, figure);
    setLine(cr, pen);
    setColor(cr, pen.color, mix);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// An image that meets the page otherwise than as a copy is combined with it where the page's
// pixels can be read; elsewhere it is drawn as a copy.
void CairoBackend::image(PlacedImage &image, const Blit &blit)
{
    lastCombined_ = {};
    if (!exact_ || blit.op == kSrcCopy) {
        imageOn(cr_, image);
        return;
    }
    RasterPatch patch(cr_, image.left(), image.top() - image.height(), image.left() + image.width(),
                      image.top());
    if (patch.empty())
        return;
    imageOn(patch.painted(), image);
    if (blit.brush) {
        const Box box{image.left(), image.top() - image.height(), image.left() + image.width(),
                      image.top()};
        fillOn(patch.brush(), boxFigure(box), *blit.brush, kCopy);
    }
    patch.combine(blit.op, true);
    lastCombined_ = {patch.x(), patch.y(), patch.width(), patch.height()};
}

void CairoBackend::imageOn(cairo_t *cr, PlacedImage &image)
{
    cairo_surface_t *surface = image.surface();
    if (!surface)
        return;
    cairo_save(cr);
    cairo_translate(cr, image.left(), image.top());
    cairo_scale(cr, image.width() / image.pixelsWide(), -image.height() / image.pixelsHigh());
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t *source = cairo_get_source(cr);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(source, image.enlarged() ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, image.pixelsWide(), image.pixelsHigh());
    cairo_fill(cr);
    cairo_restore(cr);
}

// The run stands upright in device space: its glyphs are drawn y down, and its angle turns
// counter-clockwise as the picture is seen. A run placed by its record's advances shows its
// glyphs where the advances put them, otherwise the layout as it is.
void CairoBackend::text(const TextRun &run)
{
    const TextFont &font = run.font();
    const RunLayout &layout = run.layout();
    cairo_save(cr_);
    cairo_translate(cr_, run.x(), run.y());
    cairo_scale(cr_, 1, -1);
    cairo_rotate(cr_, -font.angle * M_PI / 1800);
    cairo_scale(cr_, layout.across, 1);
    cairo_set_source_rgb(cr_, font.color.red / 255.0, font.color.green / 255.0,
                         font.color.blue / 255.0);
    cairo_save(cr_);
    cairo_translate(cr_, layout.left, layout.top);
    cairo_scale(cr_, layout.unit, layout.unit);
    const std::vector<PlacedGlyphs> &placed = run.placedGlyphs();
    if (placed.empty()) {
        cairo_move_to(cr_, 0, 0);
        pango_cairo_show_layout(cr_, run.pangoLayout());
    }
    for (const PlacedGlyphs &glyphs : placed) {
        cairo_move_to(cr_, glyphs.x, glyphs.y);
        pango_cairo_show_glyph_string(cr_, glyphs.font, glyphs.glyphs);
    }
    cairo_restore(cr_);
    drawDecorations(cr_, font.desc, layout.height, layout.left, layout.left + layout.width,
                    layout.baseline, outputPixel_);
    cairo_restore(cr_);
}

void CairoBackend::pushClip(const Box &box, ClipKind)
{
    cairo_save(cr_);
    cairo_new_path(cr_);
    CairoPath(cr_).box(box);
    cairo_clip(cr_);
}

void CairoBackend::popClip()
{
    cairo_restore(cr_);
}

} // namespace wmfcli
