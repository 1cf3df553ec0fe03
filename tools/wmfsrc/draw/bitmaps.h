// Bitmaps as the renderer keeps them: the rows of an image or pattern pulled through its row
// reader, their conversion into Cairo image surfaces, and the table of pattern brushes.
#pragma once

#include <stdint.h>

#include <map>
#include <vector>

#include <cairo.h>

#include "wmfsrc/host.h"

namespace wmfcli {

// The largest side of an image surface Cairo makes, in pixels: of a PNG page, and of a bitmap.
constexpr int32_t kMaxSide = 32767;

struct Bitmap {
    uint32_t width = 0, height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t rowBytes = 0;
    bool topDown = false;           // the first row is the top row
    std::vector<ColorEntry> colors; // the colour table, empty when there is none
    std::vector<uint8_t> rows;      // height rows of rowBytes, in delivery order
};

// The bytes a bitmap takes to be drawn: its rows as declared, and its image surface.
uint64_t bitmapBytes(const ImageFields &image);

// Reads every row now: the rows of an image last only until the next getWMFobject. A bitmap too
// large to draw (over kMaxSide pixels a side or 2^26 pixels, or more than maxBytes) is not read and
// comes back empty.
Bitmap readBitmap(ImageFields &image, uint64_t maxBytes = UINT64_MAX);

// The bytes a bitmap that was read keeps while it is held, with the image surface it is drawn
// from.
uint64_t heldBytes(const Bitmap &bitmap);

// The bitmap as an image surface with its top row first, or null when it is empty, larger than
// Cairo can hold, or of a depth other than 1, 4, 8 and 24 bits. twoColors, when given, stand for
// the indices 0 and 1 of a one-bit bitmap in place of its colour table.
cairo_surface_t *bitmapSurface(const Bitmap &bitmap, const ColorEntry *twoColors = nullptr);

// A GO_IMAGE ready to draw: the top-left corner of its destination and its size in device units
// (y up; the first row lies on the top edge when it is top-down, on the bottom edge otherwise),
// and its pixels top row first, the caller's to destroy. surface is null when the image draws
// nothing: an empty or inverted destination, or a bitmap that cannot be drawn.
struct PlacedImage {
    double left = 0, top = 0, width = 0, height = 0;
    uint32_t pixelsWide = 0, pixelsHigh = 0;
    cairo_surface_t *surface = nullptr;
};

// Reads the image's rows now, within maxBytes as readBitmap does.
PlacedImage placeImage(ImageFields &image, uint64_t maxBytes);

// The bitmaps of the pattern brushes by pattern number, held within a budget that they share
// with the image being drawn.
class PatternTable {
public:
    void limit(uint64_t bytes) { budget_ = bytes; }
    // Reads the pattern's rows now, in place of the pattern of the same number; one beyond what
    // the budget leaves is kept empty.
    void take(GoPattern &object);
    // The pattern of the number, or null when none came.
    const Bitmap *find(int32_t index) const;
    // What the budget leaves beside the patterns held.
    uint64_t bytesLeft() const { return budget_ > held_ ? budget_ - held_ : 0; }

private:
    std::map<int32_t, Bitmap> patterns_;
    uint64_t held_ = 0;
    uint64_t budget_ = UINT64_MAX;
};

} // namespace wmfcli
