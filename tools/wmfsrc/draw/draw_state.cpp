// The state between objects, and the tables of raster operations, dashes and hatches.
#include "draw/draw_state.h"

#include <math.h>
#include <string.h>

#include <iterator>

#include "host/services.h"

namespace wmfcli {

namespace {

// The binary modes of the host's codes, as truth tables over the pen P and the page D (bit 2P +
// D): copy, not copy, merge, merge not pen, mask, mask not pen, xor, not xor.
constexpr uint8_t kBinaryOfMix[] = {0xC, 0x3, 0xE, 0xB, 0x8, 0x2, 0x6, 0x9};

constexpr RasterOp ternaryOfBinary(uint8_t binary)
{
    RasterOp op = 0;
    for (int i = 0; i < 8; ++i)
        if (binary >> ((i >> 2) * 2 + (i & 1)) & 1)
            op = RasterOp(op | 1 << i);
    return op;
}
static_assert(ternaryOfBinary(0xC) == kPatCopy && ternaryOfBinary(0x6) == 0x5A);

// The operations a blend can draw, with the blend: anything else is drawn as a copy.
struct BlendOf {
    RasterOp op;
    RasterMix mix;
};

constexpr BlendOf kBlends[] = {
    {0x0F, {Blend::Normal, true}},      // the inverse of the pattern
    {0xFA, {Blend::Lighten, false}},    // or: the larger of each channel
    {0xA0, {Blend::Darken, false}},     // and: the smaller of each channel
    {0x5A, {Blend::Difference, false}}, // xor: white inverts, black leaves alone
    {0xA5, {Blend::Difference, true}},  // xnor
    {kDstInvert, {Blend::Difference, false, true}},
    {0x66, {Blend::Difference, false}}, // source xor page
    {0x88, {Blend::Darken, false}},     // source and page
    {0xEE, {Blend::Lighten, false}},    // source or page
};

// The operation with the bit of one operand (4 pattern, 2 source, 1 destination) set and clear.
bool readsOperand(RasterOp op, int operand)
{
    for (int i = 0; i < 8; ++i)
        if (!(i & operand) && (op >> i & 1) != (op >> (i | operand) & 1))
            return true;
    return false;
}

} // namespace

RasterOp rasterOpOfMix(uint32_t hostRasterOp)
{
    return hostRasterOp < std::size(kBinaryOfMix) ? ternaryOfBinary(kBinaryOfMix[hostRasterOp])
                                                  : kPatCopy;
}

bool readsPattern(RasterOp op)
{
    return readsOperand(op, 4);
}

bool readsSource(RasterOp op)
{
    return readsOperand(op, 2);
}

bool readsDestination(RasterOp op)
{
    return readsOperand(op, 1);
}

uint8_t applyRasterOp(RasterOp op, uint8_t pattern, uint8_t source, uint8_t destination)
{
    uint8_t result = 0;
    for (int i = 0; i < 8; ++i)
        if (op >> i & 1)
            result |= uint8_t((i & 4 ? pattern : ~pattern) & (i & 2 ? source : ~source) &
                              (i & 1 ? destination : ~destination));
    return result;
}

RasterMix rasterMixOf(RasterOp op)
{
    for (const BlendOf &b : kBlends)
        if (b.op == op)
            return b.mix;
    return {Blend::Normal, false};
}

std::array<ColorEntry, 2> patternColors(const Fill &fill)
{
    return {ColorEntry{fill.color.red, fill.color.green, fill.color.blue},
            ColorEntry{fill.back.red, fill.back.green, fill.back.blue}};
}

ColorSlot mixedColor(const ColorSlot &color, const RasterMix &mix)
{
    if (mix.white)
        return {255, 255, 255, 0};
    if (!mix.inverted)
        return color;
    return {uint8_t(255 - color.red), uint8_t(255 - color.green), uint8_t(255 - color.blue), 0};
}

Dashes dashesOf(uint32_t style, bool wide)
{
    switch (style) {
    case WMF_LINE_DASH:
        return wide ? Dashes{{3, 1}, 2} : Dashes{{18, 6}, 2};
    case WMF_LINE_DOT:
        return wide ? Dashes{{1, 1}, 2} : Dashes{{3, 3}, 2};
    case WMF_LINE_DASH_DOT:
        return wide ? Dashes{{3, 1, 1, 1}, 4} : Dashes{{9, 6, 3, 6}, 4};
    case WMF_LINE_DASH_DOT_DOT:
        return wide ? Dashes{{3, 1, 1, 1, 1, 1}, 6} : Dashes{{9, 3, 3, 3, 3, 3}, 6};
    default:
        return {};
    }
}

StrokeWidth strokeWidthOf(const Line &line, double pixel, bool pixelFloor)
{
    const bool raised = line.width <= 0 || (pixelFloor && line.width < pixel);
    return {raised ? pixel : double(line.width), line.width > 1 && !raised};
}

bool roundCaps(uint32_t style)
{
    return dashesOf(style, false).count == 0;
}

HatchLines hatchLinesOf(uint32_t style)
{
    switch (style) {
    case WMF_FILL_HORIZONTAL:
        return {true, false, false, false};
    case WMF_FILL_VERTICAL:
        return {false, true, false, false};
    case WMF_FILL_FDIAGONAL:
        return {false, false, true, false};
    case WMF_FILL_BDIAGONAL:
        return {false, false, false, true};
    case WMF_FILL_CROSS:
        return {true, true, false, false};
    default:
        return {false, false, true, true};
    }
}

bool isHatch(uint32_t style)
{
    return style >= WMF_FILL_HORIZONTAL && style <= WMF_FILL_DIAGCROSS;
}

void DrawState::takePen(const GoPen &object)
{
    pen = {object.lineStyle, object.lineWidth, object.lineColor, object.rasterOp};
}

void DrawState::takeFill(const GoFill &object)
{
    outline = {object.lineStyle, object.lineWidth, object.lineColor, object.rasterOp};
    outlineVisible = object.lineVisible != 0;
    fill = fillOf(object);
}

Fill fillOf(const GoFill &object)
{
    return {object.fillStyle,       object.fillColor,    object.backColor,
            object.backOpaque != 0, object.patternIndex, object.rasterOp};
}

void DrawState::takeFont(const GoFont &object)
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
    unquoteFace(font.desc.faceName);
}

// Some writers store a face with the quotes of a style sheet around it ('Liberation Sans'),
// which matches no font: one pair of quotes, single or double, is taken off.
void unquoteFace(char *face)
{
    const size_t length = strlen(face);
    if (length >= 2 && (face[0] == '\'' || face[0] == '"') && face[length - 1] == face[0]) {
        memmove(face, face + 1, length - 2);
        face[length - 2] = '\0';
    }
}

void TextClip::take(GraphicObject *object)
{
    const int32_t type = wmfhost::objectType(object);
    if (type == GO_TEXT)
        return;
    box_.reset();
    lastRun_.reset();
    if (type != GO_TEXT_CLIP)
        return;
    const DevicePoint *points = reinterpret_cast<const GoTextClip *>(object)->clipPoints;
    if (points)
        box_ = boxOf(points[0].x, points[0].y, points[1].x, points[1].y);
}

const Box *TextClip::clipOf(const GoText &text, int32_t angle)
{
    startsRecord_ = false;
    if (!box_)
        return nullptr;
    if (lastRun_) {
        const double turn = angle * M_PI / 1800;
        const double dx = double(text.x1) - lastRun_->x, dy = double(text.y1) - lastRun_->y;
        const bool onTheLine = fabs(dx * sin(turn) - dy * cos(turn)) <= 1.5;
        const bool inside = text.x1 >= box_->left && text.x1 <= box_->right &&
                            text.y1 >= box_->bottom && text.y1 <= box_->top;
        if (!onTheLine || !inside) {
            box_.reset();
            lastRun_.reset();
            return nullptr;
        }
    } else {
        startsRecord_ = true;
    }
    lastRun_ = DevicePoint{text.x1, text.y1};
    return &*box_;
}

} // namespace wmfcli
