// Turning the stored bytes of a text run into UTF-8: code pages through iconv, symbol fonts
// through small tables of their glyphs.
#include "draw/charsets.h"

#include <errno.h>
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace wmfcli {

namespace {

struct Glyph {
    uint8_t byte;
    char32_t character;
};

// The Symbol font: Greek letters on the Latin ones that sound alike, the mathematical signs
// above 0xA0, and the pieces that tall brackets, braces and integrals are built of (0xE6-0xEF,
// 0xF3-0xFE), with the extenders of radicals and arrows as the lines that look like them. The
// sans-serif marks at 0xE2-0xE4 are the same characters as the serif ones at 0xD2-0xD4, and 0xF0,
// which holds no glyph, is a space. Bytes not listed (digits, most punctuation) are the ASCII
// characters they look like; 0x7F-0x9F hold no glyph either.
constexpr Glyph kSymbol[] = {
    {0x22, U'∀'}, {0x24, U'∃'},  {0x27, U'∋'}, {0x2A, U'∗'}, {0x2D, U'−'}, {0x40, U'≅'},
    {0x41, U'Α'}, {0x42, U'Β'},  {0x43, U'Χ'}, {0x44, U'Δ'}, {0x45, U'Ε'}, {0x46, U'Φ'},
    {0x47, U'Γ'}, {0x48, U'Η'},  {0x49, U'Ι'}, {0x4A, U'ϑ'}, {0x4B, U'Κ'}, {0x4C, U'Λ'},
    {0x4D, U'Μ'}, {0x4E, U'Ν'},  {0x4F, U'Ο'}, {0x50, U'Π'}, {0x51, U'Θ'}, {0x52, U'Ρ'},
    {0x53, U'Σ'}, {0x54, U'Τ'},  {0x55, U'Υ'}, {0x56, U'ς'}, {0x57, U'Ω'}, {0x58, U'Ξ'},
    {0x59, U'Ψ'}, {0x5A, U'Ζ'},  {0x5C, U'∴'}, {0x5E, U'⊥'}, {0x60, U'‾'}, {0x61, U'α'},
    {0x62, U'β'}, {0x63, U'χ'},  {0x64, U'δ'}, {0x65, U'ε'}, {0x66, U'φ'}, {0x67, U'γ'},
    {0x68, U'η'}, {0x69, U'ι'},  {0x6A, U'ϕ'}, {0x6B, U'κ'}, {0x6C, U'λ'}, {0x6D, U'μ'},
    {0x6E, U'ν'}, {0x6F, U'ο'},  {0x70, U'π'}, {0x71, U'θ'}, {0x72, U'ρ'}, {0x73, U'σ'},
    {0x74, U'τ'}, {0x75, U'υ'},  {0x76, U'ϖ'}, {0x77, U'ω'}, {0x78, U'ξ'}, {0x79, U'ψ'},
    {0x7A, U'ζ'}, {0x7E, U'∼'},  {0xA0, U'€'}, {0xA1, U'ϒ'}, {0xA2, U'′'}, {0xA3, U'≤'},
    {0xA4, U'⁄'}, {0xA5, U'∞'},  {0xA6, U'ƒ'}, {0xA7, U'♣'}, {0xA8, U'♦'}, {0xA9, U'♥'},
    {0xAA, U'♠'}, {0xAB, U'↔'},  {0xAC, U'←'}, {0xAD, U'↑'}, {0xAE, U'→'}, {0xAF, U'↓'},
    {0xB0, U'°'}, {0xB1, U'±'},  {0xB2, U'″'}, {0xB3, U'≥'}, {0xB4, U'×'}, {0xB5, U'∝'},
    {0xB6, U'∂'}, {0xB7, U'•'},  {0xB8, U'÷'}, {0xB9, U'≠'}, {0xBA, U'≡'}, {0xBB, U'≈'},
    {0xBC, U'…'}, {0xBD, U'⏐'},  {0xBE, U'⎯'}, {0xBF, U'↵'}, {0xC0, U'ℵ'}, {0xC1, U'ℑ'},
    {0xC2, U'ℜ'}, {0xC3, U'℘'},  {0xC4, U'⊗'}, {0xC5, U'⊕'}, {0xC6, U'∅'}, {0xC7, U'∩'},
    {0xC8, U'∪'}, {0xC9, U'⊃'},  {0xCA, U'⊇'}, {0xCB, U'⊄'}, {0xCC, U'⊂'}, {0xCD, U'⊆'},
    {0xCE, U'∈'}, {0xCF, U'∉'},  {0xD0, U'∠'}, {0xD1, U'∇'}, {0xD2, U'®'}, {0xD3, U'©'},
    {0xD4, U'™'}, {0xD5, U'∏'},  {0xD6, U'√'}, {0xD7, U'⋅'}, {0xD8, U'¬'}, {0xD9, U'∧'},
    {0xDA, U'∨'}, {0xDB, U'⇔'},  {0xDC, U'⇐'}, {0xDD, U'⇑'}, {0xDE, U'⇒'}, {0xDF, U'⇓'},
    {0xE0, U'◊'}, {0xE1, U'〈'}, {0xE2, U'®'}, {0xE3, U'©'}, {0xE4, U'™'}, {0xE5, U'∑'},
    {0xE6, U'⎛'}, {0xE7, U'⎜'},  {0xE8, U'⎝'}, {0xE9, U'⎡'}, {0xEA, U'⎢'}, {0xEB, U'⎣'},
    {0xEC, U'⎧'}, {0xED, U'⎨'},  {0xEE, U'⎩'}, {0xEF, U'⎪'}, {0xF0, U' '}, {0xF1, U'〉'},
    {0xF2, U'∫'}, {0xF3, U'⌠'},  {0xF4, U'⎮'}, {0xF5, U'⌡'}, {0xF6, U'⎞'}, {0xF7, U'⎟'},
    {0xF8, U'⎠'}, {0xF9, U'⎤'},  {0xFA, U'⎥'}, {0xFB, U'⎦'}, {0xFC, U'⎫'}, {0xFD, U'⎬'},
    {0xFE, U'⎭'},
};

// The Wingdings glyphs met most often: hands, faces, signs, shapes, circled digits, arrows and
// ballot marks. Other bytes fall back to the Latin letters they are stored as.
constexpr Glyph kWingdings[] = {
    {0x21, U'✏'}, {0x22, U'✂'}, {0x23, U'✁'}, {0x28, U'☎'}, {0x29, U'✆'}, {0x2A, U'✉'},
    {0x36, U'⌛'}, {0x37, U'⌨'}, {0x3E, U'✇'}, {0x3F, U'✍'}, {0x41, U'✌'}, {0x45, U'☜'},
    {0x46, U'☞'}, {0x47, U'☝'}, {0x48, U'☟'}, {0x4A, U'☺'}, {0x4C, U'☹'}, {0x4E, U'☠'},
    {0x4F, U'⚐'}, {0x51, U'✈'}, {0x52, U'☼'}, {0x54, U'❄'}, {0x58, U'✠'}, {0x59, U'✡'},
    {0x5A, U'☪'}, {0x5B, U'☯'}, {0x5D, U'☸'}, {0x5E, U'♈'}, {0x5F, U'♉'}, {0x60, U'♊'},
    {0x61, U'♋'}, {0x62, U'♌'}, {0x63, U'♍'}, {0x64, U'♎'}, {0x65, U'♏'}, {0x66, U'♐'},
    {0x67, U'♑'}, {0x68, U'♒'}, {0x69, U'♓'}, {0x6C, U'●'}, {0x6D, U'❍'}, {0x6E, U'■'},
    {0x6F, U'□'}, {0x71, U'❑'}, {0x72, U'❒'}, {0x74, U'⧫'}, {0x75, U'◆'}, {0x76, U'❖'},
    {0x7A, U'⌘'}, {0x7B, U'❀'}, {0x7C, U'✿'}, {0x7D, U'❝'}, {0x7E, U'❞'}, {0x80, U'⓪'},
    {0x81, U'①'}, {0x82, U'②'}, {0x83, U'③'}, {0x84, U'④'}, {0x85, U'⑤'}, {0x86, U'⑥'},
    {0x87, U'⑦'}, {0x88, U'⑧'}, {0x89, U'⑨'}, {0x8A, U'⑩'}, {0x8B, U'⓿'}, {0x8C, U'❶'},
    {0x8D, U'❷'}, {0x8E, U'❸'}, {0x8F, U'❹'}, {0x90, U'❺'}, {0x91, U'❻'}, {0x92, U'❼'},
    {0x93, U'❽'}, {0x94, U'❾'}, {0x95, U'❿'}, {0x9F, U'•'}, {0xA1, U'○'}, {0xA4, U'◉'},
    {0xA7, U'▪'}, {0xA8, U'◻'}, {0xAB, U'★'}, {0xE8, U'➔'}, {0xEF, U'⇦'}, {0xF0, U'⇨'},
    {0xF1, U'⇧'}, {0xF2, U'⇩'}, {0xFB, U'✗'}, {0xFC, U'✔'}, {0xFD, U'☒'}, {0xFE, U'☑'},
};

template <size_t N> constexpr bool sortedByByte(const Glyph (&table)[N])
{
    for (size_t i = 1; i < N; ++i)
        if (table[i - 1].byte >= table[i].byte)
            return false;
    return true;
}
static_assert(sortedByByte(kSymbol) && sortedByByte(kWingdings), "looked up by binary search");

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string throughTable(std::string_view bytes, const Glyph *from, const Glyph *to)
{
    std::string out;
    for (char stored : bytes) {
        const uint8_t byte = uint8_t(stored);
        const Glyph *glyph = std::lower_bound(from, to, byte,
                                              [](const Glyph &g, uint8_t b) { return g.byte < b; });
        appendUtf8(out, glyph != to && glyph->byte == byte ? glyph->character : char32_t(byte));
    }
    return out;
}

// False when the code page is unknown to iconv or the bytes are not a valid string in it; a
// double-byte string cut inside a character is not valid either.
bool throughCodePage(std::string_view bytes, const char *codePage, std::string &out)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == iconv_t(-1))
        return false;
    out.assign(bytes.size() * 3 + 4, '\0');
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *next = out.data();
    size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &next, &outLeft) != size_t(-1))
            continue;
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        const size_t used = size_t(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        outLeft = out.size() - used;
    }
    // Code pages that compose characters keep the last one back until they are flushed.
    if (ok && iconv(cd, nullptr, nullptr, &next, &outLeft) == size_t(-1))
        ok = false;
    out.resize(size_t(next - out.data()));
    iconv_close(cd);
    return ok;
}

} // namespace

const char *codePageOf(uint32_t textCharset)
{
    switch (textCharset) {
    case 1:
        return "CP932";
    case 2:
        return "CP936";
    case 3:
        return "CP950";
    case 4:
        return "CP949";
    case 5:
        return "CP1250";
    case 6:
        return "CP1251";
    case 8:
        return "CP1253";
    case 9:
        return "CP1254";
    case 10:
        return "CP1255";
    case 11:
        return "CP1256";
    case 12:
        return "CP1257";
    case 41:
        return "CP874";
    default:
        return "CP1252";
    }
}

namespace {

// Which glyph table, if any, a run's font draws its bytes through: a font named Symbol always
// has its own glyphs, whatever character set it claims; Wingdings only with the symbol set.
template <typename Use> auto withGlyphTable(uint32_t fontCharset, const char *faceName, Use use)
{
    constexpr uint32_t kSymbolCharset = 3;
    if (faceName && strcasecmp(faceName, "Symbol") == 0)
        return use(std::begin(kSymbol), std::end(kSymbol));
    if (faceName && fontCharset == kSymbolCharset && strcasecmp(faceName, "Wingdings") == 0)
        return use(std::begin(kWingdings), std::end(kWingdings));
    return use(static_cast<const Glyph *>(nullptr), static_cast<const Glyph *>(nullptr));
}

// Whether byte starts a two-byte character in the double-byte code page of the character-set
// code; false for every byte of a single-byte code page.
bool leadByte(uint32_t textCharset, uint8_t byte)
{
    switch (textCharset) {
    case 1: // CP932
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 2: // CP936
    case 3: // CP950
    case 4: // CP949
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

} // namespace

std::string textToUtf8(std::string_view bytes, uint32_t textCharset, uint32_t fontCharset,
                       const char *faceName)
{
    std::string out;
    const bool tabled = withGlyphTable(fontCharset, faceName,
                                       [&](const Glyph *from, const Glyph *to) {
                                           if (from != to)
                                               out = throughTable(bytes, from, to);
                                           return from != to;
                                       });
    if (tabled)
        return out;
    if (throughCodePage(bytes, codePageOf(textCharset), out) ||
        throughCodePage(bytes, "CP1252", out))
        return out;
    out.clear();
    for (char stored : bytes)
        appendUtf8(out, char32_t(uint8_t(stored)));
    return out;
}

std::vector<int32_t> characterAdvances(std::string_view bytes, const int16_t *advances,
                                       uint32_t textCharset, uint32_t fontCharset,
                                       const char *faceName)
{
    const bool tabled = withGlyphTable(
        fontCharset, faceName, [](const Glyph *from, const Glyph *to) { return from != to; });
    std::vector<int32_t> sums;
    sums.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        int32_t sum = advances[i];
        if (!tabled && leadByte(textCharset, uint8_t(bytes[i])) && i + 1 < bytes.size())
            sum += advances[++i];
        sums.push_back(sum);
    }
    return sums;
}

} // namespace wmfcli
