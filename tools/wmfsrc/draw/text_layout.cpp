// Text runs laid out with Pango: face resolution through fontconfig, then size, weight, slant,
// width and alignment on the run's point.
#include "draw/text_layout.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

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

// What fontconfig was asked of the faces (whether each is installed, and the family it draws one
// that is not with), and the faces the font map was asked for since it was cleared, under their
// lock.
std::mutex installedLock;
std::map<std::string, bool> installedFaces;
std::map<std::string, std::string> matchedFaces;
std::unordered_set<std::string> askedFaces;

// Whether fontconfig has a font of exactly this family, not a substitute for it. Asked once
// per face until forgotten.
bool installed(const std::string &family)
{
    std::map<std::string, bool> &known = installedFaces;
    const std::lock_guard<std::mutex> guard(installedLock);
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

// Counts the families as asked for: true, with what was asked forgotten, when the font map is
// to be cleared.
bool clearsFontMap(const std::string &families)
{
    const std::lock_guard<std::mutex> guard(installedLock);
    if (!askedFaces.insert(families).second || askedFaces.size() <= TextContext::kMostFaces)
        return false;
    askedFaces = {families};
    installedFaces.clear();
    matchedFaces.clear();
    return true;
}

// The family fontconfig draws the face with, after the generic family, where the face is not
// installed: what the PNG shows, for a viewer that has it. Asked once per face until forgotten.
std::string matchedFamily(const std::string &face, const char *generic)
{
    std::map<std::string, std::string> &known = matchedFaces;
    const std::lock_guard<std::mutex> guard(installedLock);
    const std::string key = face + ',' + generic;
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(face.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(generic));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *family = nullptr;
    std::string matched;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        matched = reinterpret_cast<const char *>(family);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    known.emplace(key, matched);
    return matched;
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
double alignX(uint32_t hAlign, double width)
{
    switch (hAlign) {
    case WMF_HALIGN_RIGHT:
        return -width;
    case WMF_HALIGN_CENTER:
        return -width / 2;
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

// The face Pango takes first for the description, measured at the layout size in layout units:
// its cell (ascent and descent), and its average character width as its OS/2 table states it,
// which is the width a font's width is measured against; 0 where the face has no such table.
struct FaceMetrics {
    double cell = 0;
    double averageWidth = 0;
};

FaceMetrics faceMetrics(PangoContext *context, const PangoFontDescription *description)
{
    FaceMetrics face;
    PangoFont *font = pango_context_load_font(context, description);
    if (!font)
        return face;
    PangoFontMetrics *metrics = pango_font_get_metrics(font, nullptr);
    face.cell = double(pango_font_metrics_get_ascent(metrics) +
                       pango_font_metrics_get_descent(metrics)) /
                PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    hb_face_t *hbFace = hb_font_get_face(pango_font_get_hb_font(font));
    hb_blob_t *os2 = hb_face_reference_table(hbFace, HB_TAG('O', 'S', '/', '2'));
    unsigned int length = 0;
    const char *data = hb_blob_get_data(os2, &length);
    const unsigned int unitsPerEm = hb_face_get_upem(hbFace);
    // xAvgCharWidth: the signed 16-bit field after the table's version.
    if (data && length >= 4 && unitsPerEm > 0) {
        const int16_t average = int16_t(uint16_t(uint8_t(data[2]) << 8 | uint8_t(data[3])));
        if (average > 0)
            face.averageWidth = double(average) / unitsPerEm * kLayoutSize;
    }
    hb_blob_destroy(os2);
    g_object_unref(font);
    return face;
}

size_t characters(const std::string &utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

// Whether every item of the laid-out line reads left to right, as advances are given.
bool leftToRight(PangoLayout *layout)
{
    const PangoLayoutLine *line = pango_layout_get_line_readonly(layout, 0);
    for (const GSList *run = line ? line->runs : nullptr; run; run = run->next)
        if (static_cast<const PangoGlyphItem *>(run->data)->item->analysis.level % 2)
            return false;
    return true;
}

// Where each character begins by the advances (device distances along the run, across the
// unit of the run's frame): the sum of those before it. A character that does not start a
// cluster (a combining mark) stands where its cluster's first character does.
std::vector<double> advancePositions(PangoLayout *layout, const std::vector<double> &advances,
                                     double left, double across)
{
    int count = 0;
    const PangoLogAttr *attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    std::vector<double> lefts(advances.size());
    double along = 0;
    for (size_t i = 0; i < advances.size(); ++i) {
        const bool startsCluster = i == 0 || int(i) >= count || attrs[i].is_cursor_position;
        lefts[i] = startsCluster ? left + along / across : lefts[i - 1];
        along += advances[i];
    }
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
    if (faceFirst && !face.empty() && !standIns && !installed(face))
        if (const std::string matched = matchedFamily(face, genericFamily(desc));
            !matched.empty() && strcasecmp(matched.c_str(), face.c_str()) != 0)
            families.push_back(matched);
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

PangoContext *TextContext::get(const std::string &families)
{
    if (clearsFontMap(families))
        pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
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

RunLayout layOutRun(PangoLayout *layout, const TextFont &font, const std::string &utf8,
                    const std::vector<double> &advances)
{
    RunLayout run;
    const int32_t height = font.height > 0 ? std::min(font.height, kMaxHeight) : kDefaultHeight;
    run.height = height;
    PangoContext *context = pango_layout_get_context(layout);

    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, fontFamilies(font.desc).c_str());
    pango_font_description_set_absolute_size(description, kLayoutSize * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.desc.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.desc.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    const FaceMetrics face = font.cellHeight || font.width > 0 ? faceMetrics(context, description)
                                                               : FaceMetrics{};
    // A cell height holds the face's ascent and descent: its em is that much smaller.
    if (font.cellHeight && font.height > 0 && face.cell > 0)
        run.height = height * kLayoutSize / face.cell;
    run.unit = run.height / kLayoutSize;
    // A font given a width condenses or expands the face: the run, laid out at the face's own
    // width, is drawn scaled across by that width over the face's average character width.
    if (font.width > 0) {
        double natural = face.averageWidth;
        if (natural <= 0) {
            PangoFontMetrics *metrics = pango_context_get_metrics(context, description, nullptr);
            natural = double(pango_font_metrics_get_approximate_char_width(metrics)) / PANGO_SCALE;
            pango_font_metrics_unref(metrics);
        }
        natural *= run.unit;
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
    // Characters placed one by one stand alone: no ligature joins two of them.
    const bool placed = !advances.empty() && advances.size() == characters(run.text);
    if (placed) {
        PangoAttrList *attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_font_features_new("liga=0,clig=0,dlig=0"));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    pango_layout_set_text(layout, run.text.c_str(), int(run.text.size()));

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    run.width = double(logical.width) / PANGO_SCALE * run.unit;
    if (placed && leftToRight(layout)) {
        double sum = 0;
        for (const double advance : advances)
            sum += advance;
        run.width = sum / run.across;
    }
    run.left = alignX(font.hAlign, run.width);
    run.top = alignY(font.vAlign, layout, logical) * run.unit;
    run.baseline = run.top + double(pango_layout_get_baseline(layout)) / PANGO_SCALE * run.unit;
    if (placed && leftToRight(layout))
        run.advanceX = advancePositions(layout, advances, run.left, run.across);
    return run;
}

TextRun::TextRun(TextContext &context, const TextFont &font, double x, double y, std::string utf8,
                 size_t storedBytes, std::vector<double> advances)
    : context_(context), font_(font), x_(x), y_(y), utf8_(std::move(utf8)),
      storedBytes_(storedBytes), advances_(std::move(advances))
{
}

TextRun::~TextRun()
{
    if (placed_)
        for (const PlacedGlyphs &glyphs : *placed_)
            pango_glyph_string_free(glyphs.glyphs);
    if (pango_)
        g_object_unref(pango_);
}

const RunLayout &TextRun::layout() const
{
    if (!layout_) {
        pango_ = pango_layout_new(context_.get(fontFamilies(font_.desc)));
        layout_ = layOutRun(pango_, font_, utf8_, advances_);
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
        characterX_ = run.advanceX.empty() ? characterLefts(pango_, run.left, run.unit)
                                           : run.advanceX;
    }
    return *characterX_;
}

// Each glyph keeps its offset from the first glyph of its cluster, and the cluster moves to its
// first character's place; a glyph's width is what leads to the next one's place.
const std::vector<PlacedGlyphs> &TextRun::placedGlyphs() const
{
    if (placed_)
        return *placed_;
    placed_.emplace();
    const RunLayout &run = layout();
    if (run.advanceX.empty())
        return *placed_;
    std::vector<size_t> characterOf(run.text.size());
    size_t character = 0;
    for (size_t i = 0; i < run.text.size(); ++i) {
        if (i > 0 && (uint8_t(run.text[i]) & 0xC0) != 0x80)
            ++character;
        characterOf[i] = character;
    }
    const double baseline = double(pango_layout_get_baseline(pango_)) / PANGO_SCALE;
    const PangoLayoutLine *line = pango_layout_get_line_readonly(pango_, 0);
    for (const GSList *item = line ? line->runs : nullptr; item; item = item->next) {
        const PangoGlyphItem &glyphItem = *static_cast<const PangoGlyphItem *>(item->data);
        const PangoGlyphString *glyphs = glyphItem.glyphs;
        const int count = glyphs->num_glyphs;
        if (count == 0)
            continue;
        std::vector<double> xs(size_t(count) + 1);
        double natural = 0, clusterNatural = 0, clusterX = 0;
        for (int g = 0; g < count; ++g) {
            if (g == 0 || glyphs->log_clusters[g] != glyphs->log_clusters[g - 1]) {
                const size_t byte = size_t(glyphItem.item->offset) +
                                    size_t(glyphs->log_clusters[g]);
                const size_t at = characterOf[std::min(byte, characterOf.size() - 1)];
                clusterX = (run.advanceX[at] - run.left) / run.unit;
                clusterNatural = natural;
            }
            xs[size_t(g)] = clusterX + natural - clusterNatural;
            natural += double(glyphs->glyphs[g].geometry.width) / PANGO_SCALE;
        }
        xs[size_t(count)] = xs[size_t(count) - 1] +
                            double(glyphs->glyphs[count - 1].geometry.width) / PANGO_SCALE;
        PangoGlyphString *copy = pango_glyph_string_copy(glyphItem.glyphs);
        for (int g = 0; g < count; ++g)
            copy->glyphs[g].geometry.width = PangoGlyphUnit(
                lround(xs[size_t(g) + 1] * PANGO_SCALE) - lround(xs[size_t(g)] * PANGO_SCALE));
        placed_->push_back({glyphItem.item->analysis.font, copy,
                            double(lround(xs[0] * PANGO_SCALE)) / PANGO_SCALE, baseline});
    }
    return *placed_;
}

} // namespace wmfcli
