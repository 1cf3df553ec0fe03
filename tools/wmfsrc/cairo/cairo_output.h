// The outputs Cairo makes: a PNG's image and a PDF's page, each with the context a Cairo backend
// draws into, and their writing once the picture is drawn.
#pragma once

#include <string>

#include <cairo.h>

#include "draw/byte_sink.h"

namespace wmfcli {

class CairoOutput {
public:
    // A PNG's image, width x height pixels.
    CairoOutput(int width, int height);
    // A PDF's page, width x height points, written into sink as it is finished. What the page
    // cannot say (the raster operations) Cairo draws into images of fallbackPerInch pixels to
    // the inch.
    CairoOutput(double widthPoints, double heightPoints, double fallbackPerInch, ByteSink &sink);
    ~CairoOutput();
    CairoOutput(const CairoOutput &) = delete;
    CairoOutput &operator=(const CairoOutput &) = delete;

    cairo_t *context() const { return cr_; }

    // Ends the drawing and writes what is left: a PNG's image into png with its resolution in
    // pixels to the inch, a PDF's page into the sink it was made with. Empty, or why it failed.
    std::string finish(ByteSink *png, double pixelsPerInch);

private:
    cairo_surface_t *surface_;
    cairo_t *cr_;
};

} // namespace wmfcli
