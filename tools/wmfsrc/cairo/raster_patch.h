// Raster operations applied exactly on an image: what a primitive paints is drawn as a copy into
// a patch of transparent pixels over just the part of the page it can reach, then combined with
// the page pixel by pixel through the operation's truth table, as GDI combines a pen, a brush or
// a bitmap with what is below. The edges that Cairo smooths weigh the result by their coverage.
#pragma once

#include <stdint.h>

#include <cairo.h>

#include "draw/draw_state.h"

namespace wmfcli {

class RasterPatch {
public:
    // A patch of the context's image target over the device box of the user-space extents
    // (x0, y0, x1, y1), cut to the context's clip and the image; empty when nothing is left.
    RasterPatch(cairo_t *target, double x0, double y0, double x1, double y1);
    ~RasterPatch();
    RasterPatch(const RasterPatch &) = delete;
    RasterPatch &operator=(const RasterPatch &) = delete;

    bool empty() const { return !painted_; }
    // The patch's box in the image's pixels.
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A context on the painted patch, with the target's transform and clip: what the primitive
    // paints goes here, as a copy. The brush patch, made on first call, takes the pattern of an
    // operation that reads it.
    cairo_t *painted() const { return painted_; }
    cairo_t *brush();

    // Combines the painted patch with the target: as the pattern (sourceIsImage false) or as the
    // source with the brush patch as the pattern, each pixel weighed by the painted coverage. A
    // transparent page pixel reads as white paper, and stays transparent where the result is
    // white paper again.
    void combine(RasterOp op, bool sourceIsImage);

private:
    cairo_t *contextOn(cairo_surface_t *&surface);

    cairo_t *target_;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    cairo_surface_t *paintedSurface_ = nullptr, *brushSurface_ = nullptr;
    cairo_t *painted_ = nullptr, *brush_ = nullptr;
};

} // namespace wmfcli
