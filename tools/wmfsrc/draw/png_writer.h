// Writing a Cairo image surface as a PNG file that records its resolution (Cairo's own writer
// cannot), quickly: rendered pictures are large and flat, and a light compression keeps them
// small enough.
#pragma once

#include <cairo.h>

#include "draw/byte_sink.h"

namespace wmfcli {

// Writes the ARGB32 surface into bytes, as RGB where every pixel is opaque and as RGBA otherwise,
// with the same pixels as cairo_surface_write_to_png_stream, and a pHYs chunk of pixelsPerInch.
// CAIRO_STATUS_WRITE_ERROR when the sink fails, CAIRO_STATUS_NO_MEMORY when the encoder does.
cairo_status_t writePng(cairo_surface_t *surface, double pixelsPerInch, ByteSink &bytes);

} // namespace wmfcli
