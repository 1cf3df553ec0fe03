// Cairo's image and PDF surfaces for the converter's outputs, and their writing.
#include "cairo/cairo_output.h"

#include <algorithm>

#include <cairo-pdf.h>

#include "draw/png_writer.h"

namespace wmfcli {

namespace {

constexpr double kPointsPerInch = 72;

cairo_status_t writeToSink(void *closure, const unsigned char *data, unsigned int length)
{
    return static_cast<ByteSink *>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                 : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

CairoOutput::CairoOutput(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
}

CairoOutput::CairoOutput(double widthPoints, double heightPoints, double fallbackPerInch,
                         ByteSink &sink)
    : surface_(cairo_pdf_surface_create_for_stream(writeToSink, &sink, widthPoints, heightPoints)),
      cr_(cairo_create(surface_))
{
    // Cairo counts its resolution per 72 of the surface's units, which are points here.
    const double perCairoInch = std::max(fallbackPerInch * 72 / kPointsPerInch, 1e-3);
    cairo_surface_set_fallback_resolution(surface_, perCairoInch, perCairoInch);
}

CairoOutput::~CairoOutput()
{
    if (cr_)
        cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::string CairoOutput::finish(ByteSink *png, double pixelsPerInch)
{
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_status_t status = cairo_surface_status(surface_);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (png)
            status = writePng(surface_, pixelsPerInch, *png);
        cairo_surface_finish(surface_);
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface_);
    }
    return status == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(status);
}

} // namespace wmfcli
