// Bitmap decoding: the header and colours of a device-independent bitmap (or of the older
// records' device-dependent one) into a GO_IMAGE's image fields, and the row readers that the
// host calls afterwards, one row per call, to pull the pixels straight out of the record buffer.
#pragma once

#include <stdint.h>

#include "base/context.h"

namespace wmfsrc {

// Reads the DIB that starts at the read position of the current record. The reader's width
// and height hold the caller's preset source size (0 for the bitmap's own). Done with the read
// position at the first pixel row; Failed when the bitmap is refused or does not fit, with
// nothing allocated.
Outcome readDIB(WMFsrc *src, ImageFields *image, DIBReader *reader);

// Reads the device-dependent bitmap of META_BITBLT and META_STRETCHBLT the same way, top row
// first: one plane of one bit per pixel, delivered as a black-and-white one-bit image, or of 24
// or 32 bits (blue, green, red, and a fourth byte at 32), delivered as 24-bit rows as a DIB's
// are; Failed for any other depth.
Outcome readDDB(WMFsrc *src, ImageFields *image, DIBReader *reader);

// Detaches the row reader of the record's image, which then delivers no more rows: the host
// moved on, or the picture starts afresh.
inline void detachRows(WMFsrc *src)
{
    src->dibReader.rowsDone = -1;
}

// True when every pixel that the image's rows would deliver stands for the colour. Judged only
// for uncompressed bitmaps whose rows the record holds and the buffer takes whole (it may
// refill once); false for anything else. Consumes nothing.
bool rowsAllOf(WMFsrc *src, const DIBReader &reader, const ColorTable *table, Color color);

} // namespace wmfsrc
