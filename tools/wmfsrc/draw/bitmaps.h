// Bitmaps as the page keeps them: the rows of an image or pattern pulled through its row reader,
// their conversion into Cairo image surfaces, an image's placement, and the table of pattern
// brushes.
#pragma once

#include <stdint.h>

#include <map>
#include <vector>

#include <cairo.h>

#include "host/memory_budget.h"
#include "wmfsrc/host.h"

namespace wmfcli {

class RecordFacts;

// The largest side of an image surface Cairo makes, in pixels: of a PNG page, and of a bitmap.
constexpr int32_t kMaxSide = 32767;

struct Bitmap {
    uint32_t width = 0, height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t rowBytes = 0;
    bool topDown = false;           // the first row is the top row
    std::vector<ColorEntry> colors; // the colour table, empty when there is none
    std::vector<uint8_t> rows;      // height rows of rowBytes, in delivery order
    // The fourth bytes of a 32-bit bitmap's pixels, width by height in delivery order, or empty.
    std::vector<uint8_t> fourthBytes;
    // What it took from the budget, for its holder to give back; and whether it was left out
    // because the budget could not hold it.
    uint64_t budgeted = 0;
    bool overBudget = false;
};

// The bytes a bitmap takes to be drawn: its rows as declared, and its image surface.
uint64_t bitmapBytes(const ImageFields &image);

// Reads every row now: the rows of an image last only until the next getWMFobject. A bitmap too
// large to draw (over kMaxSide pixels a side or 2^26 pixels) is not read and comes back empty.
// With a budget its bitmapBytes are taken from it first (budgeted), and one the budget cannot
// hold is not read either (overBudget).
Bitmap readBitmap(ImageFields &image, wmfhost::MemoryBudget *budget = nullptr);

// Whether the bitmap can become an image surface: not empty, no larger than Cairo holds, of a
// depth of 1, 4, 8 or 24 bits, with all its rows.
bool drawable(const Bitmap &bitmap);

// The bitmap as an image surface with its top row first, or null when it is not drawable.
// twoColors, when given, stand for the indices 0 and 1 of a one-bit bitmap in place of its colour
// table. Fourth bytes that are not all zero are its alpha: premultiplied when no colour byte
// stands above its pixel's alpha, straight otherwise; all zero, the bitmap is opaque.
cairo_surface_t *bitmapSurface(const Bitmap &bitmap, const ColorEntry *twoColors = nullptr);

// A GO_IMAGE as the page places it: the top-left corner of its destination and its size in
// device units (y up; the first row lies on the top edge when it is top-down, on the bottom edge
// otherwise), and its size in output pixels. One drawn at least as large as its pixels is
// enlarged: its pixels stay sharp, where a reduced one is smoothed. Its pixels are read from the
// object at the first call of surface(), within the budget as readBitmap reads them, and the
// surface is held, with what it took of the budget, until the image is destroyed.
class PlacedImage {
public:
    // pixel: an output pixel in device units, across and down; 0 where nothing is drawn, and no
    // image is enlarged. facts, when given, tell the fourth bytes of a 32-bit bitmap as its rows
    // are read.
    PlacedImage(ImageFields &image, wmfhost::MemoryBudget *budget, double pixel,
                const RecordFacts *facts = nullptr);
    // Pixels already drawn (a reference is taken), top row first, placed on the device box whose
    // top-left corner is (left, top).
    PlacedImage(cairo_surface_t *pixels, double left, double top, double width, double height,
                double pixel);
    ~PlacedImage();
    PlacedImage(const PlacedImage &) = delete;
    PlacedImage &operator=(const PlacedImage &) = delete;

    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    uint32_t pixelsWide() const { return pixelsWide_; }
    uint32_t pixelsHigh() const { return pixelsHigh_; }
    double outputWide() const { return outputWide_; }
    double outputHigh() const { return outputHigh_; }
    bool enlarged() const { return outputWide_ >= pixelsWide_; }
    // Whether the destination shows at all: neither empty nor inverted.
    bool shows() const { return width_ > 0 && height_ > 0; }

    // The pixels top row first, or null when the bitmap cannot be drawn.
    cairo_surface_t *surface();
    // Whether surface() left the bitmap out because the budget could not hold it.
    bool overBudget() const { return overBudget_; }

private:
    ImageFields *image_;
    wmfhost::MemoryBudget *budget_;
    uint64_t budgeted_ = 0;
    bool overBudget_ = false;
    const RecordFacts *facts_;
    double left_, top_, width_, height_;
    uint32_t pixelsWide_, pixelsHigh_;
    double outputWide_, outputHigh_;
    bool read_ = false;
    cairo_surface_t *surface_ = nullptr;
};

// The bitmaps of the pattern brushes by pattern number, held within a budget that they share
// with everything else the picture holds.
class PatternTable {
public:
    PatternTable() = default;
    // Gives back what the patterns held took of the budget.
    ~PatternTable();
    PatternTable(const PatternTable &) = delete;
    PatternTable &operator=(const PatternTable &) = delete;

    void limit(wmfhost::MemoryBudget *budget) { budget_ = budget; }
    // Reads the pattern's rows now, in place of the pattern of the same number; one the budget
    // cannot hold is kept empty, overBudget.
    const Bitmap &take(GoPattern &object);
    // The pattern of the number, or null when none came.
    const Bitmap *find(int32_t index) const;
    // A number of its own for every pattern taken, so that a pattern that replaced one of the
    // same number is told from it; 0 when none came.
    uint64_t serial(int32_t index) const;

private:
    struct Held {
        Bitmap bitmap;
        uint64_t serial = 0;
    };
    std::map<int32_t, Held> patterns_;
    wmfhost::MemoryBudget *budget_ = nullptr;
    uint64_t taken_ = 0;
};

} // namespace wmfcli
