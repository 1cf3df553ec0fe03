// The SVG writer: each primitive becomes its element as it comes (rect, ellipse, polyline,
// polygon, path, text, image), with the patterns of hatches and pattern brushes and the clip
// paths it needs written just before it; raster operations become blend modes. Output is
// buffered in small pieces and written on.
#include "svg/svg_writer.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "draw/bitmaps.h"
#include "draw/charsets.h"
#include "draw/png_writer.h"
#include "draw/text_layout.h"
#include "svg/svg_markup.h"

namespace wmfcli {

namespace {

// Output is handed on in pieces of about this size.
constexpr size_t kFlushBytes = 64 * 1024;
// Patterns written for hatches and pattern brushes are reused by their looks; past this many
// the table starts again, so that a picture of ever new colours keeps a bounded table.
constexpr size_t kMaxReusedPatterns = 256;

// A CSS font-family list: each family quoted but the generic one at the end.
std::string familyAttribute(const FontDesc &desc)
{
    const std::vector<std::string> families = fontFamilyList(desc, true);
    std::string list;
    for (size_t i = 0; i < families.size(); ++i) {
        if (i)
            list += ", ";
        if (i + 1 == families.size()) {
            list += families[i];
            continue;
        }
        // Face names are stored in the ANSI code page.
        const std::string name = textToUtf8(families[i], 0, 0, "");
        list += '\'';
        for (const char c : name) {
            if (c == '\'' || c == '\\')
                list += '\\';
            list += c;
        }
        list += '\'';
    }
    return xmlEscaped(list);
}

const char *blendName(Blend blend)
{
    switch (blend) {
    case Blend::Lighten:
        return "lighten";
    case Blend::Darken:
        return "darken";
    case Blend::Difference:
        return "difference";
    default:
        return nullptr;
    }
}

// The attribute that blends the element as its raster operation asks, or nothing.
std::string blendAttribute(Blend blend)
{
    const char *name = blendName(blend);
    return name ? std::string(" style=\"mix-blend-mode:") + name + "\"" : std::string();
}

// A colour slot's or a palette entry's red, green and blue in one number, for the tables of
// patterns.
template <class Color> uint32_t rgbOf(const Color &color)
{
    return uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | color.blue;
}

// The box around what a shape covers, in the view box; an element wholly outside the page is
// not written, since it shows nowhere.
struct Bounds {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    void add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Whether the box, widened by margin on every side, misses the page of the size.
    bool outside(double width, double height, double margin) const
    {
        return !(right + margin >= 0 && left - margin <= width && bottom + margin >= 0 &&
                 top - margin <= height);
    }
};

// Path data in the view box, from device units; arcs as cubic Béziers of at most a quarter
// turn each.
class SvgPath : public PathSink {
public:
    SvgPath(double left, double top) : left_(left), top_(top) {}
    void moveTo(double x, double y) override
    {
        command('M', {x, y});
        startX_ = currentX_ = x;
        startY_ = currentY_ = y;
        current_ = true;
    }
    void lineTo(double x, double y) override
    {
        if (!current_) {
            moveTo(x, y);
            return;
        }
        command('L', {x, y});
        currentX_ = x;
        currentY_ = y;
    }
    void arc(const Ellipse &e, double start, double end) override
    {
        auto at = [&](double u, double v, double &x, double &y) {
            x = e.cx + e.ax * u + e.bx * v;
            y = e.cy + e.ay * u + e.by * v;
        };
        double x, y;
        at(cos(start), sin(start), x, y);
        lineTo(x, y);
        const int segments = std::max(1, int(ceil(fabs(end - start) / (M_PI / 2) - 1e-9)));
        const double step = (end - start) / segments;
        const double k = 4.0 / 3 * tan(step / 4);
        for (int i = 0; i < segments; ++i) {
            const double a = start + step * i, b = a + step;
            double x1, y1, x2, y2, x3, y3;
            at(cos(a) - k * sin(a), sin(a) + k * cos(a), x1, y1);
            at(cos(b) + k * sin(b), sin(b) - k * cos(b), x2, y2);
            at(cos(b), sin(b), x3, y3);
            command('C', {x1, y1, x2, y2, x3, y3});
            currentX_ = x3;
            currentY_ = y3;
        }
    }
    void closePath() override
    {
        if (!current_)
            return;
        data_ += 'Z';
        currentX_ = startX_;
        currentY_ = startY_;
    }
    void newSubPath() override { current_ = false; }

    const std::string &data() const { return data_; }
    // Of every point the path passes and every control point, which hold its curves.
    const Bounds &bounds() const { return bounds_; }

private:
    void command(char letter, std::initializer_list<double> points)
    {
        data_ += letter;
        bool first = true;
        bool isX = true;
        for (const double value : points) {
            if (!first)
                data_ += ' ';
            first = false;
            const double viewed = isX ? value - left_ : top_ - value;
            data_ += svgNumber(viewed);
            if (isX)
                pendingX_ = viewed;
            else
                bounds_.add(pendingX_, viewed);
            isX = !isX;
        }
    }

    double left_, top_;
    std::string data_;
    Bounds bounds_;
    double pendingX_ = 0;
    bool current_ = false;
    double startX_ = 0, startY_ = 0, currentX_ = 0, currentY_ = 0;
};

// Keeps an image's pixels hard: the attribute for viewers that read it, the style for browsers,
// which read only the style's value of the property.
constexpr const char
    *kHardPixels = " image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\"";

// Viewers may smooth an enlarged image whatever its image-rendering says, so a small one is
// written with its pixels repeated up to about the output's pixels: smoothing then blurs only
// the edges between them.
constexpr uint64_t kMaxSharpenedPixels = 1 << 20;

// A new reference to the surface, or to a larger copy of it.
cairo_surface_t *sharpened(cairo_surface_t *surface, double acrossTimes, double downTimes)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    double times = floor(std::min(acrossTimes, downTimes));
    times = std::min(times, floor(sqrt(double(kMaxSharpenedPixels) / (double(width) * height))));
    if (times < 2)
        return cairo_surface_reference(surface);
    cairo_surface_t *larger = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * times),
                                                         int(height * times));
    if (cairo_surface_status(larger) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(larger);
        return cairo_surface_reference(surface);
    }
    cairo_t *cr = cairo_create(larger);
    cairo_scale(cr, times, times);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    return larger;
}

// The element a shape becomes, without its paint: a name and its geometry's attributes.
struct Shape {
    std::string element;  // "rect", "ellipse", "polygon", "polyline", "path"
    std::string geometry; // its attributes, each with a leading space
    bool evenOdd = false;
    Bounds bounds;
    bool empty() const { return geometry.empty(); }
};

} // namespace

struct SvgWriter::State {
    SvgPage page;
    ByteSink &sink;
    std::string out;
    bool failed = false;

    std::vector<std::string> clips; // the ids of the clip paths pushed, the innermost last
    uint64_t nextId = 0;
    // By the hatch's lines, spacing and colour.
    std::map<std::tuple<uint32_t, double, uint32_t>, std::string> hatchIds;
    // By pattern number and colours, with the serial of the pattern the tile was made of.
    struct PatternTile {
        std::string id;
        uint64_t serial;
    };
    std::map<std::tuple<int32_t, uint32_t, uint32_t>, PatternTile> patternIds;

    State(const SvgPage &p, ByteSink &s) : page(p), sink(s) {}

    double x(double deviceX) const { return deviceX - page.left; }
    double y(double deviceY) const { return page.top - deviceY; }
    std::string newId(char kind) { return kind + std::to_string(++nextId); }

    void flushIfFull()
    {
        if (out.size() >= kFlushBytes)
            flush();
    }
    void flush()
    {
        if (!failed && !out.empty() &&
            !sink.write(reinterpret_cast<const uint8_t *>(out.data()), out.size()))
            failed = true;
        out.clear();
    }

    const std::string &clip() const
    {
        static const std::string none;
        return clips.empty() ? none : clips.back();
    }
    static std::string clipAttribute(const std::string &id)
    {
        return id.empty() ? std::string() : " clip-path=\"url(#" + id + ")\"";
    }

    Shape shapeOf(const Figure &figure) const;
    Shape pathShape(const Figure &figure) const;
    Shape boxShape(const Box &box, double rx = 0, double ry = 0) const;
    Shape pointsShape(const PointList *points, bool closed) const;
    Shape ellipseShape(const Ellipse &e) const;
    std::string hatchPattern(const Paint &paint);
    std::string brushPattern(const Paint &paint);
    std::string fillAttribute(const Shape &shape, const Paint &paint);
    static std::string strokeAttributes(const Pen &pen);
    void emit(const Shape &shape, const std::string &paint);
    // Whether the shape, with a stroke of the width around it, shows nowhere on the page.
    bool offPage(const Shape &shape, double reach) const
    {
        return shape.bounds.outside(page.unitsWide, page.unitsHigh, reach);
    }
    void paint(const Figure &figure, const Paint *fill, const Pen *pen);
    void image(PlacedImage &image);
    void text(const TextRun &run);
    // Writes the surface as PNG data in base64.
    void appendPng(cairo_surface_t *surface);
};

// Rectangles, ellipses along the axes and point lists keep elements of their own; the rest are
// paths.
Shape SvgWriter::State::shapeOf(const Figure &figure) const
{
    switch (figure.kind) {
    case Figure::Kind::Box:
        return boxShape(figure.box, fabs(figure.rx), fabs(figure.ry));
    case Figure::Kind::Ellipse:
        return ellipseShape(figure.ellipse);
    case Figure::Kind::Points:
        return pointsShape(figure.points, figure.closed);
    default:
        return pathShape(figure);
    }
}

Shape SvgWriter::State::pathShape(const Figure &figure) const
{
    SvgPath path(page.left, page.top);
    addFigure(path, figure);
    Shape shape{"path", "", false, {}};
    if (!path.data().empty())
        shape.geometry = " d=\"" + path.data() + "\"";
    shape.bounds = path.bounds();
    return shape;
}

Shape SvgWriter::State::boxShape(const Box &box, double rx, double ry) const
{
    Shape shape{"rect", "", false, {}};
    shape.geometry = " x=\"" + svgNumber(x(box.left)) + "\" y=\"" + svgNumber(y(box.top)) +
                     "\" width=\"" + svgNumber(box.right - box.left) + "\" height=\"" +
                     svgNumber(box.top - box.bottom) + "\"";
    // SVG clamps the radii to half the sides as the Cairo path does.
    if (rx > 0 && ry > 0)
        shape.geometry += " rx=\"" + svgNumber(rx) + "\" ry=\"" + svgNumber(ry) + "\"";
    shape.bounds.add(x(box.left), y(box.top));
    shape.bounds.add(x(box.right), y(box.bottom));
    return shape;
}

Shape SvgWriter::State::pointsShape(const PointList *points, bool closed) const
{
    Shape shape{closed ? "polygon" : "polyline", "", false, {}};
    if (!points || points->count <= 0)
        return shape;
    std::string list;
    for (int32_t i = 0; i < points->count; ++i) {
        if (i)
            list += ' ';
        const double px = x(points->point[i].x), py = y(points->point[i].y);
        list += svgNumber(px) + "," + svgNumber(py);
        shape.bounds.add(px, py);
    }
    shape.geometry = " points=\"" + list + "\"";
    shape.evenOdd = closed;
    return shape;
}

// An ellipse whose axes lie along x and y is an ellipse element; others are paths.
Shape SvgWriter::State::ellipseShape(const Ellipse &e) const
{
    if (e.ay != 0 || e.bx != 0)
        return pathShape(ellipseFigure(e));
    Shape shape{"ellipse", "", false, {}};
    if (e.ax == 0 || e.by == 0)
        return shape;
    shape.geometry = " cx=\"" + svgNumber(x(e.cx)) + "\" cy=\"" + svgNumber(y(e.cy)) + "\" rx=\"" +
                     svgNumber(fabs(e.ax)) + "\" ry=\"" + svgNumber(fabs(e.by)) + "\"";
    shape.bounds.add(x(e.cx - fabs(e.ax)), y(e.cy + fabs(e.by)));
    shape.bounds.add(x(e.cx + fabs(e.ax)), y(e.cy - fabs(e.by)));
    return shape;
}

// Hatch lines one output pixel wide, spacing pixels apart, in a tile of output pixels from the
// picture's top-left corner, as the Cairo backend draws them: horizontal and vertical lines
// through the middles of pixel rows and columns, diagonals through the tile's corners (with the
// neighbours' corners, so that the tile's edges show no gaps).
std::string SvgWriter::State::hatchPattern(const Paint &paint)
{
    const HatchLines &lines = paint.lines;
    const uint32_t lineBits = uint32_t(lines.horizontal) | uint32_t(lines.vertical) << 1 |
                              uint32_t(lines.down) << 2 | uint32_t(lines.up) << 3;
    const auto key = std::make_tuple(lineBits, paint.spacing, rgbOf(paint.color));
    const auto found = hatchIds.find(key);
    if (found != hatchIds.end())
        return found->second;
    if (hatchIds.size() >= kMaxReusedPatterns)
        hatchIds.clear();
    const std::string beyond = svgNumber(paint.spacing + 1), within = svgNumber(paint.spacing - 1);
    std::string d;
    if (lines.horizontal)
        d += "M-1 0.5H" + beyond;
    if (lines.vertical)
        d += "M0.5 -1V" + beyond;
    if (lines.down)
        d += "M-1 -1L" + beyond + " " + beyond + "M" + within + " -1L" + beyond + " 1M-1 " +
             within + "L1 " + beyond;
    if (lines.up)
        d += "M-1 " + beyond + "L" + beyond + " -1M-1 1L1 -1M" + within + " " + beyond + "L" +
             beyond + " " + within;
    std::string id = newId('h');
    out += "<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" +
           svgNumber(paint.spacing) + "\" height=\"" + svgNumber(paint.spacing) +
           "\" patternTransform=\"translate(" + svgNumber(x(0)) + " 0) scale(" +
           svgNumber(page.outputPixel) + ")\"><path d=\"" + d + "\" fill=\"none\" stroke=\"" +
           hexColor(paint.color) +
           "\" stroke-width=\"1\" stroke-linecap=\"square\"/></pattern></defs>\n";
    hatchIds.emplace(key, id);
    return id;
}

// A pattern brush as a tile of its bitmap, one pixel to an output pixel (1/96 inch) as the
// Cairo backend and GDI lay it out, in the hatches' frame; one-bit patterns in the fill's
// colours. Empty when the bitmap cannot become an image.
std::string SvgWriter::State::brushPattern(const Paint &paint)
{
    const Bitmap &bitmap = *paint.pattern;
    const bool twoColored = bitmap.bitsPerPixel == 1;
    const auto key = std::make_tuple(paint.patternIndex, twoColored ? rgbOf(paint.twoColors[0]) : 0,
                                     twoColored ? rgbOf(paint.twoColors[1]) : 0);
    // The tiles of an earlier bitmap of the number are written no more.
    std::erase_if(patternIds, [&](const auto &entry) {
        return std::get<0>(entry.first) == paint.patternIndex &&
               entry.second.serial != paint.patternSerial;
    });
    const auto found = patternIds.find(key);
    if (found != patternIds.end())
        return found->second.id;
    cairo_surface_t *surface = bitmapSurface(bitmap, paint.twoColors.data());
    if (!surface)
        return "";
    if (patternIds.size() >= kMaxReusedPatterns)
        patternIds.clear();
    std::string id = newId('p');
    const std::string width = std::to_string(bitmap.width);
    const std::string height = std::to_string(bitmap.height);
    out += "<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + width +
           "\" height=\"" + height + "\" patternTransform=\"translate(" + svgNumber(x(0)) +
           " 0) scale(" + svgNumber(page.outputPixel) + ")\"><image width=\"" + width +
           "\" height=\"" + height + "\"" + kHardPixels + " xlink:href=\"data:image/png;base64,";
    appendPng(surface);
    cairo_surface_destroy(surface);
    out += "\"/></pattern></defs>\n";
    patternIds.emplace(key, PatternTile{id, paint.patternSerial});
    return id;
}

void SvgWriter::State::appendPng(cairo_surface_t *surface)
{
    Base64Sink base64(out, kFlushBytes, [this] { flush(); });
    writePng(surface, 0, base64);
    base64.finish();
}

// The fill attribute of the paint; a hatch's opaque background is an element of its own, written
// under the hatch's. A pattern whose bitmap cannot become an image fills with the colour.
std::string SvgWriter::State::fillAttribute(const Shape &shape, const Paint &paint)
{
    if (paint.kind == PaintKind::Hatch) {
        if (paint.opaqueBackground)
            emit(shape, " fill=\"" + hexColor(paint.background) + "\"" + " stroke=\"none\"" +
                            blendAttribute(rasterMixOf(paint.op).blend));
        return " fill=\"url(#" + hatchPattern(paint) + ")\"";
    }
    if (paint.kind == PaintKind::Pattern)
        if (const std::string brush = brushPattern(paint); !brush.empty())
            return " fill=\"url(#" + brush + ")\"";
    return " fill=\"" + hexColor(paint.color) + "\"";
}

std::string SvgWriter::State::strokeAttributes(const Pen &pen)
{
    std::string attributes = " stroke=\"" + hexColor(pen.color) + "\" stroke-width=\"" +
                             svgNumber(pen.width) + "\"";
    if (pen.dashes.count > 0) {
        attributes += " stroke-dasharray=\"";
        for (int i = 0; i < pen.dashes.count; ++i)
            attributes += (i ? " " : "") + svgNumber(pen.dashes.length[size_t(i)]);
        attributes += "\"";
    }
    attributes += pen.roundCaps ? " stroke-linecap=\"round\"" : "";
    attributes += " stroke-linejoin=\"round\"";
    return attributes;
}

void SvgWriter::State::emit(const Shape &shape, const std::string &paint)
{
    out += "<" + shape.element + shape.geometry + (shape.evenOdd ? " fill-rule=\"evenodd\"" : "") +
           paint + clipAttribute(clip()) + "/>\n";
    flushIfFull();
}

// Filled, stroked, or both: one element where both blend as a copy, two otherwise, the fill's
// first. Nothing for a shape wholly off the page. Raster operations are drawn as their blends.
void SvgWriter::State::paint(const Figure &figure, const Paint *fill, const Pen *pen)
{
    const Shape shape = shapeOf(figure);
    if (shape.empty() || offPage(shape, pen ? pen->width : 0))
        return;
    const RasterMix fillMix = fill ? rasterMixOf(fill->op) : RasterMix{Blend::Normal, false};
    const RasterMix penMix = pen ? rasterMixOf(pen->op) : RasterMix{Blend::Normal, false};
    const bool together = fill && pen && fillMix.blend == Blend::Normal &&
                          penMix.blend == Blend::Normal;
    std::optional<Paint> mixedFill;
    std::optional<Pen> mixedPen;
    if (fill) {
        mixedFill = *fill;
        mixedFill->color = mixedColor(fill->color, fillMix);
        mixedFill->background = mixedColor(fill->background, fillMix);
    }
    if (pen) {
        mixedPen = *pen;
        mixedPen->color = mixedColor(pen->color, penMix);
    }
    if (fill)
        emit(shape, fillAttribute(shape, *mixedFill) +
                        (together ? strokeAttributes(*mixedPen) : "") +
                        blendAttribute(fillMix.blend));
    if (pen && !together)
        emit(shape, " fill=\"none\"" + strokeAttributes(*mixedPen) + blendAttribute(penMix.blend));
}

// Enlarged bitmaps keep sharp pixels; reduced ones are smoothed.
void SvgWriter::State::image(PlacedImage &image)
{
    cairo_surface_t *surface = image.surface();
    if (!surface)
        return;
    const bool enlarged = image.enlarged();
    surface = enlarged ? sharpened(surface, image.outputWide() / image.pixelsWide(),
                                   image.outputHigh() / image.pixelsHigh())
                       : cairo_surface_reference(surface);
    out += "<image x=\"" + svgNumber(x(image.left())) + "\" y=\"" + svgNumber(y(image.top())) +
           "\" width=\"" + svgNumber(image.width()) + "\" height=\"" + svgNumber(image.height()) +
           "\" preserveAspectRatio=\"none\"" + (enlarged ? kHardPixels : "") +
           clipAttribute(clip()) + " xlink:href=\"data:image/png;base64,";
    appendPng(surface);
    cairo_surface_destroy(surface);
    out += "\"/>\n";
    flushIfFull();
}

// The run is laid out as the Cairo backend lays it out, so that the element says where each
// character goes: a viewer with other fonts still puts them in their places. The run's frame
// (turned by the escapement, scaled across by the font's width) becomes a transform.
void SvgWriter::State::text(const TextRun &textRun)
{
    const TextFont &font = textRun.font();
    const RunLayout &run = textRun.layout();
    const double angle = font.angle / 10.0;
    const bool framed = angle != 0 || run.across != 1;
    // Where the characters go, in the run's frame or, without one, in the view box.
    const double originX = framed ? 0 : x(textRun.x()), originY = framed ? 0 : y(textRun.y());
    const std::vector<double> &characterX = textRun.characterX();
    std::string xs;
    if (characterX.size() == characterCount(run.text))
        for (size_t i = 0; i < characterX.size(); ++i)
            xs += (i ? " " : "") + svgNumber(originX + characterX[i]);
    else
        xs = svgNumber(originX + run.left);
    // A clip applies in the user space of the element it is on: a framed run takes it from a
    // group around it, in the view box.
    const std::string &clipId = clip();
    if (!clipId.empty())
        out += "<g" + clipAttribute(clipId) + ">";
    out += "<text xml:space=\"preserve\" x=\"" + xs + "\" y=\"" +
           svgNumber(originY + run.baseline) + "\" font-family=\"" + familyAttribute(font.desc) +
           "\" font-size=\"" + svgNumber(run.height) + "\"";
    if (font.desc.bold)
        out += " font-weight=\"bold\"";
    if (font.desc.italic)
        out += " font-style=\"italic\"";
    if (font.desc.underline || font.desc.strikeOut)
        out += std::string(" text-decoration=\"") + (font.desc.underline ? "underline" : "") +
               (font.desc.underline && font.desc.strikeOut ? " " : "") +
               (font.desc.strikeOut ? "line-through" : "") + "\"";
    out += " fill=\"" + hexColor(font.color) + "\"";
    if (framed) {
        out += " transform=\"translate(" + svgNumber(x(textRun.x())) + " " +
               svgNumber(y(textRun.y())) + ")";
        if (angle != 0)
            out += " rotate(" + svgNumber(-angle) + ")";
        if (run.across != 1)
            out += " scale(" + svgNumber(run.across) + " 1)";
        out += "\"";
    }
    out += ">" + xmlEscaped(run.text) + "</text>";
    if (!clipId.empty())
        out += "</g>";
    out += "\n";
    flushIfFull();
}

SvgWriter::SvgWriter(const SvgPage &page, const Background &background, ByteSink &sink)
    : state_(new State(page, sink))
{
    State &s = *state_;
    const std::string wide = std::to_string(page.unitsWide), high = std::to_string(page.unitsHigh);
    s.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" "
             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
             svgMillimetres(page.widthMm) + "\" height=\"" + svgMillimetres(page.heightMm) +
             "\" viewBox=\"0 0 " + wide + " " + high + "\" preserveAspectRatio=\"none\">\n";
    if (background.painted) {
        auto channel = [](double value) {
            return uint8_t(lround(std::clamp(value, 0.0, 1.0) * 255));
        };
        s.out += "<rect x=\"0\" y=\"0\" width=\"" + wide + "\" height=\"" + high + "\" fill=\"" +
                 hexColor(channel(background.red), channel(background.green),
                          channel(background.blue)) +
                 "\"/>\n";
    }
}

SvgWriter::~SvgWriter() = default;

void SvgWriter::fill(const Figure &figure, const Paint &paint)
{
    state_->paint(figure, &paint, nullptr);
}

void SvgWriter::stroke(const Figure &figure, const Pen &pen)
{
    state_->paint(figure, nullptr, &pen);
}

void SvgWriter::fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
{
    state_->paint(figure, &paint, &pen);
}

void SvgWriter::image(PlacedImage &image, const Blit &)
{
    state_->image(image);
}

void SvgWriter::text(const TextRun &run)
{
    state_->text(run);
}

// A clip path of the box, itself within the clip around it.
void SvgWriter::pushClip(const Box &box, ClipKind kind)
{
    State &s = *state_;
    std::string id = s.newId(kind == ClipKind::Picture ? 'c' : 't');
    s.out += "<clipPath id=\"" + id + "\"" + State::clipAttribute(s.clip()) + "><rect" +
             s.boxShape(box).geometry + "/></clipPath>\n";
    s.clips.push_back(std::move(id));
    s.flushIfFull();
}

void SvgWriter::popClip()
{
    state_->clips.pop_back();
}

std::string SvgWriter::finish()
{
    State &s = *state_;
    s.out += "</svg>\n";
    s.flush();
    return s.failed ? kWriteFailed : "";
}

} // namespace wmfcli
