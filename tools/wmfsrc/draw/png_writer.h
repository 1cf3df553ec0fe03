// Writing a Cairo image surface as a PNG file that records its resolution (Cairo's own writer
// cannot), quickly: rendered pictures are large and flat, and a light compression keeps them
// small enough.
#pragma once

#include <string>

#include <cairo.h>

namespace wmfcli {

// Writes the ARGB32 surface through write, as RGB where every pixel is opaque and as RGBA
// otherwise, with the same pixels as cairo_surface_write_to_png_stream, and a pHYs chunk of
// pixelsPerInch. CAIRO_STATUS_WRITE_ERROR when write fails, CAIRO_STATUS_NO_MEMORY when the
// encoder does.
cairo_status_t writePng(cairo_surface_t *surface, double pixelsPerInch, cairo_write_func_t write,
                        void *closure);

} // namespace wmfcli
