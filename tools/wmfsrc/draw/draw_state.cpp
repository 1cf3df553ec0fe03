// The state between objects, and the tables of raster operations, dashes and hatches.
#include "draw/draw_state.h"

#include <math.h>

#include <iterator>

#include "host/services.h"

namespace wmfcli {

namespace {

// By raster operation in the host's coding:
//   0 copy                                  normal
//   1 the inverse of the colour             normal with the colour inverted
//   2 merge (or)                            lighten, the larger of each channel
//   3 merge with an inverse                 normal, for want of an operator
//   4 mask (and)                            darken, the smaller of each channel
//   5 mask with an inverse                  normal, for want of an operator
//   6 exclusive or, and invert              difference: white inverts, black leaves alone
//   7 exclusive nor                         difference with the colour inverted
constexpr RasterMix kRasterMixes[] = {
    {Blend::Normal, false},     {Blend::Normal, true},     {Blend::Lighten, false},
    {Blend::Normal, false},     {Blend::Darken, false},    {Blend::Normal, false},
    {Blend::Difference, false}, {Blend::Difference, true},
};

} // namespace

RasterMix rasterMixOf(uint32_t rasterOp)
{
    return rasterOp < std::size(kRasterMixes) ? kRasterMixes[rasterOp]
                                              : RasterMix{Blend::Normal, false};
}

std::array<ColorEntry, 2> patternColors(const Fill &fill)
{
    return {ColorEntry{fill.color.red, fill.color.green, fill.color.blue},
            ColorEntry{fill.back.red, fill.back.green, fill.back.blue}};
}

ColorSlot mixedColor(const ColorSlot &color, uint32_t rasterOp)
{
    if (!rasterMixOf(rasterOp).inverted)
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
    fill = {object.fillStyle,       object.fillColor,    object.backColor,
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
