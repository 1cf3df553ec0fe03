// DIB decoding: the bitmap header and colours of a device-independent bitmap into a GO_IMAGE's
// image fields, and the row readers that the host calls afterwards, one row per call, to pull
// the pixels straight out of the record buffer.
#pragma once

#include <stdint.h>

#include "boundary/context.h"

namespace wmfsrc {

// Reads the DIB that starts at the read position of the current record. The reader's width
// and height hold the caller's preset source size (0 for the bitmap's own). 1 on success, with
// the read position at the first pixel row; 0 when the bitmap is refused or does not fit,
// with nothing allocated.
int32_t readDIB(WMFsrc *src, ImageFields *image, DIBReader *reader);

} // namespace wmfsrc
