// The functions the module imports from its JavaScript host (module "wmfjs"): the bytes of a
// picture's input, and what the reader's observer is told beyond the objects. Each takes the
// picture's id, the number the JavaScript side gave wmfjs_open.
#pragma once

#include <stdint.h>

#include "wmfsrc/host.h"

#define WMFJS_IMPORT(name) __attribute__((import_module("wmfjs"), import_name(#name)))

extern "C" {

// Copies up to count bytes from the input's position into dst and moves on; the bytes copied.
WMFJS_IMPORT(read) int32_t wmfjsRead(int32_t picture, void *dst, int32_t count);
// Moves the input's position to offset from its start; 1 done, 0 outside the input.
WMFJS_IMPORT(seek) int32_t wmfjsSeek(int32_t picture, int32_t offset);
// The input's position.
WMFJS_IMPORT(tell) int32_t wmfjsTell(int32_t picture);

// A bitmap record's GO_IMAGE, or a pattern blit's GO_RECT: its raster operation as stored and
// the brush it meets (a GoFill).
WMFJS_IMPORT(blit)
void wmfjsBlit(int32_t picture, const void *object, uint32_t rasterOp, const void *brush);
// Pixels of a 32-bit bitmap's delivered row, four bytes each (blue, green, red, the fourth).
WMFJS_IMPORT(widePixels)
void wmfjsWidePixels(int32_t picture, const void *image, uint32_t rowIndex, uint32_t firstColumn,
                     const uint8_t *pixels, uint32_t count);
// A GO_TEXT's advances (count signed 16-bit values, or none) and the device step of one unit.
WMFJS_IMPORT(advances)
void wmfjsAdvances(int32_t picture, const void *text, const uint8_t *advances, uint32_t count,
                   double stepX, double stepY);
// A GO_FONT's height as the font record stores it.
WMFJS_IMPORT(font) void wmfjsFont(int32_t picture, const void *font, int32_t storedHeight);

// The services' transformPoint done by the JavaScript host, for a picture opened with
// WMFJS_TRANSFORM_IN_JS: the measure of what a service costs on the other side.
WMFJS_IMPORT(transformPoint) void wmfjsTransformPoint(int32_t point[2], Transform *transform);
}
