// The host storage behind scan entries and image copies, read back: colour and scan counts, a
// scan entry's spans, an image copy's rows, and every row of an image pulled at once.
#include "host/object_model.h"

#include <algorithm>

namespace wmfhost {

int32_t readStoredRow(ImageFields *image, uint8_t *row)
{
    auto *storage = static_cast<ImageStorage *>(image->reader);
    if (!storage || storage->nextRow >= storage->rows)
        return -1;
    std::memcpy(row, storedPixels(storage) + size_t(storage->nextRow) * storage->rowBytes,
                storage->rowBytes);
    ++storage->nextRow;
    return int32_t(std::min<uint32_t>(storage->rows - storage->nextRow, INT32_MAX));
}

void pullRows(ImageFields &image, uint8_t *pixels)
{
    bool delivering = image.readRow != nullptr;
    for (uint32_t r = 0; r < image.height; ++r) {
        uint8_t *row = pixels + size_t(r) * image.rowBytes;
        const int32_t rowsLeft = delivering ? image.readRow(&image, row) : -1;
        if (rowsLeft < 0)
            std::memset(row, 0, image.rowBytes);
        if (rowsLeft <= 0)
            delivering = false;
    }
}

int32_t colorCount(const ColorTable *table)
{
    return table ? int32_t(table->hostHeader) : 0;
}

int32_t scanCount(const ScanList *list)
{
    return list ? int32_t(list->hostHeader) : 0;
}

std::vector<std::pair<int32_t, int32_t>> scanSpans(const ScanEntry *entry)
{
    std::vector<std::pair<int32_t, int32_t>> spans;
    if (SpanBlock *block = loadSpans(entry))
        for (uint32_t i = 0; i < block->count; ++i)
            spans.emplace_back(spanPairs(block)[2 * i], spanPairs(block)[2 * i + 1]);
    return spans;
}

std::vector<uint8_t> readAllRows(ImageFields &image)
{
    if (image.rowBytes != 0 && image.height > (SIZE_MAX - 1) / image.rowBytes)
        return {};
    // One spare byte, so that even an image of empty rows hands the reader a real buffer.
    std::vector<uint8_t> pixels(size_t(image.height) * image.rowBytes + 1);
    pullRows(image, pixels.data());
    pixels.pop_back();
    return pixels;
}

} // namespace wmfhost
