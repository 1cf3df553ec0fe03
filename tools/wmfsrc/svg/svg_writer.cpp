// The SVG writer: each object becomes its element as it comes (rect, ellipse, polyline, polygon,
// path, text, image), with the patterns of hatches and pattern brushes and the clip paths it
// needs written just before it; raster operations become blend modes. Output is buffered in
// small pieces and written on.
#include "svg/svg_writer.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <pango/pangocairo.h>

#include "draw/bitmaps.h"
#include "draw/charsets.h"
#include "draw/draw_state.h"
#include "draw/png_writer.h"
#include "draw/shape_paths.h"
#include "draw/text_layout.h"

namespace wmfcli {

namespace {

// Output is handed on in pieces of about this size.
constexpr size_t kFlushBytes = 64 * 1024;
// Patterns written for hatches and pattern brushes are reused by their colours; past this many
// the table starts again, so that a picture of ever new colours keeps a bounded table.
constexpr size_t kMaxReusedPatterns = 256;

// A number as SVG takes it: whole numbers plain, others to three decimals without trailing
// zeros (a device unit is far below an output pixel in most pictures).
std::string number(double value)
{
    if (!isfinite(value))
        return "0";
    char text[64];
    char *end;
    if (value == floor(value) && fabs(value) < 1e15) {
        end = std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr;
    } else {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    const std::string_view digits(text, size_t(end - text));
    return digits == "-0" ? std::string("0") : std::string(digits);
}

// A length as Cairo's SVG surface wrote the page's size: six decimals without trailing zeros.
std::string millimetres(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    char *end = text + strlen(text);
    while (end > text && end[-1] == '0')
        *--end = '\0';
    if (end > text && end[-1] == '.')
        *--end = '\0';
    return std::string(text) + "mm";
}

std::string hexColor(uint8_t red, uint8_t green, uint8_t blue)
{
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return text;
}

std::string hexColor(const ColorSlot &color)
{
    return hexColor(color.red, color.green, color.blue);
}

// UTF-8 as XML character data or an attribute value: markup characters escaped, invalid bytes
// as U+FFFD, and the characters XML cannot hold (controls but tab, line feed and return, and
// U+FFFE, U+FFFF) left out.
std::string xmlEscaped(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            switch (lead) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r')
                    out += char(lead);
            }
            ++i;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        uint32_t code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
        bool valid = length > 0 && i + length <= size && lead < 0xF5;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = code << 6 | (bytes[i + k] & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past Unicode are not characters.
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
                !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (code != 0xFFFE && code != 0xFFFF)
            out.append(utf8, i, length);
        i += length;
    }
    return out;
}

// The number of characters (code points) of valid UTF-8.
size_t characterCount(const std::string &utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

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
            data_ += number(viewed);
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

// A base64 encoder writing into a string as bytes come, handing it on whenever it is full so
// that a large image is never held whole.
class Base64Sink {
public:
    Base64Sink(std::string &out, std::function<void()> handOn)
        : out_(out), handOn_(std::move(handOn))
    {
    }
    void add(const uint8_t *data, size_t length)
    {
        for (size_t i = 0; i < length; ++i) {
            pending_[count_++] = data[i];
            if (count_ == 3)
                emit();
        }
        if (out_.size() >= kFlushBytes)
            handOn_();
    }
    void finish()
    {
        if (count_ == 0)
            return;
        const size_t kept = count_;
        while (count_ < 3)
            pending_[count_++] = 0;
        emit();
        for (size_t i = kept + 1; i < 4; ++i)
            out_[out_.size() - 4 + i] = '=';
    }
    static cairo_status_t write(void *closure, const unsigned char *data, unsigned int length)
    {
        static_cast<Base64Sink *>(closure)->add(data, length);
        return CAIRO_STATUS_SUCCESS;
    }

private:
    void emit()
    {
        static const char kDigits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const uint32_t group = uint32_t(pending_[0]) << 16 | uint32_t(pending_[1]) << 8 |
                               pending_[2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out_ += kDigits[group >> shift & 0x3F];
        count_ = 0;
    }

    std::string &out_;
    std::function<void()> handOn_;
    uint8_t pending_[3] = {};
    size_t count_ = 0;
};

// Viewers may smooth an enlarged image whatever its image-rendering says, so a small one is
// written with its pixels repeated up to about the output's pixels: smoothing then blurs only
// the edges between them.
constexpr uint64_t kMaxSharpenedPixels = 1 << 20;

cairo_surface_t *sharpened(cairo_surface_t *surface, double acrossTimes, double downTimes)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    double times = floor(std::min(acrossTimes, downTimes));
    times = std::min(times, floor(sqrt(double(kMaxSharpenedPixels) / (double(width) * height))));
    if (times < 2)
        return surface;
    cairo_surface_t *larger = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * times),
                                                         int(height * times));
    if (cairo_surface_status(larger) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(larger);
        return surface;
    }
    cairo_t *cr = cairo_create(larger);
    cairo_scale(cr, times, times);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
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

struct SvgWriter::State : ObjectSink {
    SvgPage page;
    bool pixelFloor = false; // no line thinner than an output pixel
    cairo_write_func_t write = nullptr;
    void *closure = nullptr;
    std::string out;
    bool failed = false;

    DrawState state;
    PatternTable patterns;
    TextClip textClip;
    TextContext textContext;
    std::string clip;       // the id of the GO_CLIP's clip path, empty for none
    std::string textClipId; // the clip path of the current clipped text record
    uint64_t nextId = 0;
    std::map<std::tuple<uint32_t, uint32_t>, std::string> hatchIds; // by style and colour
    std::map<std::tuple<int32_t, uint32_t, uint32_t>, std::string> patternIds; // by number
                                                                               // and colours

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
            write(closure, reinterpret_cast<const unsigned char *>(out.data()),
                  unsigned(out.size())) != CAIRO_STATUS_SUCCESS)
            failed = true;
        out.clear();
    }

    std::string clipAttribute(const std::string &id) const
    {
        return id.empty() ? std::string() : " clip-path=\"url(#" + id + ")\"";
    }
    void setClip(const GoClip &object) override;
    void takePattern(GoPattern &pattern) override
    {
        patterns.take(pattern);
        // The tiles of the number's bitmap before are written no more.
        std::erase_if(patternIds, [&](const auto &entry) {
            return std::get<0>(entry.first) == pattern.patternIndex;
        });
    }
    std::string hatchPattern();
    std::string brushPattern();
    Shape boxShape(const Box &box, double rx = 0, double ry = 0) const;
    Shape pointsShape(const PointList *points, bool closed) const;
    Shape ellipseShape(const Ellipse &e) const;
    std::string strokeAttributes(const Line &line) const;
    void emit(const Shape &shape, const std::string &paint);
    // Whether the shape, with a stroke of the line around it, shows nowhere on the page.
    bool offPage(const Shape &shape, const Line *line) const
    {
        const double reach = line ? strokeWidthOf(*line, page.outputPixel, pixelFloor).width : 0;
        return shape.bounds.outside(page.unitsWide, page.unitsHigh, reach);
    }
    void paint(const Shape &shape, bool outlined);
    void strokeWithPen(const Shape &shape);
    void polyline(const PointList *points) override { strokeWithPen(pointsShape(points, false)); }
    void arc(const Ellipse &e, double startX, double startY, double endX, double endY) override
    {
        strokeWithPen(
            pathShape([&](PathSink &path) { addArc(path, e, startX, startY, endX, endY); }));
    }
    // The metafile's default polygon fill mode, alternate, is the even-odd rule.
    void polygon(const PointList *points) override { paint(pointsShape(points, true), true); }
    void rect(const Box &box, double rx, double ry) override
    {
        paint(boxShape(box, fabs(rx), fabs(ry)), true);
    }
    void ellipse(const Ellipse &e) override { paint(ellipseShape(e), true); }
    void pie(const AddPath &addPath) override { paint(pathShape(addPath), true); }
    void region(const GoRegion &region) override;
    void image(ImageFields &image) override;
    void text(const GoText &text) override;
    // Writes the surface as PNG data in base64, and frees it.
    void appendPng(cairo_surface_t *surface);
    Shape pathShape(const AddPath &addPath) const;
};

Shape SvgWriter::State::pathShape(const AddPath &addPath) const
{
    SvgPath path(page.left, page.top);
    addPath(path);
    Shape shape{"path", "", false, {}};
    if (!path.data().empty())
        shape.geometry = " d=\"" + path.data() + "\"";
    shape.bounds = path.bounds();
    return shape;
}

Shape SvgWriter::State::boxShape(const Box &box, double rx, double ry) const
{
    Shape shape{"rect", "", false, {}};
    shape.geometry = " x=\"" + number(x(box.left)) + "\" y=\"" + number(y(box.top)) +
                     "\" width=\"" + number(box.right - box.left) + "\" height=\"" +
                     number(box.top - box.bottom) + "\"";
    // SVG clamps the radii to half the sides as the Cairo path does.
    if (rx > 0 && ry > 0)
        shape.geometry += " rx=\"" + number(rx) + "\" ry=\"" + number(ry) + "\"";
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
        list += number(px) + "," + number(py);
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
        return pathShape([&](PathSink &path) { addEllipse(path, e); });
    Shape shape{"ellipse", "", false, {}};
    if (e.ax == 0 || e.by == 0)
        return shape;
    shape.geometry = " cx=\"" + number(x(e.cx)) + "\" cy=\"" + number(y(e.cy)) + "\" rx=\"" +
                     number(fabs(e.ax)) + "\" ry=\"" + number(fabs(e.by)) + "\"";
    shape.bounds.add(x(e.cx - fabs(e.ax)), y(e.cy + fabs(e.by)));
    shape.bounds.add(x(e.cx + fabs(e.ax)), y(e.cy - fabs(e.by)));
    return shape;
}

// A new clip replaces the one before: no intersection.
void SvgWriter::State::setClip(const GoClip &object)
{
    clip.clear();
    if (object.clipMode != WMF_CLIP_RECT || !object.clipShape)
        return;
    const GoRect &r = *object.clipShape;
    clip = newId('c');
    out += "<clipPath id=\"" + clip + "\"><rect" +
           boxShape(boxOf(r.x1, r.y1, r.x2, r.y2)).geometry + "/></clipPath>\n";
}

// Hatch lines one output pixel wide and kHatchSpacing apart, in a tile of output pixels from
// the picture's top-left corner, as the Cairo path draws them: horizontal and vertical lines
// through the middles of pixel rows and columns, diagonals through the tile's corners (with the
// neighbours' corners, so that the tile's edges show no gaps).
std::string SvgWriter::State::hatchPattern()
{
    const ColorSlot color = mixedColor(state.fill.color, state.fill.rasterOp);
    const uint32_t rgb = uint32_t(color.red) << 16 | uint32_t(color.green) << 8 | color.blue;
    const auto key = std::make_tuple(state.fill.style, rgb);
    const auto found = hatchIds.find(key);
    if (found != hatchIds.end())
        return found->second;
    if (hatchIds.size() >= kMaxReusedPatterns)
        hatchIds.clear();
    const HatchLines lines = hatchLinesOf(state.fill.style);
    std::string d;
    if (lines.horizontal)
        d += "M-1 0.5H9";
    if (lines.vertical)
        d += "M0.5 -1V9";
    if (lines.down)
        d += "M-1 -1L9 9M7 -1L9 1M-1 7L1 9";
    if (lines.up)
        d += "M-1 9L9 -1M-1 1L1 -1M7 9L9 7";
    std::string id = newId('h');
    const double pixel = page.outputPixel;
    out += "<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" +
           number(kHatchSpacing) + "\" height=\"" + number(kHatchSpacing) +
           "\" patternTransform=\"translate(" + number(x(0)) + " 0) scale(" + number(pixel) +
           ")\"><path d=\"" + d + "\" fill=\"none\" stroke=\"" + hexColor(color) +
           "\" stroke-width=\"1\" stroke-linecap=\"square\"/></pattern></defs>\n";
    hatchIds.emplace(key, id);
    return id;
}

// A pattern brush as a tile of its bitmap, one pixel to a device unit, anchored at the
// picture's top-left corner; one-bit patterns in the fill's colours. Empty when the pattern
// never came or cannot be drawn.
std::string SvgWriter::State::brushPattern()
{
    const Bitmap *bitmap = patterns.find(state.fill.patternIndex);
    if (!bitmap)
        return "";
    const std::array<ColorEntry, 2> colors = patternColors(state.fill);
    const uint32_t fore = bitmap->bitsPerPixel == 1
                              ? uint32_t(colors[0].red) << 16 | uint32_t(colors[0].green) << 8 |
                                    colors[0].blue
                              : 0;
    const uint32_t back = bitmap->bitsPerPixel == 1
                              ? uint32_t(colors[1].red) << 16 | uint32_t(colors[1].green) << 8 |
                                    colors[1].blue
                              : 0;
    const auto key = std::make_tuple(state.fill.patternIndex, fore, back);
    const auto found = patternIds.find(key);
    if (found != patternIds.end())
        return found->second;
    cairo_surface_t *surface = bitmapSurface(*bitmap, colors.data());
    if (!surface)
        return "";
    if (patternIds.size() >= kMaxReusedPatterns)
        patternIds.clear();
    std::string id = newId('p');
    const std::string width = std::to_string(bitmap->width);
    const std::string height = std::to_string(bitmap->height);
    out += "<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + width +
           "\" height=\"" + height + "\" patternTransform=\"translate(" + number(x(0)) +
           " 0)\"><image width=\"" + width + "\" height=\"" + height +
           "\" image-rendering=\"optimizeSpeed\" xlink:href=\"data:image/png;base64,";
    appendPng(surface);
    out += "\"/></pattern></defs>\n";
    patternIds.emplace(key, id);
    return id;
}

void SvgWriter::State::appendPng(cairo_surface_t *surface)
{
    Base64Sink base64(out, [this] { flush(); });
    writePng(surface, 0, Base64Sink::write, &base64);
    base64.finish();
    cairo_surface_destroy(surface);
}

std::string SvgWriter::State::strokeAttributes(const Line &line) const
{
    const StrokeWidth stroke = strokeWidthOf(line, page.outputPixel, pixelFloor);
    const double width = stroke.width;
    std::string attributes = " stroke=\"" + hexColor(mixedColor(line.color, line.rasterOp)) +
                             "\" stroke-width=\"" + number(width) + "\"";
    const std::vector<double> dashes = dashesOf(line.style, stroke.wide);
    if (!dashes.empty()) {
        attributes += " stroke-dasharray=\"";
        for (size_t i = 0; i < dashes.size(); ++i)
            attributes += (i ? " " : "") + number(dashes[i] * width);
        attributes += "\"";
    }
    attributes += roundCaps(line.style) ? " stroke-linecap=\"round\"" : "";
    attributes += " stroke-linejoin=\"round\"";
    return attributes;
}

void SvgWriter::State::emit(const Shape &shape, const std::string &paint)
{
    out += "<" + shape.element + shape.geometry + (shape.evenOdd ? " fill-rule=\"evenodd\"" : "") +
           paint + clipAttribute(clip) + "/>\n";
    flushIfFull();
}

// A closed figure: filled with the current fill, then outlined with its line, as two elements
// where their raster operations differ or a hatch's background comes first, in one otherwise.
// A fill that draws nothing (the raster operation "nothing") draws no outline either.
void SvgWriter::State::paint(const Shape &shape, bool outlined)
{
    const Fill &fill = state.fill;
    if (fill.style == WMF_FILL_NONE || shape.empty())
        return;
    const bool stroked = outlined && state.outlineVisible && state.outline.style != WMF_LINE_NONE;
    if (offPage(shape, stroked ? &state.outline : nullptr))
        return;
    const Blend fillBlend = rasterMixOf(fill.rasterOp).blend;
    std::string fillPaint;
    if (fill.style == WMF_FILL_HOLLOW) {
        fillPaint.clear();
    } else if (isHatch(fill.style)) {
        if (fill.backOpaque)
            emit(shape, " fill=\"" + hexColor(mixedColor(fill.back, fill.rasterOp)) + "\"" +
                            " stroke=\"none\"" + blendAttribute(fillBlend));
        fillPaint = " fill=\"url(#" + hatchPattern() + ")\"";
    } else if (const std::string brush = fill.style == WMF_FILL_PATTERN ? brushPattern() : "";
               !brush.empty()) {
        fillPaint = " fill=\"url(#" + brush + ")\"";
    } else {
        // Solid, a pattern that never came, and styles without a meaning here.
        fillPaint = " fill=\"" + hexColor(mixedColor(fill.color, fill.rasterOp)) + "\"";
    }
    const Blend strokeBlend = rasterMixOf(state.outline.rasterOp).blend;
    const bool together = stroked && fillBlend == Blend::Normal && strokeBlend == Blend::Normal;
    if (!fillPaint.empty())
        emit(shape, fillPaint + (together ? strokeAttributes(state.outline) : "") +
                        blendAttribute(fillBlend));
    if (stroked && (!together || fillPaint.empty()))
        emit(shape,
             " fill=\"none\"" + strokeAttributes(state.outline) + blendAttribute(strokeBlend));
}

void SvgWriter::State::strokeWithPen(const Shape &shape)
{
    if (state.pen.style == WMF_LINE_NONE || shape.empty() || offPage(shape, &state.pen))
        return;
    emit(shape, " fill=\"none\"" + strokeAttributes(state.pen) +
                    blendAttribute(rasterMixOf(state.pen.rasterOp).blend));
}

// Regions have no outline; an inverting region is white in difference.
void SvgWriter::State::region(const GoRegion &region)
{
    const Shape shape = pathShape([&](PathSink &path) { addRegion(path, region); });
    if (region.regionOp != WMF_REGION_INVERT) {
        paint(shape, false);
        return;
    }
    if (!shape.empty() && !offPage(shape, nullptr))
        emit(shape, " fill=\"#ffffff\"" + blendAttribute(Blend::Difference));
}

// Enlarged bitmaps keep sharp pixels; reduced ones are smoothed.
void SvgWriter::State::image(ImageFields &image)
{
    const PlacedImage placed = placeImage(image, patterns.bytesLeft());
    if (!placed.surface)
        return;
    const double left = placed.left, top = placed.top, width = placed.width, height = placed.height;
    const bool enlarged = width / page.outputPixel >= placed.pixelsWide;
    cairo_surface_t *surface = placed.surface;
    if (enlarged)
        surface = sharpened(surface, width / page.outputPixel / placed.pixelsWide,
                            height / page.outputPixel / placed.pixelsHigh);
    out += "<image x=\"" + number(x(left)) + "\" y=\"" + number(y(top)) + "\" width=\"" +
           number(width) + "\" height=\"" + number(height) + "\" preserveAspectRatio=\"none\"" +
           (enlarged ? " image-rendering=\"optimizeSpeed\"" : "") + clipAttribute(clip) +
           " xlink:href=\"data:image/png;base64,";
    appendPng(surface);
    out += "\"/>\n";
    flushIfFull();
}

// A run is laid out with Pango as the Cairo path lays it out, so that the element says where
// each character goes: a viewer with other fonts still puts them in their places. The run's
// frame (turned by the escapement, scaled across by the font's width) becomes a transform.
void SvgWriter::State::text(const GoText &text)
{
    const Box *recordClip = textClip.clipOf(text, state.font.angle);
    if (recordClip && textClip.startsRecord()) {
        textClipId = newId('t');
        out += "<clipPath id=\"" + textClipId + "\"" + clipAttribute(clip) + "><rect" +
               boxShape(*recordClip).geometry + "/></clipPath>\n";
    }
    if (!text.text)
        return;
    const TextFont &font = state.font;
    const std::string utf8 = textToUtf8(text.text, text.textCharset, font.desc.charset,
                                        font.desc.faceName);
    if (utf8.empty())
        return;
    PangoLayout *layout = pango_layout_new(textContext.get());
    const RunLayout run = layOutRun(layout, font, utf8, true);
    g_object_unref(layout);

    const double angle = font.angle / 10.0;
    const bool framed = angle != 0 || run.across != 1;
    // Where the characters go, in the run's frame or, without one, in the view box.
    const double originX = framed ? 0 : x(text.x1), originY = framed ? 0 : y(text.y1);
    std::string xs;
    if (run.characterX.size() == characterCount(run.text))
        for (size_t i = 0; i < run.characterX.size(); ++i)
            xs += (i ? " " : "") + number(originX + run.characterX[i]);
    else
        xs = number(originX + run.left);
    const std::string &clipId = recordClip ? textClipId : clip;
    // A clip applies in the user space of the element it is on: a framed run takes it from a
    // group around it, in the view box.
    if (!clipId.empty())
        out += "<g" + clipAttribute(clipId) + ">";
    out += "<text xml:space=\"preserve\" x=\"" + xs + "\" y=\"" + number(originY + run.baseline) +
           "\" font-family=\"" + familyAttribute(font.desc) + "\" font-size=\"" +
           number(run.height) + "\"";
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
        out += " transform=\"translate(" + number(x(text.x1)) + " " + number(y(text.y1)) + ")";
        if (angle != 0)
            out += " rotate(" + number(-angle) + ")";
        if (run.across != 1)
            out += " scale(" + number(run.across) + " 1)";
        out += "\"";
    }
    out += ">" + xmlEscaped(run.text) + "</text>";
    if (!clipId.empty())
        out += "</g>";
    out += "\n";
    flushIfFull();
}

SvgWriter::SvgWriter(const SvgPage &page, const Background &background, cairo_write_func_t write,
                     void *closure)
    : state_(new State)
{
    State &s = *state_;
    s.page = page;
    s.write = write;
    s.closure = closure;
    const std::string wide = std::to_string(page.unitsWide), high = std::to_string(page.unitsHigh);
    s.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" "
             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
             millimetres(page.widthMm) + "\" height=\"" + millimetres(page.heightMm) +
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

void SvgWriter::limitBitmaps(uint64_t bytes)
{
    state_->patterns.limit(bytes);
}

void SvgWriter::strokeAtLeastAPixel(bool on)
{
    state_->pixelFloor = on;
}

void SvgWriter::draw(GraphicObject *object)
{
    drawObject(object, state_->state, state_->textClip, *state_);
    state_->flushIfFull();
}

cairo_status_t SvgWriter::finish()
{
    State &s = *state_;
    s.out += "</svg>\n";
    s.flush();
    return s.failed ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

} // namespace wmfcli
