// The observer's facts, kept by the object they belong to.
#include "source/record_facts.h"

#include <stddef.h>

namespace wmfcli {

RecordFacts::RecordFacts() : observer_{this, blit, widePixels, advances, font} {}

const BlitFacts *RecordFacts::blitOf(const GraphicObject *object) const
{
    const auto found = blits_.find(object);
    return found == blits_.end() ? nullptr : &found->second;
}

const std::vector<uint8_t> *RecordFacts::fourthBytesOf(const ImageFields *image) const
{
    const auto found = fourthBytes_.find(image);
    return found == fourthBytes_.end() ? nullptr : &found->second;
}

const RunAdvances *RecordFacts::advancesOf(const GraphicObject *text) const
{
    const auto found = advances_.find(text);
    return found == advances_.end() ? nullptr : &found->second;
}

std::optional<int32_t> RecordFacts::storedHeightOf(const GraphicObject *font) const
{
    const auto found = storedHeights_.find(font);
    return found == storedHeights_.end() ? std::nullopt : std::optional<int32_t>(found->second);
}

void RecordFacts::forget(const GraphicObject *object)
{
    blits_.erase(object);
    advances_.erase(object);
    storedHeights_.erase(object);
    // Where an image's fields would be: the object may be freed already, so it is not read.
    fourthBytes_.erase(reinterpret_cast<const ImageFields *>(
        reinterpret_cast<const uint8_t *>(object) + offsetof(GoImage, image)));
}

void RecordFacts::blit(void *context, const GraphicObject *object, uint32_t rasterOp,
                       const GoFill *brush)
{
    static_cast<RecordFacts *>(context)->blits_[object] = BlitFacts{rasterOp, *brush};
}

void RecordFacts::widePixels(void *context, const ImageFields *image, uint32_t rowIndex,
                             uint32_t firstColumn, const uint8_t *pixels, uint32_t count)
{
    const uint64_t width = image->width, height = image->height;
    if (rowIndex >= height || firstColumn >= width)
        return;
    std::vector<uint8_t> &bytes = static_cast<RecordFacts *>(context)->fourthBytes_[image];
    // A new image at the address of one whose facts were dropped starts afresh.
    if (bytes.size() != width * height || (rowIndex == 0 && firstColumn == 0))
        bytes.assign(width * height, 0);
    const uint64_t kept = count < width - firstColumn ? count : width - firstColumn;
    uint8_t *out = bytes.data() + rowIndex * width + firstColumn;
    for (uint64_t i = 0; i < kept; ++i)
        out[i] = pixels[4 * i + 3];
}

void RecordFacts::advances(void *context, const GraphicObject *text, const uint8_t *advances,
                           uint32_t count, double stepX, double stepY)
{
    RecordFacts &facts = *static_cast<RecordFacts *>(context);
    if (count == 0) {
        facts.advances_.erase(text);
        return;
    }
    RunAdvances &run = facts.advances_[text];
    run.advances.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        run.advances[i] = int16_t(uint16_t(advances[2 * i] | advances[2 * i + 1] << 8));
    run.stepX = stepX;
    run.stepY = stepY;
}

void RecordFacts::font(void *context, const GraphicObject *font, int32_t storedHeight)
{
    static_cast<RecordFacts *>(context)->storedHeights_[font] = storedHeight;
}

} // namespace wmfcli
