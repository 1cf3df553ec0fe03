// What a backend draws: the primitives the page hands it once every paint decision is made (a
// figure filled with a paint, stroked with a pen, or both; an image; a laid-out text run; a clip
// pushed and popped), and the words of those decisions. A backend only translates them into its
// format; it decides nothing about what gets painted.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>

#include "draw/draw_state.h"
#include "draw/shape_paths.h"
#include "wmfsrc/host.h"

namespace wmfcli {

struct Bitmap;
class PlacedImage;
class TextRun;

// What the page is painted with before the picture: a colour, or nothing (transparent).
struct Background {
    bool painted = true;
    double red = 1, green = 1, blue = 1;
};

// What fills a figure.
enum class PaintKind { Solid, Hatch, Pattern };

// A figure's paint, pen or image meets the page through its raster operation: a format that can
// combine with the page's pixels applies it exactly, one that cannot draws its blend
// (rasterMixOf, mixedColor).
struct Paint {
    PaintKind kind = PaintKind::Solid;
    RasterOp op = kPatCopy;
    ColorSlot color{}; // a solid fill's colour, or the hatch lines'
    // A hatch: its lines, spacing output pixels apart and one pixel wide, over the background
    // colour when the background is opaque.
    HatchLines lines{};
    double spacing = 0;
    bool opaqueBackground = false;
    ColorSlot background{};
    // A pattern brush: its bitmap, which can be drawn, and the colours of the indices 0 and 1
    // of a one-bit bitmap (the colours of a pattern are never inverted). A new pattern of the
    // same number has another serial, so that what a backend made of the old one is not reused.
    const Bitmap *pattern = nullptr;
    int32_t patternIndex = -1;
    uint64_t patternSerial = 0;
    std::array<ColorEntry, 2> twoColors{};
};

// How a figure's outline or a line is stroked; joins are always round.
struct Pen {
    ColorSlot color{};
    RasterOp op = kPatCopy;
    double width = 0; // device units, the pixel floor applied
    Dashes dashes;    // device units; none for a solid line
    bool roundCaps = true;
};

// How an image meets the page: its operation, and the brush of an operation that reads the
// pattern, over the image's destination.
struct Blit {
    RasterOp op = kSrcCopy;
    std::optional<Paint> brush;
};

// What a clip is for; a format that names its clips names them by it.
enum class ClipKind { Picture, TextRecord };

class Backend {
public:
    virtual ~Backend() = default;
    virtual void fill(const Figure &figure, const Paint &paint) = 0;
    virtual void stroke(const Figure &figure, const Pen &pen) = 0;
    // The figure filled, then its outline stroked over the fill; a format that can say both at
    // once says so.
    virtual void fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
    {
        fill(figure, paint);
        stroke(figure, pen);
    }
    // Its pixels are read on the first call of the image's surface(), and only during this call.
    virtual void image(PlacedImage &image, const Blit &blit) = 0;
    virtual void text(const TextRun &run) = 0;
    // Everything after is clipped to the box, within the clips pushed before, until the pop.
    virtual void pushClip(const Box &box, ClipKind kind) = 0;
    virtual void popClip() = 0;
};

} // namespace wmfcli
