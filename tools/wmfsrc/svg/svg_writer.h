// The SVG writer: a host that writes every object the plug-in hands out straight into an SVG
// document as it comes, keeping only the state between objects (pen, fill, font, patterns,
// clips), so that its memory does not grow with the picture.
#pragma once

#include <stdint.h>

#include <memory>

#include <cairo.h>

#include "convert/render_file.h"
#include "wmfsrc/host.h"

namespace wmfcli {

// The page: its physical size, and the part of device space it shows. The view box is in device
// units with y down from the page's top-left corner, the device point (left, top): device point
// (x, y) is (x - left, top - y) there, so coordinates stay whole numbers of units.
struct SvgPage {
    double widthMm = 0, heightMm = 0;
    int32_t left = 0, top = 0;
    int32_t unitsWide = 1, unitsHigh = 1;
    double outputPixel = 1; // device units to an output pixel (1/96 inch) across
};

class SvgWriter {
public:
    // Writes the document's head and the background (none when not painted) through write.
    SvgWriter(const SvgPage &page, const Background &background, cairo_write_func_t write,
              void *closure);
    ~SvgWriter();
    SvgWriter(const SvgWriter &) = delete;
    SvgWriter &operator=(const SvgWriter &) = delete;

    // The patterns kept and the image being drawn take at most bytes together; a bitmap that
    // would take more is left out.
    void limitBitmaps(uint64_t bytes);

    // Strokes every pen at least one output pixel wide, as Renderer::strokeAtLeastAPixel does.
    void strokeAtLeastAPixel(bool on);

    // Writes one object, or takes in the state it carries. The object stays the caller's; the
    // rows of an image or pattern are read here, so draw it before the next getWMFobject.
    void draw(GraphicObject *object);

    // Ends the document and writes what is left; CAIRO_STATUS_WRITE_ERROR when any write failed.
    cairo_status_t finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace wmfcli
