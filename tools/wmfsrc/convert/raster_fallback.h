// A vector page with what it cannot say drawn as pixels. A shadow image of the page is drawn with
// every primitive as a PNG draws it, beside the vector backend; an image whose raster operation
// combines it with the page otherwise than as a copy (a mask, or the picture over it) is drawn
// into the shadow alone, and the vector page is handed the shadow's pixels of just the
// destination it changed, as an image. Pens and fills the vector page draws itself, as blends
// where their operations are no copy.
#pragma once

#include <stdint.h>

#include <optional>

#include <cairo.h>

#include "cairo/cairo_backend.h"
#include "draw/backend.h"

namespace wmfcli {

// The shadow's place: the picture's device box from its top-left corner (left, top), unitsWide
// by unitsHigh, drawn pixelsWide by pixelsHigh.
struct ShadowPlacement {
    int32_t left = 0, top = 0;
    double unitsWide = 1, unitsHigh = 1;
    int pixelsWide = 1, pixelsHigh = 1;
};

class RasterFallback : public Backend {
public:
    // pixel is the vector page's output pixel in device units, by which its images are judged
    // enlarged or reduced.
    RasterFallback(Backend &vector, const ShadowPlacement &placement, const Background &background,
                   double pixel);
    ~RasterFallback() override;
    RasterFallback(const RasterFallback &) = delete;
    RasterFallback &operator=(const RasterFallback &) = delete;

    // Whether the shadow could be made; without it the vector backend draws everything itself.
    bool shadowed() const { return shadow_.has_value(); }

    void fill(const Figure &figure, const Paint &paint) override;
    void stroke(const Figure &figure, const Pen &pen) override;
    void fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen) override;
    void image(PlacedImage &image, const Blit &blit) override;
    void text(const TextRun &run) override;
    void pushClip(const Box &box, ClipKind kind) override;
    void popClip() override;

private:
    void handOver();

    Backend &vector_;
    ShadowPlacement placement_;
    double pixel_;
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    std::optional<CairoBackend> shadow_;
};

} // namespace wmfcli
