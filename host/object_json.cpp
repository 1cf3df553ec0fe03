// The graphic objects as JSON Lines. Colours are "#rrggbb"; text is the run's bytes as stored,
// bytes above 0x7F written as \u00XX so that nothing is lost; image rows are summed up by a
// 64-bit FNV-1a digest over every byte of every delivered row.
#include "host/object_json.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/services.h"

namespace wmfhost {

namespace {

// Pairs a type code with the spelling of its name, for the lookup in typeName.
struct TypeNameRow {
    int32_t type;
    const char *name;
};

// The # turns the type argument into its own spelling, so a type added to WMF_OBJECT_TYPES gets
// its name here with no second list to keep. The value and layout arguments are ignored.
#define WMFHOST_TYPE_NAME(type, value, layout) {type, #type},
constexpr TypeNameRow kTypeNames[] = {WMF_OBJECT_TYPES(WMFHOST_TYPE_NAME)};
#undef WMFHOST_TYPE_NAME

// A JSON object written field by field.
class Json {
public:
    // Starts a field, with a comma before each but the first. The name goes out unescaped, so it
    // must hold no quote, backslash or control character, and exactly one value must follow before
    // the next key.
    Json &key(const char *name)
    {
        out_ += first_ ? "" : ",";
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return *this;
    }
    // int64_t holds every int32_t and every uint32_t, so an unsigned size above 2^31 prints as
    // itself and not as a negative number.
    Json &number(const char *name, int64_t value)
    {
        key(name);
        out_ += std::to_string(value);
        return *this;
    }
    Json &string(const char *name, const std::string &value)
    {
        key(name);
        quoted(value);
        return *this;
    }
    Json &color(const char *name, const ColorSlot &c)
    {
        // Exactly "#rrggbb" and its NUL, for channels of 0 to 255: red 255, green 128, blue 0
        // gives "#ff8000".
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
        return string(name, text);
    }
    // The value goes in as it is, so it must already be complete JSON: a nested object, an array
    // or null. Plain text belongs in string(), which quotes and escapes it.
    Json &raw(const char *name, const std::string &json)
    {
        key(name);
        out_ += json;
        return *this;
    }
    // The braces are added only here, so out_ stays a bare list of fields and an object with no
    // fields comes out as "{}".
    std::string done() const { return "{" + out_ + "}"; }

    // Bytes as a JSON string: printable ASCII as it is, everything else escaped.
    void quoted(const std::string &bytes)
    {
        out_ += '"';
        // The bytes must be unsigned: as a signed char, 0xE9 would be negative, pass the test for
        // c < 0x20 and print as ffffffe9.
        for (unsigned char c : bytes) {
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += char(c);
            } else if (c < 0x20 || c > 0x7E) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out_ += escape;
            } else {
                out_ += char(c);
            }
        }
        out_ += '"';
    }

private:
    std::string out_;
    // True until the first key is written; key() uses it to leave out the leading comma.
    bool first_ = true;
};

// Two lowercase digits a byte, high half first: 0x3A gives "3a". No bytes give an empty string.
std::string hex(const uint8_t *bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// A null list gives null and an empty one gives [], so the two stay apart in the output. Points
// (1,2) and (3,4) give [[1,2],[3,4]].
std::string pointsJson(const PointList *list)
{
    if (!list)
        return "null";
    std::string out = "[";
    for (int32_t i = 0; i < list->count; ++i) {
        out += i ? ",[" : "[";
        out += std::to_string(list->point[i].x) + "," + std::to_string(list->point[i].y) + "]";
    }
    return out + "]";
}

std::string colorTableJson(const ColorTable *table)
{
    if (!table)
        return "null";
    std::string out = "[";
    for (int32_t i = 0; i < colorCount(table); ++i) {
        // Two quotes, the seven characters of the colour and the NUL fill the ten bytes exactly.
        char text[10];
        std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", table->entry[i].red,
                      table->entry[i].green, table->entry[i].blue);
        out += i ? "," : "";
        out += text;
    }
    return out + "]";
}

// Rows read from one image at the most: a damaged header can claim billions of rows, or rows
// of gigabytes, that the file never held.
constexpr uint64_t kMaxRowBytes = uint64_t(64) << 20;
// This limit is on all rows of one image together, the one above on a single row. The row limit
// also bounds the buffer that imageFields allocates before it reads anything.
constexpr uint64_t kMaxImageBytes = uint64_t(256) << 20;

// Where the hex of an image's rows goes: into the line, or into a scratch file from which the
// line's writer copies them into place, between the brackets that end the line.
struct RowsOut {
    std::FILE *spill = nullptr;
    bool spilled = false; // the line's rows are in the spill
};

// The image fields, its rows pulled through the row reader one at a time.
void imageFields(Json &j, ImageFields &image, const JsonOptions &options, bool corners,
                 RowsOut &out)
{
    if (corners) {
        j.number("corner1X", image.corner1X).number("corner1Y", image.corner1Y);
        j.number("corner2X", image.corner2X).number("corner2Y", image.corner2Y);
        j.number("corner3X", image.corner3X).number("corner3Y", image.corner3Y);
    }
    j.number("width", image.width).number("height", image.height);
    j.number("bitsPerPixel", image.bitsPerPixel).number("rowBytes", image.rowBytes);
    j.number("topDown", image.topDown).number("colorModel", image.colorModel);
    j.raw("colorTable", colorTableJson(image.colorTable));
    uint64_t digest = 0xcbf29ce484222325ull;
    uint64_t delivered = 0;
    std::string rows = "[";
    bool cut = false;
    if (image.readRow && image.rowBytes <= kMaxRowBytes) {
        std::vector<uint8_t> row(size_t(image.rowBytes) + 1);
        while (delivered < image.height && image.readRow(&image, row.data()) >= 0) {
            if ((delivered + 1) * (uint64_t(image.rowBytes) + 1) > kMaxImageBytes) {
                cut = true;
                break;
            }
            for (uint32_t i = 0; i < image.rowBytes; ++i) {
                digest ^= row[i];
                digest *= 0x100000001b3ull;
            }
            if (options.rows) {
                const std::string text = (delivered ? ",\"" : "\"") +
                                         hex(row.data(), image.rowBytes) + "\"";
                if (out.spill)
                    std::fwrite(text.data(), 1, text.size(), out.spill);
                else
                    rows += text;
            }
            ++delivered;
        }
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    j.number("rowsDelivered", int64_t(delivered)).string("rowsDigest", text);
    if (cut || (image.readRow && image.rowBytes > kMaxRowBytes))
        j.number("rowsCut", 1);
    if (options.rows)
        j.raw("rows", rows + "]");
    out.spilled = options.rows && out.spill;
}

std::string fontDescJson(const FontDesc *d)
{
    if (!d)
        return "null";
    Json j;
    // The name may fill its array with no NUL at the end, so the length is bounded by the array;
    // lfFaceName below is read in the same way.
    j.string("faceName", std::string(d->faceName, strnlen(d->faceName, sizeof d->faceName)));
    j.number("bold", d->bold).number("italic", d->italic).number("underline", d->underline);
    j.number("strikeOut", d->strikeOut).number("family", d->family).number("pitch", d->pitch);
    j.number("charset", d->charset).number("hasLogFont", d->hasLogFont);
    const LogFont &lf = d->logFont;
    // A nested object needs its own Json, as each keeps its own comma state. The logFont fields
    // are written whatever hasLogFont says.
    Json l;
    l.number("lfHeight", lf.lfHeight).number("lfWidth", lf.lfWidth);
    l.number("lfEscapement", lf.lfEscapement).number("lfOrientation", lf.lfOrientation);
    l.number("lfWeight", lf.lfWeight).number("lfItalic", lf.lfItalic);
    l.number("lfUnderline", lf.lfUnderline).number("lfStrikeOut", lf.lfStrikeOut);
    l.number("lfCharSet", lf.lfCharSet).number("lfOutPrecision", lf.lfOutPrecision);
    l.number("lfClipPrecision", lf.lfClipPrecision).number("lfQuality", lf.lfQuality);
    l.number("lfPitchAndFamily", lf.lfPitchAndFamily);
    l.string("lfFaceName",
             std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)));
    j.raw("logFont", l.done());
    return j.done();
}

// The shape of a clip, as bare coordinates without a "type" field; null when the clip has none.
std::string rectJson(const GoRect *r)
{
    if (!r)
        return "null";
    Json j;
    j.number("x1", r->x1).number("y1", r->y1).number("x2", r->x2).number("y2", r->y2);
    return j.done();
}

// Views an object as the layout of its type. Nothing is checked here, so the caller must first
// have matched objectType, as the cases of objectJson do.
template <class T> const T &as(const GraphicObject *o)
{
    return *reinterpret_cast<const T *>(o);
}
// For images and patterns, whose row reader takes a non-const ImageFields and may advance its own
// state.
template <class T> T &asMutable(GraphicObject *o)
{
    return *reinterpret_cast<T *>(o);
}

} // namespace

// The result points to a string literal, so it stays valid and must not be freed.
const char *typeName(int32_t type)
{
    for (const TypeNameRow &row : kTypeNames)
        if (row.type == type)
            return row.name;
    return nullptr;
}

namespace {

std::string objectText(GraphicObject *object, const JsonOptions &options, RowsOut &rows)
{
    const int32_t type = objectType(object);
    Json j;
    const char *name = typeName(type);
    j.string("type", name ? name : "unknown");
    switch (type) {
    case GO_POLYLINE:
        j.raw("points", pointsJson(as<GoPolyline>(object).points));
        break;
    case GO_POLYGON:
        j.raw("points", pointsJson(as<GoPolygon>(object).points));
        break;
    case GO_RECT: {
        const GoRect &r = as<GoRect>(object);
        j.number("x1", r.x1).number("y1", r.y1).number("x2", r.x2).number("y2", r.y2);
        break;
    }
    case GO_ROUNDRECT: {
        const GoRoundRect &r = as<GoRoundRect>(object);
        j.number("x1", r.x1).number("y1", r.y1).number("x2", r.x2).number("y2", r.y2);
        j.number("cornerWidth", r.cornerWidth).number("cornerHeight", r.cornerHeight);
        break;
    }
    case GO_CIRCLE: {
        const GoCircle &c = as<GoCircle>(object);
        j.number("cx", c.cx).number("cy", c.cy).number("radius", c.radius);
        break;
    }
    case GO_ELLIPSE: {
        const GoEllipse &e = as<GoEllipse>(object);
        j.number("cx", e.cx).number("cy", e.cy).number("xAxisX", e.xAxisX);
        j.number("xAxisY", e.xAxisY).number("yAxisX", e.yAxisX).number("yAxisY", e.yAxisY);
        break;
    }
    case GO_CIRCLE_ARC: {
        const GoCircleArc &a = as<GoCircleArc>(object);
        j.number("cx", a.cx).number("cy", a.cy).number("startX", a.startX);
        j.number("startY", a.startY).number("endX", a.endX).number("endY", a.endY);
        j.number("radius", a.radius);
        break;
    }
    case GO_ELLIPSE_ARC: {
        const GoEllipseArc &a = as<GoEllipseArc>(object);
        j.number("cx", a.cx).number("cy", a.cy).number("xAxisX", a.xAxisX);
        j.number("xAxisY", a.xAxisY).number("yAxisX", a.yAxisX).number("yAxisY", a.yAxisY);
        j.number("startX", a.startX).number("startY", a.startY).number("endX", a.endX);
        j.number("endY", a.endY);
        break;
    }
    case GO_CIRCLE_PIE: {
        const GoCirclePie &p = as<GoCirclePie>(object);
        j.number("closure", p.closure).number("cx", p.cx).number("cy", p.cy);
        j.number("startX", p.startX).number("startY", p.startY).number("endX", p.endX);
        j.number("endY", p.endY).number("radius", p.radius);
        break;
    }
    case GO_ELLIPSE_PIE: {
        const GoEllipsePie &p = as<GoEllipsePie>(object);
        j.number("closure", p.closure).number("cx", p.cx).number("cy", p.cy);
        j.number("xAxisX", p.xAxisX).number("xAxisY", p.xAxisY).number("yAxisX", p.yAxisX);
        j.number("yAxisY", p.yAxisY).number("startX", p.startX).number("startY", p.startY);
        j.number("endX", p.endX).number("endY", p.endY);
        break;
    }
    case GO_REGION: {
        const GoRegion &r = as<GoRegion>(object);
        j.number("boundLeft", r.boundLeft).number("boundTop", r.boundTop);
        j.number("boundRight", r.boundRight).number("boundBottom", r.boundBottom);
        j.number("regionOp", r.regionOp).string("regionHeader", hex(r.regionHeader, 14));
        std::string scans = "[";
        for (int32_t i = 0; r.scans && i < scanCount(r.scans); ++i) {
            const ScanEntry &e = r.scans->entry[i];
            Json s;
            s.number("top", e.top).number("bottom", e.bottom);
            std::string spans = "[";
            for (const auto &[left, right] : scanSpans(&e))
                spans += (spans.size() > 1 ? ",[" : "[") + std::to_string(left) + "," +
                         std::to_string(right) + "]";
            s.raw("spans", spans + "]");
            scans += (i ? "," : "") + s.done();
        }
        j.raw("scans", scans + "]");
        break;
    }
    case GO_TEXT: {
        const GoText &t = as<GoText>(object);
        j.number("textKind", t.textKind).number("x1", t.x1).number("y1", t.y1);
        j.number("x2", t.x2).number("y2", t.y2);
        j.string("text", t.text ? t.text : "").number("textCharset", t.textCharset);
        break;
    }
    case GO_TEXT_CLIP: {
        const GoTextClip &c = as<GoTextClip>(object);
        j.number("clipKind", c.clipKind).number("clipBytes", c.clipBytes);
        std::string points = "null";
        if (c.clipPoints)
            points = "[[" + std::to_string(c.clipPoints[0].x) + "," +
                     std::to_string(c.clipPoints[0].y) + "],[" + std::to_string(c.clipPoints[1].x) +
                     "," + std::to_string(c.clipPoints[1].y) + "]]";
        j.raw("clipPoints", points);
        break;
    }
    case GO_IMAGE:
        imageFields(j, asMutable<GoImage>(object).image, options, true, rows);
        break;
    case GO_PATTERN: {
        GoPattern &p = asMutable<GoPattern>(object);
        j.number("patternKind", p.patternKind).number("patternIndex", p.patternIndex);
        imageFields(j, p.image, options, false, rows);
        break;
    }
    case GO_CLIP: {
        const GoClip &c = as<GoClip>(object);
        j.number("clipMode", c.clipMode).raw("clipShape", rectJson(c.clipShape));
        break;
    }
    case GO_PEN: {
        const GoPen &p = as<GoPen>(object);
        j.number("lineStyle", p.lineStyle).number("lineWidth", p.lineWidth);
        j.color("lineColor", p.lineColor).number("rasterOp", p.rasterOp);
        break;
    }
    case GO_FILL: {
        const GoFill &f = as<GoFill>(object);
        j.number("lineStyle", f.lineStyle).number("lineWidth", f.lineWidth);
        j.color("lineColor", f.lineColor).number("lineVisible", f.lineVisible);
        j.number("fillStyle", f.fillStyle).color("fillColor", f.fillColor);
        j.color("backColor", f.backColor).number("backOpaque", f.backOpaque);
        j.number("patternIndex", f.patternIndex).number("rasterOp", f.rasterOp);
        break;
    }
    case GO_FONT: {
        const GoFont &f = as<GoFont>(object);
        j.color("textColor", f.textColor).number("height", f.height).number("width", f.width);
        j.number("hAlign", f.hAlign).number("vAlign", f.vAlign).number("angle", f.angle);
        j.raw("fontDesc", fontDescJson(f.fontDesc));
        break;
    }
    default:
        break;
    }
    return j.done();
}

} // namespace

std::string objectJson(GraphicObject *object, const JsonOptions &options)
{
    RowsOut rows;
    return objectText(object, options, rows);
}

bool writeObjectJson(GraphicObject *object, const JsonOptions &options, std::FILE *out)
{
    const int32_t type = objectType(object);
    RowsOut rows;
    if (options.rows && (type == GO_IMAGE || type == GO_PATTERN)) {
        rows.spill = std::tmpfile();
        if (!rows.spill)
            return false;
    }
    std::string line = objectText(object, options, rows);
    bool written = true;
    if (rows.spilled) {
        // The rows are the line's last field: its text ends with their brackets and its own.
        const size_t end = line.size() - 2;
        written = std::fwrite(line.data(), 1, end, out) == end;
        char buffer[1 << 16];
        written = written && std::fflush(rows.spill) == 0 &&
                  std::fseek(rows.spill, 0, SEEK_SET) == 0;
        for (size_t n; written && (n = std::fread(buffer, 1, sizeof buffer, rows.spill)) > 0;)
            written = std::fwrite(buffer, 1, n, out) == n;
        written = written && !std::ferror(rows.spill);
        line.erase(0, end);
    }
    if (rows.spill)
        std::fclose(rows.spill);
    line += '\n';
    return written && std::fwrite(line.data(), 1, line.size(), out) == line.size();
}

} // namespace wmfhost
