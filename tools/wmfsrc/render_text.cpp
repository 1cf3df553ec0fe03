// Text runs drawn with Pango on Cairo: face resolution through fontconfig, then size, weight,
// slant, underline, strike-out, angle and alignment on the run's point.
#include "render_text.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace wmfcli {

namespace {

struct FaceAlias {
    const char *face;
    const char *families;
};

// Faces common in metafiles, and the installed fonts that take their place: fonts with the same
// metrics (Liberation for the core faces, Carlito and Caladea for Calibri and Cambria), fonts
// with the right characters for the symbol fonts, whose text arrives already mapped to Unicode.
constexpr FaceAlias kAliases[] = {
    {"Times", "Liberation Serif"},
    {"Times New Roman", "Liberation Serif"},
    {"Times Roman", "Liberation Serif"},
    {"Tms Rmn", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Helv", "Liberation Sans"},
    {"Swiss", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow,Liberation Sans"},
    {"Courier", "Liberation Mono"},
    {"Courier New", "Liberation Mono"},
    {"Calibri", "Carlito,Liberation Sans"},
    {"Cambria", "Caladea,Liberation Serif"},
    {"Verdana", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Symbol", "Liberation Serif,OpenSymbol,DejaVu Serif"},
    {"Wingdings", "Symbola,OpenSymbol,DejaVu Sans"},
};

// Whether fontconfig has a font of exactly this family, not a substitute for it. Asked once
// per face.
bool installed(const std::string &family)
{
    static std::mutex lock;
    static std::map<std::string, bool> known;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = known.find(family);
    if (found != known.end())
        return found->second;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
    const bool any = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    known.emplace(family, any);
    return any;
}

const char *genericFamily(const FontDesc &desc)
{
    if (desc.pitch == 1)
        return "monospace";
    switch (desc.family) {
    case 1: return "serif";
    case 3: return "monospace";
    case 4: return "cursive";
    case 5: return "fantasy";
    default: return "sans-serif";
    }
}

// Pango reads a run's layout from its top-left corner; these move that corner so that the
// alignment point of the run lands on the origin.
double alignX(uint32_t hAlign, const PangoRectangle &logical)
{
    switch (hAlign) {
    case WMF_HALIGN_RIGHT: return -double(logical.width) / PANGO_SCALE;
    case WMF_HALIGN_CENTER: return -double(logical.width) / 2 / PANGO_SCALE;
    default: return 0;
    }
}

double alignY(uint32_t vAlign, PangoLayout *layout, const PangoRectangle &logical)
{
    switch (vAlign) {
    case WMF_VALIGN_BASELINE: return -double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    case WMF_VALIGN_BOTTOM: return -double(logical.height) / PANGO_SCALE;
    default: return 0;
    }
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
        cairo_rectangle(cr, left, baseline + height * kUnderlineDrop - thickness / 2,
                        right - left, thickness);
    if (desc.strikeOut)
        cairo_rectangle(cr, left, baseline - height * kStrikeOutRise - thickness / 2,
                        right - left, thickness);
    cairo_fill(cr);
}

} // namespace

std::string fontFamilies(const FontDesc &desc)
{
    std::string face(desc.faceName, strnlen(desc.faceName, sizeof desc.faceName));
    for (char &c : face)
        if (c == ',')
            c = ' ';
    // A face that is not installed would be taken by fontconfig's own substitute for it (a
    // Helvetica by another clone), ahead of the stand-ins listed here.
    std::string families = face;
    for (const FaceAlias &alias : kAliases)
        if (strcasecmp(face.c_str(), alias.face) == 0) {
            families = installed(face) ? face + "," + alias.families : alias.families;
            break;
        }
    return families + (families.empty() ? "" : ",") + genericFamily(desc);
}

void drawTextRun(cairo_t *cr, const TextFont &font, double x, double y, const std::string &utf8,
                 double outputPixel)
{
    if (utf8.empty())
        return;
    // A character height of 0 asks for the default size; Pango's sizes end somewhat below two
    // million device units.
    constexpr int32_t kDefaultHeight = 12, kMaxHeight = 1000000;
    const int32_t height = font.height > 0 ? std::min(font.height, kMaxHeight) : kDefaultHeight;

    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, -1);  // glyphs are drawn y down; the angle turns counter-clockwise as seen
    cairo_rotate(cr, -font.angle * M_PI / 1800);

    PangoLayout *layout = pango_cairo_create_layout(cr);
    PangoContext *context = pango_layout_get_context(layout);
    // Unhinted outlines and metrics, unrounded positions: the same run looks the same and takes
    // the same room at every scale and in every format.
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_layout_context_changed(layout);

    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, fontFamilies(font.desc).c_str());
    pango_font_description_set_absolute_size(description, double(height) * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.desc.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    // A font given a width condenses or expands the face: the run, laid out at the face's own
    // width, is drawn scaled across by that width over the face's average character width.
    double across = 1;
    if (font.width > 0) {
        PangoFontMetrics *metrics = pango_context_get_metrics(context, description, nullptr);
        const double natural =
            double(pango_font_metrics_get_approximate_char_width(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        if (natural > 0)
            across = std::min(double(font.width), double(kMaxHeight)) / natural;
    }
    pango_font_description_free(description);

    // One run is one line: control characters would break it or show as boxes.
    std::string text = utf8;
    for (char &c : text)
        if (uint8_t(c) < 0x20)
            c = ' ';
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    cairo_scale(cr, across, 1);
    const double left = alignX(font.hAlign, logical), top = alignY(font.vAlign, layout, logical);
    cairo_move_to(cr, left, top);
    cairo_set_source_rgb(cr, font.color.red / 255.0, font.color.green / 255.0,
                         font.color.blue / 255.0);
    pango_cairo_show_layout(cr, layout);
    const double baseline = top + double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    drawDecorations(cr, font.desc, height, left, left + double(logical.width) / PANGO_SCALE,
                    baseline, outputPixel);
    g_object_unref(layout);
    cairo_restore(cr);
}

} // namespace wmfcli
