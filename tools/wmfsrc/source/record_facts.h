// What the records behind the objects say beyond them, as the reader tells its observer while
// the objects are made and their rows read: a blit's raster operation, the fourth bytes of a
// 32-bit bitmap, a text run's character advances, a font's stored height. The facts of an
// object are kept until the object has been taken (forget), so they never outlive it.
#pragma once

#include <stdint.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "observer/record_observer.h"
#include "wmfsrc/host.h"

namespace wmfcli {

// A run's advances: one per byte of its text, and the device step of one unit along the run.
struct RunAdvances {
    std::vector<int16_t> advances;
    double stepX = 0, stepY = 0;
};

// A blit's ternary raster operation as stored, and the brush it meets.
struct BlitFacts {
    uint32_t rasterOp = 0;
    GoFill brush{};
};

class RecordFacts {
public:
    RecordFacts();
    RecordFacts(const RecordFacts &) = delete;
    RecordFacts &operator=(const RecordFacts &) = delete;

    // Installs the facts as the source's observer.
    void observe(WMFsrc *src) const { wmfsrc::observeRecords(src, &observer_); }

    // What the blit behind a GO_IMAGE or a pattern blit's GO_RECT says, or null when the record
    // was no blit.
    const BlitFacts *blitOf(const GraphicObject *object) const;
    // The fourth bytes of an image's pixels read so far, width by height in delivery order
    // (zero where none was read), or null when it is not a 32-bit uncompressed bitmap.
    const std::vector<uint8_t> *fourthBytesOf(const ImageFields *image) const;
    // A GO_TEXT's advances, or null when its record gave none.
    const RunAdvances *advancesOf(const GraphicObject *text) const;
    // A GO_FONT's stored height, or null when it was not told.
    std::optional<int32_t> storedHeightOf(const GraphicObject *font) const;

    // Drops what was told of the object, which may have been freed: it is not read.
    void forget(const GraphicObject *object);

private:
    static void blit(void *context, const GraphicObject *object, uint32_t rasterOp,
                     const GoFill *brush);
    static void widePixels(void *context, const ImageFields *image, uint32_t rowIndex,
                           uint32_t firstColumn, const uint8_t *pixels, uint32_t count);
    static void advances(void *context, const GraphicObject *text, const uint8_t *advances,
                         uint32_t count, double stepX, double stepY);
    static void font(void *context, const GraphicObject *font, int32_t storedHeight);

    wmfsrc::RecordObserver observer_;
    std::unordered_map<const GraphicObject *, BlitFacts> blits_;
    std::unordered_map<const ImageFields *, std::vector<uint8_t>> fourthBytes_;
    std::unordered_map<const GraphicObject *, RunAdvances> advances_;
    std::unordered_map<const GraphicObject *, int32_t> storedHeights_;
};

} // namespace wmfcli
