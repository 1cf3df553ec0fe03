// The attribute objects. Attribute records only raise dirty flags; the dispatcher builds these
// objects from the current state right before the shape or text that needs them. Building a
// GO_FILL also ends a one-fill override of the pen or brush.
#include "objects/attribute_objects.h"

#include <string.h>

#include <array>

#include "base/changes.h"
#include "common/gdi_codes.h"
#include "objects/palette.h"
#include "objects/pattern_table.h"
#include "objects/selection.h"
#include "state/attributes.h"

namespace wmfsrc {

namespace {

void setSlot(ColorSlot &slot, Color color)
{
    slot.red = color.red;
    slot.green = color.green;
    slot.blue = color.blue;
}

// A colour as the records gave it, through the palette selected now.
void setSlot(const WMFsrc *src, ColorSlot &slot, ColorRef color)
{
    setSlot(slot, resolveColor(src, color));
}

// PS_DASH to PS_DASHDOTDOT; every other pen style draws solid.
constexpr uint32_t kLineStyles[] = {WMF_LINE_SOLID, WMF_LINE_DASH, WMF_LINE_DOT, WMF_LINE_DASH_DOT,
                                    WMF_LINE_DASH_DOT_DOT};

// Only styles 1 to 4 index the table, so a style from the file can't read outside its five
// entries. Style 5, the null pen, comes out solid here too; makeFillObject hides it through
// lineVisible instead.
uint32_t lineStyleOf(int32_t penStyle)
{
    if (penStyle >= 1 && penStyle <= 4)
        return kLineStyles[penStyle];
    return WMF_LINE_SOLID;
}

// HS_HORIZONTAL to HS_DIAGCROSS; any other hatch draws horizontal lines.
constexpr uint32_t kHatchStyles[] = {WMF_FILL_HORIZONTAL, WMF_FILL_VERTICAL, WMF_FILL_FDIAGONAL,
                                     WMF_FILL_BDIAGONAL,  WMF_FILL_CROSS,    WMF_FILL_DIAGCROSS};

// Only kBrushDibPattern (5) asks for a pattern fill. Style 3, like any unknown style, falls to the
// default and fills solid, so a pattern brush has to be stored in the current state under style 5.
uint32_t fillStyleOf(int32_t brushStyle, int32_t brushHatch)
{
    switch (brushStyle) {
    case kBrushNull:
        return WMF_FILL_HOLLOW;
    case kBrushHatched:
        if (brushHatch >= 0 && brushHatch <= 5)
            return kHatchStyles[brushHatch];
        return WMF_FILL_HORIZONTAL;
    case kBrushDibPattern:
        return WMF_FILL_PATTERN;
    default:
        return WMF_FILL_SOLID;
    }
}

uint32_t vAlignOf(int32_t textAlign)
{
    // Baseline is two bits, 0x18, and includes the bottom bit 0x08, so both must be tested
    // together first: 0x18 gives baseline, 0x08 bottom, and 0x10 alone falls through to top.
    if ((textAlign & 0x18) == 0x18)
        return WMF_VALIGN_BASELINE;
    if (textAlign & 0x08)
        return WMF_VALIGN_BOTTOM;
    return WMF_VALIGN_TOP;
}

uint32_t hAlignOf(int32_t textAlign)
{
    // The same order as for the vertical flags: centre (0x06) contains the right bit (0x02), and
    // testing right first would turn centred text into right-aligned text.
    if ((textAlign & 0x06) == 0x06)
        return WMF_HALIGN_CENTER;
    if (textAlign & 0x02)
        return WMF_HALIGN_RIGHT;
    return WMF_HALIGN_LEFT;
}

struct CharsetRow {
    uint8_t lfCharSet;
    int32_t code;
};

constexpr CharsetRow kCharsetCodes[] = {
    {0x80, 1},  // SHIFTJIS_CHARSET
    {0x86, 2},  // GB2312_CHARSET
    {0x88, 3},  // CHINESEBIG5_CHARSET
    {0x81, 4},  // HANGUL_CHARSET
    {0xEE, 5},  // EASTEUROPE_CHARSET
    {0xCC, 6},  // RUSSIAN_CHARSET
    {0xA1, 8},  // GREEK_CHARSET
    {0xA2, 9},  // TURKISH_CHARSET
    {0xB1, 10}, // HEBREW_CHARSET
    {0xB2, 11}, // ARABIC_CHARSET
    {0xBA, 12}, // BALTIC_CHARSET
    {0xDE, 41}, // THAI_CHARSET
};
constexpr int32_t kCharsetOther = 7;

// Fills all 256 entries with the fallback before the listed rows overwrite theirs, so every byte
// value has an answer: 0x80 gives 1, while an unlisted 0x00 gives 7.
constexpr std::array<uint8_t, 256> charsetCodes()
{
    std::array<uint8_t, 256> codes{};
    for (auto &code : codes)
        code = kCharsetOther;
    for (const CharsetRow &row : kCharsetCodes)
        codes[row.lfCharSet] = static_cast<uint8_t>(row.code);
    return codes;
}

// Every text run asks: one look-up, not a search.
constexpr std::array<uint8_t, 256> kCharsetCodeOf = charsetCodes();

// The pattern's colours, or false when the position names no pattern.
bool fillFromPattern(const WMFsrc *src, GoFill *fill)
{
    const int32_t position = src->current.brushHatch;
    if (position < 0 || position >= src->patterns.patternCount)
        return false;
    const PatternEntry &entry = src->patterns.patterns[position];
    fill->patternIndex = position;
    if (entry.style == kBrushPattern) {
        setSlot(src, fill->fillColor, src->attributes.textColor);
        setSlot(src, fill->backColor, src->attributes.bkColor);
    } else {
        setSlot(fill->fillColor, entry.color0);
        setSlot(fill->backColor, entry.color1);
    }
    fill->backOpaque = 1;
    return true;
}

void endOverrides(WMFsrc *src)
{
    Overrides &d = src->overrides;
    CurrentObjects &c = src->current;
    if (d.penOverride) {
        d.penOverride = 0;
        c.penStyle = d.savedPenStyle;
        c.penWidth = d.savedPenWidth;
        c.penColor = d.savedPenColor;
        // The next filled shape brings the real pen back to the host.
        markChanged(src, kFillChanged);
    }
    if (d.brushOverride) {
        d.brushOverride = 0;
        c.brushStyle = d.savedBrushStyle;
        c.brushHatch = d.savedBrushHatch;
        c.brushColor = d.savedBrushColor;
    }
    if (d.rasterOpOverride) {
        d.rasterOpOverride = 0;
        setRasterOp(src, d.savedRasterOp);
        markChanged(src, kFillChanged);
    }
}

// Keeps the current brush for the GO_FILL that ends the override to put back.
void saveBrush(WMFsrc *src)
{
    const CurrentObjects &c = src->current;
    Overrides &d = src->overrides;
    d.savedBrushStyle = c.brushStyle;
    d.savedBrushHatch = c.brushHatch;
    d.savedBrushColor = c.brushColor;
    d.brushOverride = 1;
}

} // namespace

GoPen *makePenObject(WMFsrc *src)
{
    GoPen *pen = src->host().newObject<GoPen>();
    if (!pen)
        return nullptr;
    clearChanged(src, kPenChanged);
    if (src->attributes.rasterOp == kRasterOpNothing) {
        pen->lineStyle = WMF_LINE_NONE;
        return pen;
    }
    const CurrentObjects &c = src->current;
    pen->lineWidth = c.penWidth;
    setSlot(src, pen->lineColor, c.penColor);
    pen->rasterOp = static_cast<uint32_t>(src->attributes.rasterOp);
    pen->zero20 = 0;
    pen->zero2C = 0;
    pen->lineStyle = lineStyleOf(c.penStyle);
    return pen;
}

namespace {

// Inlined into makeFillObject, which every shape's fill passes through.
[[gnu::always_inline]] inline void writeFill(WMFsrc *src, GoFill *fill)
{
    const CurrentObjects &c = src->current;
    const Attributes &a = src->attributes;
    if (a.rasterOp == kRasterOpNothing) {
        fill->lineStyle = WMF_LINE_NONE;
        fill->fillStyle = WMF_FILL_NONE;
        return;
    }
    fill->lineWidth = c.penWidth;
    fill->lineVisible = c.penWidth != 0 && c.penStyle != kPenNull ? 1 : 0;
    setSlot(src, fill->lineColor, c.penColor);
    fill->lineStyle = lineStyleOf(c.penStyle);
    fill->zero30 = 0;
    fill->fillStyle = fillStyleOf(c.brushStyle, c.brushHatch);
    if (c.brushStyle != kBrushDibPattern || !fillFromPattern(src, fill)) {
        // A pattern position without a pattern fills as a solid brush.
        if (c.brushStyle == kBrushDibPattern)
            fill->fillStyle = WMF_FILL_SOLID;
        setSlot(src, fill->fillColor, c.brushColor);
        setSlot(src, fill->backColor, a.bkColor);
        fill->backOpaque = a.bkMode == kBkModeOpaque ? 1 : 0;
    }
    fill->rasterOp = static_cast<uint32_t>(a.rasterOp);
}

} // namespace

void describeFill(WMFsrc *src, GoFill *fill)
{
    writeFill(src, fill);
}

GoFill *makeFillObject(WMFsrc *src)
{
    GoFill *fill = src->host().newObject<GoFill>();
    if (fill) {
        clearChanged(src, kFillChanged);
        writeFill(src, fill);
    }
    endOverrides(src);
    return fill;
}

GoFont *makeFontObject(WMFsrc *src)
{
    const Host host = src->host();
    GoFont *font = host.newObject<GoFont>();
    if (!font)
        return nullptr;
    clearChanged(src, kFontChanged);
    FontDesc *desc = static_cast<FontDesc *>(host.memCalloc(1, sizeof(FontDesc)));
    if (!desc) {
        host.freeObject(font);
        return nullptr;
    }
    const CurrentObjects &c = src->current;
    desc->hasLogFont = 1;
    desc->logFont = c.logFont;
    memcpy(desc->faceName, c.font.faceName, strnlen(c.font.faceName, sizeof desc->faceName - 1));
    desc->bold = static_cast<uint32_t>(c.font.bold);
    desc->italic = static_cast<uint32_t>(c.font.italic);
    desc->underline = static_cast<uint32_t>(c.font.underline);
    desc->strikeOut = static_cast<uint32_t>(c.font.strikeOut);
    desc->zero30 = 0;
    desc->zero34 = 0;
    desc->family = static_cast<uint32_t>(c.font.family);
    desc->pitch = static_cast<uint32_t>(c.font.pitch);
    desc->charset = static_cast<uint32_t>(c.font.charset);

    setSlot(src, font->textColor, src->attributes.textColor);
    font->height = c.fontHeight;
    font->width = c.fontWidth;
    font->vAlign = vAlignOf(src->attributes.textAlign);
    font->hAlign = hAlignOf(src->attributes.textAlign);
    font->zero24 = 0;
    font->angle = c.escapement;
    font->fontDesc = desc;
    if (const RecordObserver *observer = src->observer)
        observer->font(observer->context, &font->object, c.storedFontHeight);
    return font;
}

void overridePen(WMFsrc *src, int32_t style, int32_t width, ColorRef color)
{
    CurrentObjects &c = src->current;
    Overrides &d = src->overrides;
    d.savedPenStyle = c.penStyle;
    d.savedPenWidth = c.penWidth;
    d.savedPenColor = c.penColor;
    c.penStyle = style;
    c.penWidth = width;
    c.penColor = color;
    d.penOverride = 1;
    markChanged(src, kFillChanged);
}

void overrideBrush(WMFsrc *src, int32_t style, ColorRef color, int32_t hatch)
{
    saveBrush(src);
    CurrentObjects &c = src->current;
    c.brushStyle = style;
    c.brushColor = color;
    c.brushHatch = hatch;
    markChanged(src, kFillChanged);
}

void overrideBrushWith(WMFsrc *src, const ObjectSlot &brush, int32_t brushIndex)
{
    saveBrush(src);
    if (brush.recordFunction == kMetaDibCreatePatternBrush) {
        src->current.brushStyle = kBrushDibPattern;
        const int32_t position = findPattern(src, brushIndex);
        if (position >= 0) {
            src->current.brushHatch = position;
            markChanged(src, kFillChanged);
        }
    } else if (brush.recordFunction == kMetaCreateBrushIndirect) {
        selectStoredBrush(src, brush);
    }
}

void overrideRasterOp(WMFsrc *src, int32_t rasterOp)
{
    Overrides &d = src->overrides;
    d.savedRasterOp = src->attributes.rasterOp;
    setRasterOp(src, rasterOp);
    d.rasterOpOverride = 1;
    markChanged(src, kFillChanged);
}

void setOutlinePenStyle(WMFsrc *src, int32_t style)
{
    src->current.penStyle = style;
    markChanged(src, kPenChanged | kFillChanged);
}

void resetOverrides(WMFsrc *src)
{
    src->overrides.penOverride = src->overrides.brushOverride = 0;
    src->overrides.rasterOpOverride = 0;
}

int32_t charsetCode(const WMFsrc *src)
{
    return kCharsetCodeOf[src->current.logFont.lfCharSet];
}

} // namespace wmfsrc
