// The renderer's drawing core: the host's state between objects (pen, fill, font, pattern
// table, clips) and every graphic object drawn with Cairo in device space.
#include "render.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charsets.h"
#include "host/services.h"
#include "render_bitmap.h"
#include "render_text.h"

namespace wmfcli {

namespace {

// The line of a GO_PEN, or the outline of a GO_FILL.
struct Line {
    uint32_t style = WMF_LINE_SOLID;
    int32_t width = 1;
    ColorSlot color{};
    uint32_t rasterOp = 0;
};

struct Fill {
    uint32_t style = WMF_FILL_SOLID;
    ColorSlot color{255, 255, 255, 0};
    ColorSlot back{255, 255, 255, 0};
    bool backOpaque = true;
    int32_t patternIndex = -1;
    uint32_t rasterOp = 0;
};

// A rectangle in device space with its sides sorted.
struct Box {
    double left, bottom, right, top;
};

Box boxOf(double x1, double y1, double x2, double y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void addBox(cairo_t *cr, const Box &box)
{
    cairo_rectangle(cr, box.left, box.bottom, box.right - box.left, box.top - box.bottom);
}

// Raster operations in the host's coding, as far as Cairo can express them:
//   0 copy                                  OVER
//   1 the inverse of the colour             OVER with the colour inverted
//   2 merge (or)                            LIGHTEN, the larger of each channel
//   4 mask (and)                            DARKEN, the smaller of each channel
//   6 exclusive or, and invert              DIFFERENCE: white inverts, black leaves alone
//   7 exclusive nor                         DIFFERENCE with the colour inverted
//   3, 5 (merge or mask with an inverse)    OVER, for want of an operator
// Pattern fills are drawn with the operator alone; their colours are not inverted.
cairo_operator_t operatorOf(uint32_t rasterOp)
{
    switch (rasterOp) {
    case 2: return CAIRO_OPERATOR_LIGHTEN;
    case 4: return CAIRO_OPERATOR_DARKEN;
    case 6:
    case 7: return CAIRO_OPERATOR_DIFFERENCE;
    default: return CAIRO_OPERATOR_OVER;
    }
}

void setColor(cairo_t *cr, const ColorSlot &color, uint32_t rasterOp)
{
    cairo_set_operator(cr, operatorOf(rasterOp));
    double red = color.red / 255.0, green = color.green / 255.0, blue = color.blue / 255.0;
    if (rasterOp == 1 || rasterOp == 7) {
        red = 1 - red;
        green = 1 - green;
        blue = 1 - blue;
    }
    cairo_set_source_rgb(cr, red, green, blue);
}

// Dash patterns in units of the line width: the pixel patterns of thin pens, and shorter ones for
// wide pens, whose dashes grow with the width.
std::vector<double> dashesOf(uint32_t style, bool wide)
{
    switch (style) {
    case WMF_LINE_DASH: return wide ? std::vector<double>{3, 1} : std::vector<double>{18, 6};
    case WMF_LINE_DOT: return wide ? std::vector<double>{1, 1} : std::vector<double>{3, 3};
    case WMF_LINE_DASH_DOT:
        return wide ? std::vector<double>{3, 1, 1, 1} : std::vector<double>{9, 6, 3, 6};
    case WMF_LINE_DASH_DOT_DOT:
        return wide ? std::vector<double>{3, 1, 1, 1, 1, 1}
                    : std::vector<double>{9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// An ellipse as the image of the unit circle: its centre and the ends of its two semi-axes
// relative to the centre.
struct Ellipse {
    double cx, cy;
    double ax, ay;  // the x semi-axis
    double bx, by;  // the y semi-axis
};

Ellipse circleOf(double cx, double cy, double radius) { return {cx, cy, radius, 0, 0, radius}; }

Ellipse ellipseOf(double cx, double cy, double xAxisX, double xAxisY, double yAxisX,
                  double yAxisY)
{
    return {cx, cy, xAxisX - cx, xAxisY - cy, yAxisX - cx, yAxisY - cy};
}

// Adds the arc of the ellipse from the ray through the start point to the ray through the end
// point. Arcs run counter-clockwise as the picture is seen; device space has y up, so that is
// counter-clockwise here too: the angle grows. When both rays are the same the arc is the whole
// ellipse. A degenerate ellipse adds nothing.
void addArc(cairo_t *cr, const Ellipse &e, double startX, double startY, double endX, double endY)
{
    const double det = e.ax * e.by - e.bx * e.ay;
    if (det == 0)
        return;
    // The angles of the rays in the unit circle's space.
    auto angleOf = [&](double x, double y) {
        const double dx = x - e.cx, dy = y - e.cy;
        return atan2((e.ax * dy - e.ay * dx) / det, (e.by * dx - e.bx * dy) / det);
    };
    const double start = angleOf(startX, startY);
    double end = angleOf(endX, endY);
    cairo_save(cr);
    cairo_matrix_t toEllipse;
    cairo_matrix_init(&toEllipse, e.ax, e.ay, e.bx, e.by, e.cx, e.cy);
    cairo_transform(cr, &toEllipse);
    // An ellipse that mirrors turns counter-clockwise device arcs into clockwise unit ones.
    if (det > 0) {
        if (end <= start)
            end += 2 * M_PI;
        cairo_arc(cr, 0, 0, 1, start, end);
    } else {
        if (end >= start)
            end -= 2 * M_PI;
        cairo_arc_negative(cr, 0, 0, 1, start, end);
    }
    cairo_restore(cr);
}

void addEllipse(cairo_t *cr, const Ellipse &e)
{
    cairo_new_sub_path(cr);
    addArc(cr, e, e.cx + e.ax, e.cy + e.ay, e.cx + e.ax, e.cy + e.ay);
    cairo_close_path(cr);
}

// A pie joins the arc's ends through the centre, a chord joins them directly.
void addPie(cairo_t *cr, const Ellipse &e, bool chord, double startX, double startY, double endX,
            double endY)
{
    if (chord)
        cairo_new_sub_path(cr);
    else
        cairo_move_to(cr, e.cx, e.cy);
    addArc(cr, e, startX, startY, endX, endY);
    cairo_close_path(cr);
}

// Corner ellipses with the given radii, no larger than half the rectangle.
void addRoundRect(cairo_t *cr, const Box &box, double rx, double ry)
{
    rx = std::min(fabs(rx), (box.right - box.left) / 2);
    ry = std::min(fabs(ry), (box.top - box.bottom) / 2);
    if (rx <= 0 || ry <= 0) {
        addBox(cr, box);
        return;
    }
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(box.right - rx, box.bottom + ry, -M_PI / 2);
    corner(box.right - rx, box.top - ry, 0);
    corner(box.left + rx, box.top - ry, M_PI / 2);
    corner(box.left + rx, box.bottom + ry, M_PI);
    cairo_close_path(cr);
}

void addPoints(cairo_t *cr, const PointList *points, bool closed)
{
    if (!points || points->count <= 0)
        return;
    cairo_move_to(cr, points->point[0].x, points->point[0].y);
    for (int32_t i = 1; i < points->count; ++i)
        cairo_line_to(cr, points->point[i].x, points->point[i].y);
    if (closed)
        cairo_close_path(cr);
}

// The hatch lines of the styles, 8 output pixels apart like the 8 x 8 pixel hatches of a
// display; horizontal lines run across, "down" diagonals fall to the right as the picture is
// seen (the forward diagonal) and "up" diagonals rise to the right (the backward one).
struct HatchLines {
    bool horizontal, vertical, down, up;
};

HatchLines hatchLinesOf(uint32_t style)
{
    switch (style) {
    case WMF_FILL_HORIZONTAL: return {true, false, false, false};
    case WMF_FILL_VERTICAL: return {false, true, false, false};
    case WMF_FILL_FDIAGONAL: return {false, false, true, false};
    case WMF_FILL_BDIAGONAL: return {false, false, false, true};
    case WMF_FILL_CROSS: return {true, true, false, false};
    default: return {false, false, true, true};
    }
}

bool isHatch(uint32_t style) { return style >= WMF_FILL_HORIZONTAL && style <= WMF_FILL_DIAGCROSS; }

} // namespace

struct Renderer::State {
    cairo_t *cr = nullptr;
    double pictureHeight = 0;
    double outputPixel = 1;  // context units
    bool pixelFloor = false; // no line thinner than outputPixel
    Line pen;
    Line outline;
    bool outlineVisible = true;
    Fill fill;
    cairo_pattern_t *patternPaint = nullptr;  // the source of a pattern fill, or null
    TextFont font;
    std::map<int32_t, Bitmap> patterns;       // by pattern number
    uint64_t patternBytes = 0;                // what the patterns hold
    uint64_t bitmapBudget = UINT64_MAX;       // for the patterns and the image being drawn
    std::optional<Box> textClip;              // for the runs of one text record
    std::optional<DevicePoint> clippedRun;    // the last run drawn in it

    ~State() { cairo_pattern_destroy(patternPaint); }

    void takePen(const GoPen &object);
    void takeFill(const GoFill &object);
    void takeFont(const GoFont &object);
    void takePattern(GoPattern &object);
    void updatePatternPaint();
    void setClip(const GoClip &object);

    void stroke(const Line &line);
    void fillCurrentPath(cairo_fill_rule_t rule);
    // One output pixel, measured along x, in the current user space.
    double outputPixelInUser() const
    {
        double x = outputPixel, y = 0;
        cairo_device_to_user_distance(cr, &x, &y);
        return hypot(x, y);
    }
    uint64_t bitmapBytesLeft() const
    {
        return bitmapBudget > patternBytes ? bitmapBudget - patternBytes : 0;
    }
    void drawHatchLines();
    template <class AddPath> void paint(AddPath addPath, cairo_fill_rule_t rule, bool outlined);
    template <class AddPath> void strokeWithPen(AddPath addPath);
    void drawRegion(const GoRegion &region);
    void drawImage(ImageFields &image);
    bool continuesClippedRecord(const GoText &text) const;
    void drawText(const GoText &text);
};

void Renderer::State::takePen(const GoPen &object)
{
    pen = {object.lineStyle, object.lineWidth, object.lineColor, object.rasterOp};
}

void Renderer::State::takeFill(const GoFill &object)
{
    outline = {object.lineStyle, object.lineWidth, object.lineColor, object.rasterOp};
    outlineVisible = object.lineVisible != 0;
    fill = {object.fillStyle, object.fillColor, object.backColor, object.backOpaque != 0,
            object.patternIndex, object.rasterOp};
    updatePatternPaint();
}

void Renderer::State::takeFont(const GoFont &object)
{
    font.height = object.height;
    // The plug-in fills in a width for every font; only one the metafile asked for condenses
    // or expands the face.
    font.width = object.fontDesc && object.fontDesc->logFont.lfWidth != 0 ? object.width : 0;
    font.hAlign = object.hAlign;
    font.vAlign = object.vAlign;
    font.angle = object.angle;
    font.color = object.textColor;
    font.desc = object.fontDesc ? *object.fontDesc : FontDesc{};
    font.desc.faceName[sizeof font.desc.faceName - 1] = '\0';
}

void Renderer::State::takePattern(GoPattern &object)
{
    Bitmap &held = patterns[object.patternIndex];
    patternBytes -= heldBytes(held);
    held = Bitmap{};
    held = readBitmap(object.image, bitmapBytesLeft());
    patternBytes += heldBytes(held);
    if (fill.style == WMF_FILL_PATTERN && fill.patternIndex == object.patternIndex)
        updatePatternPaint();
}

// One-bit patterns take the fill's colours for their two indices, others their own pixels. The
// pattern is anchored at the picture's top-left corner, one pixel to a device unit.
void Renderer::State::updatePatternPaint()
{
    cairo_pattern_destroy(patternPaint);
    patternPaint = nullptr;
    if (fill.style != WMF_FILL_PATTERN)
        return;
    const auto found = patterns.find(fill.patternIndex);
    if (found == patterns.end())
        return;
    const ColorEntry twoColors[2] = {{fill.color.red, fill.color.green, fill.color.blue},
                                     {fill.back.red, fill.back.green, fill.back.blue}};
    cairo_surface_t *surface = bitmapSurface(found->second, twoColors);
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
    addBox(cr, boxOf(shape.x1, shape.y1, shape.x2, shape.y2));
    cairo_clip(cr);
}

// Strokes the current path and clears it. A width of 0 is the thinnest line the output shows;
// with the pixel floor every line is at least that wide, and one raised to it is dashed as a
// thin pen is.
void Renderer::State::stroke(const Line &line)
{
    if (line.style == WMF_LINE_NONE) {
        cairo_new_path(cr);
        return;
    }
    cairo_save(cr);
    const double pixel = outputPixelInUser();
    const bool raised = line.width <= 0 || (pixelFloor && line.width < pixel);
    const double width = raised ? pixel : line.width;
    cairo_set_line_width(cr, width);
    std::vector<double> dashes = dashesOf(line.style, line.width > 1 && !raised);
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
    if (isHatch(fill.style)) {
        cairo_clip(cr);
        if (fill.backOpaque) {
            setColor(cr, fill.back, fill.rasterOp);
            cairo_paint(cr);
        }
        drawHatchLines();
    } else if (fill.style == WMF_FILL_PATTERN && patternPaint) {
        cairo_set_operator(cr, operatorOf(fill.rasterOp));
        cairo_set_source(cr, patternPaint);
        cairo_fill(cr);
    } else {
        // Solid, a pattern that never came, and styles without a meaning here.
        setColor(cr, fill.color, fill.rasterOp);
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
    const HatchLines lines = hatchLinesOf(fill.style);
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
    setColor(cr, fill.color, fill.rasterOp);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A closed figure: filled with the current fill, then outlined with its line. A fill that draws
// nothing (the raster operation "nothing") draws no outline either.
template <class AddPath>
void Renderer::State::paint(AddPath addPath, cairo_fill_rule_t rule, bool outlined)
{
    if (fill.style == WMF_FILL_NONE)
        return;
    if (fill.style != WMF_FILL_HOLLOW) {
        cairo_new_path(cr);
        addPath();
        fillCurrentPath(rule);
    }
    if (outlined && outlineVisible) {
        cairo_new_path(cr);
        addPath();
        stroke(outline);
    }
}

template <class AddPath> void Renderer::State::strokeWithPen(AddPath addPath)
{
    cairo_new_path(cr);
    addPath();
    stroke(pen);
}

// Each span of each scan is a rectangle; regions have no outline.
void Renderer::State::drawRegion(const GoRegion &region)
{
    auto addPath = [&] {
        const int32_t scans = region.scans ? wmfhost::scanCount(region.scans) : 0;
        for (int32_t i = 0; i < scans; ++i) {
            const ScanEntry &scan = region.scans->entry[i];
            for (const auto &[left, right] : wmfhost::scanSpans(&scan))
                addBox(cr, boxOf(left, scan.top, right, scan.bottom));
        }
    };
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

// The first row of a bitmap lies on the destination's top edge when it is top-down, on its
// bottom edge otherwise. Enlarged bitmaps keep sharp pixels; reduced ones are smoothed.
void Renderer::State::drawImage(ImageFields &image)
{
    const Bitmap bitmap = readBitmap(image, bitmapBytesLeft());
    const double left = image.corner3X, top = image.corner3Y;
    const double width = image.corner2X - left, height = top - image.corner1Y;
    if (width <= 0 || height <= 0)
        return;
    cairo_surface_t *surface = bitmapSurface(bitmap);
    if (!surface)
        return;
    cairo_save(cr);
    double outputWidth = width, unused = 0;
    cairo_user_to_device_distance(cr, &outputWidth, &unused);
    const bool enlarged = hypot(outputWidth, unused) >= bitmap.width;
    cairo_translate(cr, left, top);
    cairo_scale(cr, width / bitmap.width, -height / bitmap.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_t *source = cairo_get_source(cr);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(source, enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, bitmap.width, bitmap.height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// A clipped text record comes as GO_TEXT_CLIP, then its runs with nothing between them; the
// next record's objects follow, and a text record whose font and fill are unchanged begins
// with its first GO_TEXT, which nothing marks as another record's. So the clip ends at the next
// object that is not a GO_TEXT, and at a GO_TEXT that cannot be a later run of the record: the
// runs of one record are cut from one string and stand one after another on its line, so a run
// continues the record when it starts on the line of the run before it (along the font's
// angle, within the rounding of a device unit) and inside the clip. Text of the next record
// further along the same line inside the same box is taken as the record's; runs of the
// record that start beyond the box are drawn unclipped: both are rarer than clipped records
// followed by other text, which would otherwise vanish.
bool Renderer::State::continuesClippedRecord(const GoText &text) const
{
    if (!clippedRun)
        return true;
    const double angle = font.angle * M_PI / 1800;
    const double dx = double(text.x1) - clippedRun->x, dy = double(text.y1) - clippedRun->y;
    const bool onTheLine = fabs(dx * sin(angle) - dy * cos(angle)) <= 1.5;
    const bool inside = text.x1 >= textClip->left && text.x1 <= textClip->right &&
                        text.y1 >= textClip->bottom && text.y1 <= textClip->top;
    return onTheLine && inside;
}

void Renderer::State::drawText(const GoText &text)
{
    if (textClip && !continuesClippedRecord(text)) {
        textClip.reset();
        clippedRun.reset();
    }
    if (textClip)
        clippedRun = DevicePoint{text.x1, text.y1};
    if (!text.text)
        return;
    const std::string utf8 =
        textToUtf8(text.text, text.textCharset, font.desc.charset, font.desc.faceName);
    cairo_save(cr);
    if (textClip) {
        cairo_new_path(cr);
        addBox(cr, *textClip);
        cairo_clip(cr);
    }
    drawTextRun(cr, font, text.x1, text.y1, utf8, outputPixel);
    cairo_restore(cr);
}

Renderer::Renderer(cairo_t *cr, int32_t pixelHeight, double scaleX, double scaleY,
                   double outputPixel, const Background &background)
    : state_(new State)
{
    state_->cr = cr;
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

void Renderer::limitBitmaps(uint64_t bytes) { state_->bitmapBudget = bytes; }

void Renderer::strokeAtLeastAPixel(bool on) { state_->pixelFloor = on; }

void Renderer::draw(GraphicObject *object)
{
    State &s = *state_;
    cairo_t *cr = s.cr;
    const int32_t type = wmfhost::objectType(object);
    if (type != GO_TEXT) {
        s.textClip.reset();
        s.clippedRun.reset();
    }
    switch (type) {
    case GO_PEN:
        s.takePen(*reinterpret_cast<const GoPen *>(object));
        break;
    case GO_FILL:
        s.takeFill(*reinterpret_cast<const GoFill *>(object));
        break;
    case GO_FONT:
        s.takeFont(*reinterpret_cast<const GoFont *>(object));
        break;
    case GO_PATTERN:
        s.takePattern(*reinterpret_cast<GoPattern *>(object));
        break;
    case GO_CLIP:
        s.setClip(*reinterpret_cast<const GoClip *>(object));
        break;
    case GO_TEXT_CLIP: {
        const DevicePoint *points = reinterpret_cast<const GoTextClip *>(object)->clipPoints;
        if (points)
            s.textClip = boxOf(points[0].x, points[0].y, points[1].x, points[1].y);
        break;
    }
    case GO_POLYLINE: {
        const PointList *points = reinterpret_cast<const GoPolyline *>(object)->points;
        s.strokeWithPen([&] { addPoints(cr, points, false); });
        break;
    }
    case GO_POLYGON: {
        const PointList *points = reinterpret_cast<const GoPolygon *>(object)->points;
        // The metafile's default polygon fill mode, alternate, is the even-odd rule.
        s.paint([&] { addPoints(cr, points, true); }, CAIRO_FILL_RULE_EVEN_ODD, true);
        break;
    }
    case GO_RECT: {
        const GoRect &r = *reinterpret_cast<const GoRect *>(object);
        s.paint([&] { addBox(cr, boxOf(r.x1, r.y1, r.x2, r.y2)); }, CAIRO_FILL_RULE_WINDING, true);
        break;
    }
    case GO_ROUNDRECT: {
        const GoRoundRect &r = *reinterpret_cast<const GoRoundRect *>(object);
        const Box box = boxOf(r.x1, r.y1, r.x2, r.y2);
        // The corner sizes are the width and height of the whole corner ellipse.
        s.paint([&] { addRoundRect(cr, box, r.cornerWidth / 2.0, r.cornerHeight / 2.0); },
                CAIRO_FILL_RULE_WINDING, true);
        break;
    }
    case GO_CIRCLE: {
        const GoCircle &c = *reinterpret_cast<const GoCircle *>(object);
        s.paint([&] { addEllipse(cr, circleOf(c.cx, c.cy, c.radius)); }, CAIRO_FILL_RULE_WINDING,
                true);
        break;
    }
    case GO_ELLIPSE: {
        const GoEllipse &e = *reinterpret_cast<const GoEllipse *>(object);
        const Ellipse shape = ellipseOf(e.cx, e.cy, e.xAxisX, e.xAxisY, e.yAxisX, e.yAxisY);
        s.paint([&] { addEllipse(cr, shape); }, CAIRO_FILL_RULE_WINDING, true);
        break;
    }
    case GO_CIRCLE_ARC: {
        const GoCircleArc &a = *reinterpret_cast<const GoCircleArc *>(object);
        s.strokeWithPen([&] {
            cairo_new_sub_path(cr);
            addArc(cr, circleOf(a.cx, a.cy, a.radius), a.startX, a.startY, a.endX, a.endY);
        });
        break;
    }
    case GO_ELLIPSE_ARC: {
        const GoEllipseArc &a = *reinterpret_cast<const GoEllipseArc *>(object);
        const Ellipse shape = ellipseOf(a.cx, a.cy, a.xAxisX, a.xAxisY, a.yAxisX, a.yAxisY);
        s.strokeWithPen([&] {
            cairo_new_sub_path(cr);
            addArc(cr, shape, a.startX, a.startY, a.endX, a.endY);
        });
        break;
    }
    case GO_CIRCLE_PIE: {
        // A pie keeps its ends relative to the centre, a chord keeps them absolute.
        const GoCirclePie &p = *reinterpret_cast<const GoCirclePie *>(object);
        const bool chord = p.closure == WMF_CLOSURE_CHORD;
        const double dx = chord ? 0 : p.cx, dy = chord ? 0 : p.cy;
        s.paint([&] { addPie(cr, circleOf(p.cx, p.cy, p.radius), chord, p.startX + dx,
                             p.startY + dy, p.endX + dx, p.endY + dy); },
                CAIRO_FILL_RULE_WINDING, true);
        break;
    }
    case GO_ELLIPSE_PIE: {
        const GoEllipsePie &p = *reinterpret_cast<const GoEllipsePie *>(object);
        const Ellipse shape = ellipseOf(p.cx, p.cy, p.xAxisX, p.xAxisY, p.yAxisX, p.yAxisY);
        s.paint([&] { addPie(cr, shape, p.closure == WMF_CLOSURE_CHORD, p.startX, p.startY,
                             p.endX, p.endY); },
                CAIRO_FILL_RULE_WINDING, true);
        break;
    }
    case GO_REGION:
        s.drawRegion(*reinterpret_cast<const GoRegion *>(object));
        break;
    case GO_IMAGE:
        s.drawImage(reinterpret_cast<GoImage *>(object)->image);
        break;
    case GO_TEXT:
        s.drawText(*reinterpret_cast<const GoText *>(object));
        break;
    default:
        break;
    }
}

} // namespace wmfcli
