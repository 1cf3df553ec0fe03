// The PNG writer: Cairo's premultiplied pixels to straight 8-bit rows, through libpng with a
// fast filter and compression level, and the resolution in a pHYs chunk.
#include "draw/png_writer.h"

#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include <png.h>
#include <zlib.h>

namespace wmfcli {

namespace {

// Measured on large renders (see the README): rendered pictures are mostly runs of one colour
// and rows like the one above, so the Up filter with zlib's run-length strategy encodes about
// 3.8 times faster than Cairo's adaptive filters at level 6, for files 1.1 to 1.3 times larger.
// No filter at level 3 is a little faster still but makes files twice as large.
constexpr int kFilter = PNG_FILTER_UP;
constexpr int kStrategy = Z_RLE;

struct Sink {
    ByteSink &bytes;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
};

void writeData(png_structp png, png_bytep data, size_t length)
{
    auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
    if (length > UINT32_MAX || !sink->bytes.write(data, length)) {
        sink->status = CAIRO_STATUS_WRITE_ERROR;
        png_error(png, "write error");
    }
}

void flushData(png_structp) {}

// libpng's own handlers print; the caller names the failure instead.
void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

bool opaque(const unsigned char *data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x)
            if (row[x] >> 24 != 0xFF)
                return false;
    }
    return true;
}

// One row of premultiplied native-endian ARGB to straight R, G, B (and A), rounded as Cairo
// rounds, with fully transparent pixels all zero.
void unpremultiply(const uint32_t *in, int width, bool alpha, png_byte *out)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = in[x];
        const uint32_t a = pixel >> 24;
        uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 0xFF) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        *out++ = png_byte(r);
        *out++ = png_byte(g);
        *out++ = png_byte(b);
        if (alpha)
            *out++ = png_byte(a);
    }
}

// The libpng part, apart so that nothing with a destructor lives across its longjmp.
bool encode(png_structp png, png_infop info, cairo_surface_t *surface, double pixelsPerInch,
            png_byte *row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const bool alpha = !opaque(data, width, height, stride);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const double perMetre = round(pixelsPerInch / 0.0254);
    if (perMetre >= 1 && perMetre <= double(INT32_MAX))
        png_set_pHYs(png, info, png_uint_32(perMetre), png_uint_32(perMetre), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilter);
    png_set_compression_strategy(png, kStrategy);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        unpremultiply(reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride)), width,
                      alpha, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

cairo_status_t writePng(cairo_surface_t *surface, double pixelsPerInch, ByteSink &bytes)
{
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return CAIRO_STATUS_INVALID_FORMAT;
    Sink sink{bytes};
    std::vector<png_byte> row(size_t(cairo_image_surface_get_width(surface)) * 4);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError,
                                              quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return CAIRO_STATUS_NO_MEMORY;
    }
    png_set_write_fn(png, &sink, writeData, flushData);
    const bool written = encode(png, info, surface, pixelsPerInch, row.data());
    png_destroy_write_struct(&png, &info);
    if (written)
        return CAIRO_STATUS_SUCCESS;
    return sink.status != CAIRO_STATUS_SUCCESS ? sink.status : CAIRO_STATUS_NO_MEMORY;
}

} // namespace wmfcli
