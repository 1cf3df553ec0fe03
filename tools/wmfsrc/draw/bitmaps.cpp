// Pulling bitmaps through their row readers, turning them into Cairo image surfaces, placing
// images, and holding the pattern brushes.
#include "draw/bitmaps.h"

#include <algorithm>

#include "host/services.h"
#include "source/record_facts.h"

namespace wmfcli {

namespace {

constexpr uint32_t kMaxRowBytes = 3 * kMaxSide;
constexpr uint64_t kMaxPixels = uint64_t(1) << 26; // 256 MiB as an image surface

// Bytes a row needs for its width at the depth; rows that are shorter are not used.
uint64_t neededRowBytes(const Bitmap &bitmap)
{
    return (uint64_t(bitmap.width) * bitmap.bitsPerPixel + 7) / 8;
}

// The palette index of pixel x of a packed row; the leftmost pixel is in the high bits.
uint32_t indexAt(const uint8_t *row, uint32_t x, uint32_t bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    default:
        return row[x];
    }
}

uint32_t argb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 0xFF)
{
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// How the fourth bytes of a 24-bit bitmap's pixels count: not at all (none, or all zero), as
// alpha that the colours are already multiplied by, or as alpha that they are not.
enum class Alpha { None, Premultiplied, Straight };

Alpha alphaOf(const Bitmap &bitmap)
{
    const std::vector<uint8_t> &alpha = bitmap.fourthBytes;
    if (bitmap.bitsPerPixel != 24 || alpha.size() != uint64_t(bitmap.width) * bitmap.height)
        return Alpha::None;
    bool any = false, straight = false;
    for (uint32_t r = 0; r < bitmap.height; ++r) {
        const uint8_t *row = bitmap.rows.data() + size_t(r) * bitmap.rowBytes;
        const uint8_t *a = alpha.data() + size_t(r) * bitmap.width;
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            any = any || a[x] != 0;
            straight = straight || std::max({row[3 * x], row[3 * x + 1], row[3 * x + 2]}) > a[x];
        }
    }
    return !any ? Alpha::None : straight ? Alpha::Straight : Alpha::Premultiplied;
}

uint8_t premultiplied(uint8_t color, uint8_t alpha)
{
    return uint8_t((color * alpha + 127) / 255);
}

} // namespace

uint64_t bitmapBytes(const ImageFields &image)
{
    return uint64_t(image.rowBytes) * image.height + 4 * uint64_t(image.width) * image.height;
}

Bitmap readBitmap(ImageFields &image, wmfhost::MemoryBudget *budget)
{
    Bitmap bitmap;
    bitmap.width = image.width;
    bitmap.height = image.height;
    bitmap.bitsPerPixel = image.bitsPerPixel;
    bitmap.rowBytes = image.rowBytes;
    bitmap.topDown = image.topDown != 0;
    const int32_t colors = wmfhost::colorCount(image.colorTable);
    if (image.colorTable && colors > 0)
        bitmap.colors.assign(image.colorTable->entry, image.colorTable->entry + colors);
    // A bitmap that cannot be drawn is not read: a damaged header may promise billions of rows,
    // and the reader delivers a row for each of them.
    if (bitmap.width > uint32_t(kMaxSide) || bitmap.height > uint32_t(kMaxSide) ||
        bitmap.rowBytes > kMaxRowBytes || uint64_t(bitmap.width) * bitmap.height > kMaxPixels) {
        bitmap.height = 0;
        return bitmap;
    }
    if (budget && !budget->take(bitmapBytes(image))) {
        bitmap.height = 0;
        bitmap.overBudget = true;
        return bitmap;
    }
    bitmap.budgeted = budget ? bitmapBytes(image) : 0;
    bitmap.rows = wmfhost::readAllRows(image);
    return bitmap;
}

bool drawable(const Bitmap &bitmap)
{
    const uint32_t depth = bitmap.bitsPerPixel;
    return bitmap.width > 0 && bitmap.height > 0 && bitmap.width <= uint32_t(kMaxSide) &&
           bitmap.height <= uint32_t(kMaxSide) &&
           (depth == 1 || depth == 4 || depth == 8 || depth == 24) &&
           bitmap.rowBytes >= neededRowBytes(bitmap) &&
           bitmap.rows.size() >= uint64_t(bitmap.height) * bitmap.rowBytes;
}

cairo_surface_t *bitmapSurface(const Bitmap &bitmap, const ColorEntry *twoColors)
{
    if (!drawable(bitmap))
        return nullptr;
    const uint32_t depth = bitmap.bitsPerPixel;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(bitmap.width),
                                                          int(bitmap.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // A one-bit bitmap without a colour table is black on white; indices past the table black.
    std::vector<ColorEntry> palette = bitmap.colors;
    if (twoColors && depth == 1)
        palette.assign(twoColors, twoColors + 2);
    else if (palette.empty() && depth == 1)
        palette = {{0, 0, 0}, {255, 255, 255}};
    const Alpha alpha = alphaOf(bitmap);
    cairo_surface_flush(surface);
    uint8_t *pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t r = 0; r < bitmap.height; ++r) {
        const uint8_t *row = bitmap.rows.data() + size_t(r) * bitmap.rowBytes;
        const uint32_t y = bitmap.topDown ? r : bitmap.height - 1 - r;
        auto *out = reinterpret_cast<uint32_t *>(pixels + size_t(y) * stride);
        const uint8_t *fourth = alpha == Alpha::None
                                    ? nullptr
                                    : bitmap.fourthBytes.data() + size_t(r) * bitmap.width;
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            if (depth == 24 && fourth) {
                const uint8_t a = fourth[x];
                const bool straight = alpha == Alpha::Straight;
                out[x] = argb(straight ? premultiplied(row[3 * x], a) : row[3 * x],
                              straight ? premultiplied(row[3 * x + 1], a) : row[3 * x + 1],
                              straight ? premultiplied(row[3 * x + 2], a) : row[3 * x + 2], a);
                continue;
            }
            if (depth == 24) {
                out[x] = argb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                continue;
            }
            const uint32_t index = indexAt(row, x, depth);
            out[x] = index < palette.size()
                         ? argb(palette[index].red, palette[index].green, palette[index].blue)
                         : argb(0, 0, 0);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

PlacedImage::PlacedImage(ImageFields &image, wmfhost::MemoryBudget *budget, double pixel,
                         const RecordFacts *facts)
    : image_(&image), budget_(budget), facts_(facts), left_(image.corner3X), top_(image.corner3Y),
      width_(image.corner2X - left_), height_(top_ - image.corner1Y), pixelsWide_(image.width),
      pixelsHigh_(image.height), outputWide_(pixel > 0 ? width_ / pixel : 0),
      outputHigh_(pixel > 0 ? height_ / pixel : 0)
{
}

PlacedImage::PlacedImage(cairo_surface_t *pixels, double left, double top, double width,
                         double height, double pixel)
    : image_(nullptr), budget_(nullptr), facts_(nullptr), left_(left), top_(top), width_(width),
      height_(height), pixelsWide_(uint32_t(cairo_image_surface_get_width(pixels))),
      pixelsHigh_(uint32_t(cairo_image_surface_get_height(pixels))),
      outputWide_(pixel > 0 ? width / pixel : 0), outputHigh_(pixel > 0 ? height / pixel : 0),
      read_(true), surface_(cairo_surface_reference(pixels))
{
}

PlacedImage::~PlacedImage()
{
    cairo_surface_destroy(surface_);
    if (budget_)
        budget_->give(budgeted_);
}

cairo_surface_t *PlacedImage::surface()
{
    if (!read_) {
        read_ = true;
        if (shows()) {
            Bitmap bitmap = readBitmap(*image_, budget_);
            budgeted_ = bitmap.budgeted;
            overBudget_ = bitmap.overBudget;
            if (const std::vector<uint8_t> *fourth = facts_ ? facts_->fourthBytesOf(image_)
                                                            : nullptr)
                bitmap.fourthBytes = *fourth;
            surface_ = bitmapSurface(bitmap);
        }
    }
    return surface_;
}

PatternTable::~PatternTable()
{
    if (budget_)
        for (const auto &[index, held] : patterns_)
            budget_->give(held.bitmap.budgeted);
}

const Bitmap &PatternTable::take(GoPattern &object)
{
    Held &held = patterns_[object.patternIndex];
    if (budget_)
        budget_->give(held.bitmap.budgeted);
    held.bitmap = Bitmap{};
    held.bitmap = readBitmap(object.image, budget_);
    held.serial = ++taken_;
    return held.bitmap;
}

const Bitmap *PatternTable::find(int32_t index) const
{
    const auto found = patterns_.find(index);
    return found == patterns_.end() ? nullptr : &found->second.bitmap;
}

uint64_t PatternTable::serial(int32_t index) const
{
    const auto found = patterns_.find(index);
    return found == patterns_.end() ? 0 : found->second.serial;
}

} // namespace wmfcli
