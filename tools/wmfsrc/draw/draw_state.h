// The drawing state the page keeps between objects: the pen, the fill and the font as the state
// objects set them, and the clip of one text record; with the tables every paint decision takes
// them through: how a raster operation mixes, the dash patterns, the stroke width, the hatch
// lines.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>

#include "draw/shape_paths.h"
#include "wmfsrc/host.h"

namespace wmfcli {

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

// The fill of a GO_FILL.
Fill fillOf(const GoFill &object);

// The colours of the indices 0 and 1 of a one-bit pattern brush: the fill's and its background's.
std::array<ColorEntry, 2> patternColors(const Fill &fill);

// A raster operation as a truth table, bit by bit of each colour channel: bit 4P + 2S + D of it
// is the result for a bit P of the pattern (the pen or the brush), S of the source (an image)
// and D of the destination, as GDI codes its ternary operations in their third byte.
using RasterOp = uint8_t;
constexpr RasterOp kPatCopy = 0xF0, kSrcCopy = 0xCC, kDstInvert = 0x55;

// The operation of a pen or a fill, in the host's coding: 0 copy, 1 copy of the inverse, 2 merge
// (or), 3 merge with an inverse, 4 mask (and), 5 mask with an inverse, 6 exclusive or, 7
// exclusive nor. Codes 3 and 5 each stand for three binary modes; they are taken as the modes
// that combine the inverse of the pen with the page (R2_MERGENOTPEN, R2_MASKNOTPEN), which erase
// with a pen. Any other code copies.
RasterOp rasterOpOfMix(uint32_t hostRasterOp);
// The operation of a blit record's 32-bit code.
constexpr RasterOp rasterOpOfBlit(uint32_t code)
{
    return RasterOp(code >> 16);
}

// Whether the result depends on the pattern, on the source, on the destination.
bool readsPattern(RasterOp op);
bool readsSource(RasterOp op);
bool readsDestination(RasterOp op);

// One channel of the result.
uint8_t applyRasterOp(RasterOp op, uint8_t pattern, uint8_t source, uint8_t destination);

// How a format that cannot combine with the page's pixels draws an operation of a pattern over
// the page: as a blend of a colour, inverted first for some.
enum class Blend { Normal, Lighten, Darken, Difference };

struct RasterMix {
    Blend blend;
    bool inverted;      // the colour is inverted first
    bool white = false; // the colour is white, whatever it was (an inversion of the page)
};

RasterMix rasterMixOf(RasterOp op);

// The colour as the blend paints it; pattern fills take the blend alone, their colours are not
// inverted.
ColorSlot mixedColor(const ColorSlot &color, const RasterMix &mix);

// A dash pattern: the lengths of dashes and gaps in turn; none for a solid line.
struct Dashes {
    std::array<double, 6> length{};
    int count = 0;
};

// Dash patterns in units of the line width: the pixel patterns of thin pens, and shorter ones for
// wide pens, whose dashes grow with the width. None for a solid line.
Dashes dashesOf(uint32_t style, bool wide);

// The width a line is stroked at, pixel being an output pixel in the same units: a width of 0
// is the thinnest line the output shows, a pixel; with the pixel floor every line is at least
// that wide. wide says whether the line takes the dashes of a wide pen: one raised to the pixel
// is dashed as a thin pen is.
struct StrokeWidth {
    double width;
    bool wide;
};

StrokeWidth strokeWidthOf(const Line &line, double pixel, bool pixelFloor);

// A solid line ends round, a dashed one butt at its dashes; both join round.
bool roundCaps(uint32_t style);

// The hatch lines of the styles, kHatchSpacing output pixels apart like the 8 x 8 pixel hatches
// of a display; horizontal lines run across, "down" diagonals fall to the right as the picture
// is seen (the forward diagonal) and "up" diagonals rise to the right (the backward one).
constexpr double kHatchSpacing = 8;

struct HatchLines {
    bool horizontal, vertical, down, up;
};

HatchLines hatchLinesOf(uint32_t style);
bool isHatch(uint32_t style);

// What a GO_FONT says about the runs after it.
struct TextFont {
    FontDesc desc{};
    int32_t height = 0;      // character height, device units
    bool cellHeight = false; // the height is the cell's, ascent and descent, not the em's
    int32_t width = 0;       // average character width, device units; 0: the face's own
    uint32_t hAlign = WMF_HALIGN_LEFT;
    uint32_t vAlign = WMF_VALIGN_TOP;
    int32_t angle = 0; // tenths of a degree, counter-clockwise
    ColorSlot color{};
};

// Takes one pair of surrounding quotes, single or double, off a face name in place.
void unquoteFace(char *face);

// The pen, fill and font that the state objects set.
struct DrawState {
    Line pen;
    Line outline;
    bool outlineVisible = true;
    Fill fill;
    TextFont font;

    void takePen(const GoPen &object);
    void takeFill(const GoFill &object);
    void takeFont(const GoFont &object);
};

// The clip of a text record. A clipped text record comes as GO_TEXT_CLIP, then its runs with
// nothing between them; the next record's objects follow, and a text record whose font and fill
// are unchanged begins with its first GO_TEXT, which nothing marks as another record's. So the
// clip ends at the next object that is not a GO_TEXT, and at a GO_TEXT that cannot be a later
// run of the record: the runs of one record are cut from one string and stand one after
// another on its line, so a run continues the record when it starts on the line of the run
// before it (along the font's angle, within the rounding of a device unit) and inside the clip.
// Text of the next record further along the same line inside the same box is taken as the
// record's; runs of the record that start beyond the box are drawn unclipped: both are rarer
// than clipped records followed by other text, which would otherwise vanish.
class TextClip {
public:
    // Takes in the object: a GO_TEXT_CLIP starts a clip, any other object but GO_TEXT ends it.
    void take(GraphicObject *object);
    // The clip of a run at the font's angle, or null when the run is not clipped.
    const Box *clipOf(const GoText &text, int32_t angle);
    // Whether the last run given to clipOf started the clip's record, so that its clip is new.
    bool startsRecord() const { return startsRecord_; }

private:
    std::optional<Box> box_;
    std::optional<DevicePoint> lastRun_;
    bool startsRecord_ = false;
};

} // namespace wmfcli
