// Text runs laid out with Pango: face resolution through fontconfig, then size, weight, slant,
// width and alignment on the run's point.
#include "draw/text_layout.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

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
    case 1:
        return "serif";
    case 3:
        return "monospace";
    case 4:
        return "cursive";
    case 5:
        return "fantasy";
    default:
        return "sans-serif";
    }
}

// Pango reads a run's layout from its top-left corner; these move that corner so that the
// alignment point of the run lands on the origin.
double alignX(uint32_t hAlign, const PangoRectangle &logical)
{
    switch (hAlign) {
    case WMF_HALIGN_RIGHT:
        return -double(logical.width) / PANGO_SCALE;
    case WMF_HALIGN_CENTER:
        return -double(logical.width) / 2 / PANGO_SCALE;
    default:
        return 0;
    }
}

double alignY(uint32_t vAlign, PangoLayout *layout, const PangoRectangle &logical)
{
    switch (vAlign) {
    case WMF_VALIGN_BASELINE:
        return -double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    case WMF_VALIGN_BOTTOM:
        return -double(logical.height) / PANGO_SCALE;
    default:
        return 0;
    }
}

// A character height of 0 asks for the default size; Pango's sizes end somewhat below two
// million device units.
constexpr int32_t kDefaultHeight = 12, kMaxHeight = 1000000;

// Every run is laid out at this size in a context of its own units, and drawn scaled to its
// size, turned and scaled by the output: Pango matches a face against the installed fonts anew
// for each size and transformation it is asked for (about a millisecond each, in files whose
// runs come in tens of sizes). Unhinted, a run's metrics scale with its size exactly.
constexpr double kLayoutSize = 1024;

// Where each character of the layout's text begins, in the order of the text, in the run's
// units (unit of them to a layout unit) and offset by left; empty when they do not stand left
// to right in that order (right-to-left text), since a position per character then says nothing
// a viewer's own layout would not.
std::vector<double> characterLefts(PangoLayout *layout, double left, double unit)
{
    std::vector<double> lefts;
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle extents;
        pango_layout_iter_get_char_extents(iter, &extents);
        const double x = left + double(extents.x) / PANGO_SCALE * unit;
        if (extents.width < 0 || (!lefts.empty() && x < lefts.back())) {
            lefts.clear();
            break;
        }
        lefts.push_back(x);
    } while (pango_layout_iter_next_char(iter));
    pango_layout_iter_free(iter);
    return lefts;
}

} // namespace

std::vector<std::string> fontFamilyList(const FontDesc &desc, bool faceFirst)
{
    std::string face(desc.faceName, strnlen(desc.faceName, sizeof desc.faceName));
    for (char &c : face)
        if (c == ',')
            c = ' ';
    std::vector<std::string> families;
    const char *standIns = nullptr;
    for (const FaceAlias &alias : kAliases)
        if (strcasecmp(face.c_str(), alias.face) == 0)
            standIns = alias.families;
    // A face that is not installed would be taken by fontconfig's own substitute for it (a
    // Helvetica by another clone), ahead of the stand-ins listed here.
    if (!face.empty() && (faceFirst || !standIns || installed(face)))
        families.push_back(face);
    for (const char *from = standIns; from && *from;) {
        const char *comma = strchr(from, ',');
        const size_t length = comma ? size_t(comma - from) : strlen(from);
        families.emplace_back(from, length);
        from += length + (comma ? 1 : 0);
    }
    families.push_back(genericFamily(desc));
    return families;
}

std::string fontFamilies(const FontDesc &desc)
{
    std::string joined;
    for (const std::string &family : fontFamilyList(desc, false))
        joined += (joined.empty() ? "" : ",") + family;
    return joined;
}

TextContext::~TextContext()
{
    if (context_)
        g_object_unref(context_);
}

PangoContext *TextContext::get()
{
    if (context_)
        return context_;
    PangoContext *context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted outlines and metrics, unrounded positions: the same run looks the same and takes
    // the same room at every scale and in every format.
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    context_ = context;
    return context;
}

RunLayout layOutRun(PangoLayout *layout, const TextFont &font, const std::string &utf8)
{
    RunLayout run;
    run.height = font.height > 0 ? std::min(font.height, kMaxHeight) : kDefaultHeight;
    run.unit = double(run.height) / kLayoutSize;
    PangoContext *context = pango_layout_get_context(layout);

    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, fontFamilies(font.desc).c_str());
    pango_font_description_set_absolute_size(description, kLayoutSize * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.desc.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    // A font given a width condenses or expands the face: the run, laid out at the face's own
    // width, is drawn scaled across by that width over the face's average character width.
    if (font.width > 0) {
        PangoFontMetrics *metrics = pango_context_get_metrics(context, description, nullptr);
        const double natural = double(pango_font_metrics_get_approximate_char_width(metrics)) /
                               PANGO_SCALE * run.unit;
        pango_font_metrics_unref(metrics);
        if (natural > 0)
            run.across = std::min(double(font.width), double(kMaxHeight)) / natural;
    }
    pango_font_description_free(description);

    // One run is one line: control characters would break it or show as boxes.
    run.text = utf8;
    for (char &c : run.text)
        if (uint8_t(c) < 0x20)
            c = ' ';
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, run.text.c_str(), int(run.text.size()));

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    run.left = alignX(font.hAlign, logical) * run.unit;
    run.top = alignY(font.vAlign, layout, logical) * run.unit;
    run.baseline = run.top + double(pango_layout_get_baseline(layout)) / PANGO_SCALE * run.unit;
    run.width = double(logical.width) / PANGO_SCALE * run.unit;
    return run;
}

TextRun::TextRun(TextContext &context, const TextFont &font, double x, double y, std::string utf8,
                 size_t storedBytes)
    : context_(context), font_(font), x_(x), y_(y), utf8_(std::move(utf8)),
      storedBytes_(storedBytes)
{
}

TextRun::~TextRun()
{
    if (pango_)
        g_object_unref(pango_);
}

const RunLayout &TextRun::layout() const
{
    if (!layout_) {
        pango_ = pango_layout_new(context_.get());
        layout_ = layOutRun(pango_, font_, utf8_);
    }
    return *layout_;
}

PangoLayout *TextRun::pangoLayout() const
{
    layout();
    return pango_;
}

const std::vector<double> &TextRun::characterX() const
{
    if (!characterX_) {
        const RunLayout &run = layout();
        characterX_ = characterLefts(pango_, run.left, run.unit);
    }
    return *characterX_;
}

} // namespace wmfcli
