// The Cairo backend: the page's primitives drawn with Cairo, and Pango for text, in device space,
// into any Cairo context (a PNG's image, a PDF's page, a test's surface). On an image, raster
// operations combine with the page's pixels exactly, as GDI combines them.
#pragma once

#include <stdint.h>

#include <cairo.h>

#include "draw/backend.h"

namespace wmfcli {

// How the picture's device space, y up, lies on the context, whose current transform is kept
// underneath: the device point (left, top) at the context's origin, a device unit scaleX by
// scaleY units of the context. outputPixel is one output pixel in context units: 1 on an image,
// 1/96 inch on a vector page.
struct CairoPlacement {
    int32_t left = 0, top = 0;
    double scaleX = 1, scaleY = 1;
    double outputPixel = 1;
};

class CairoBackend : public Backend {
public:
    // Paints the whole target with the background first, white unless given.
    CairoBackend(cairo_t *cr, const CairoPlacement &placement, const Background &background = {});
    ~CairoBackend() override;
    CairoBackend(const CairoBackend &) = delete;
    CairoBackend &operator=(const CairoBackend &) = delete;

    // One output pixel in device units, measured along x: the page's pixel.
    double pixel() const;

    // The pixels of the image that the last primitive combined with the page through its raster
    // operation (left, top, width, height); empty after a primitive drawn otherwise.
    struct PixelBox {
        int x = 0, y = 0, width = 0, height = 0;
    };
    const PixelBox &lastCombined() const { return lastCombined_; }

    void fill(const Figure &figure, const Paint &paint) override;
    void stroke(const Figure &figure, const Pen &pen) override;
    void image(PlacedImage &image, const Blit &blit) override;
    void text(const TextRun &run) override;
    void pushClip(const Box &box, ClipKind kind) override;
    void popClip() override;

private:
    // What each primitive paints, on the backend's context or on a patch of it, with its mix.
    void fillOn(cairo_t *cr, const Figure &figure, const Paint &paint, const RasterMix &mix);
    void strokeOn(cairo_t *cr, const Figure &figure, const Pen &pen, const RasterMix &mix);
    void imageOn(cairo_t *cr, PlacedImage &image);
    void drawHatchLines(cairo_t *cr, const Paint &paint, const RasterMix &mix);
    cairo_pattern_t *patternPaint(const Paint &paint);

    cairo_t *cr_;
    // The context draws into an image, whose pixels an operation can read: operations apply
    // exactly; elsewhere they are drawn as blends.
    bool exact_;
    PixelBox lastCombined_;
    double pictureHeight_; // the top of the picture, in device units
    double outputPixel_;   // context units
    // The source of the last pattern fill, for the pattern and colours it was made of.
    cairo_pattern_t *patternPaint_ = nullptr;
    uint64_t patternSerial_ = 0;
    std::array<ColorEntry, 2> patternColors_{};
};

} // namespace wmfcli
