// What a record says beyond the objects made of it, told to an observer installed beneath the
// interface: a bitmap record's raster operation, the fourth byte of a 32-bit bitmap's pixels, a
// text run's character advances, and whether a font's height was a cell height. The objects
// stay exactly what every host is handed; only a program that links the reader's code itself
// (the converter) can install an observer, since neither the shared library nor the DLL exports
// observeRecords and the installed package does not ship this header. A source without an
// observer pays one test of a pointer at each place that has something to tell.
#pragma once

#include <stdint.h>

#include "wmfsrc/host.h"

namespace wmfsrc {

struct RecordObserver {
    void *context;
    // A bitmap record's GO_IMAGE, or a pattern blit's GO_RECT, about to be handed out or queued:
    // the record's ternary raster operation as stored (the operation's index in bits 16 to 23),
    // and the brush it meets as a GO_FILL would carry it now (its header unset), since no GO_FILL
    // comes ahead of an image.
    void (*blit)(void *context, const GraphicObject *object, uint32_t rasterOp,
                 const GoFill *brush);
    // Pixels of a 32-bit uncompressed bitmap as they are read through its GO_IMAGE's row reader:
    // count pixels of four bytes (blue, green, red, the fourth), of the delivered row rowIndex (0
    // the first one delivered) from the column firstColumn on. A row may come in several pieces.
    void (*widePixels)(void *context, const ImageFields *image, uint32_t rowIndex,
                       uint32_t firstColumn, const uint8_t *pixels, uint32_t count);
    // A GO_TEXT about to be handed out or queued: the advances of its characters as stored, count
    // signed 16-bit little-endian values, one per byte of its text, or none (count 0, advances
    // null); and the device step (stepX, stepY; y up) of one logical unit of advance along the
    // run.
    void (*advances)(void *context, const GraphicObject *text, const uint8_t *advances,
                     uint32_t count, double stepX, double stepY);
    // A GO_FONT about to be handed out or queued: the font record's height as stored, positive
    // for a cell height, negative for a character (em) height.
    void (*font)(void *context, const GraphicObject *font, int32_t storedHeight);
};

// Installs the observer for the records read from now on, or removes it with null; it must
// outlive the source or be removed first.
void observeRecords(WMFsrc *src, const RecordObserver *observer);

} // namespace wmfsrc
