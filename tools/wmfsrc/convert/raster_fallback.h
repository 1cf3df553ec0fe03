// A vector page with what it cannot say drawn as pixels. Primitives whose raster operation
// combines them with the page otherwise than as a copy come in groups: a mask and its image, or
// a pattern inverted, masked and inverted again. A group is drawn as a PNG draws it onto white,
// black and grey paper, and into a shadow image of the whole page. The vector page is handed one
// image with alpha over the pixels the group changes: where the three results are those of one
// colour at one alpha (a pixel left alone, one in a colour of its own, the smoothed edge of
// either), that colour and alpha, which are right over any page; elsewhere the shadow's pixel,
// made over the page below. A group larger than a quarter of the page made of pens and fills
// alone, which would otherwise stand in for most of the page as an image, is drawn as the blends
// of their operations instead.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>
#include <vector>

#include <cairo.h>

#include "cairo/cairo_backend.h"
#include "draw/backend.h"
#include "host/memory_budget.h"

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
    // enlarged or reduced. Without a placement every primitive goes to the vector page as it
    // comes, its operation drawn as a blend: for a picture that combines nothing with the page.
    // The budget, when given, outlives the fallback.
    RasterFallback(Backend &vector, const std::optional<ShadowPlacement> &placement,
                   const Background &background, double pixel,
                   wmfhost::MemoryBudget *budget = nullptr);
    ~RasterFallback() override;
    RasterFallback(const RasterFallback &) = delete;
    RasterFallback &operator=(const RasterFallback &) = delete;

    // Whether the shadow could be made; without it the vector backend draws everything itself.
    bool shadowed() const { return shadow_.has_value(); }
    // Hands the group still open to the vector page: before the page is finished.
    void finish();

    void fill(const Figure &figure, const Paint &paint) override;
    void stroke(const Figure &figure, const Pen &pen) override;
    void fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen) override;
    void image(PlacedImage &image, const Blit &blit) override;
    void text(const TextRun &run) override;
    void pushClip(const Box &box, ClipKind kind) override;
    void popClip() override;

    using PixelBox = CairoBackend::PixelBox;
    // The papers a group is drawn onto, in levels of 255: white, black and a grey between.
    static constexpr int kPaperShades[3] = {255, 0, 128};

private:
    // The group's drawing onto one colour of paper, over the group's box of shadow pixels.
    struct Paper {
        cairo_surface_t *surface = nullptr;
        cairo_t *cr = nullptr;
        std::optional<CairoBackend> backend;
    };
    // A pen or fill of the group, kept to be drawn as a blend: its figure's points are its own,
    // as a PointList's words (the count, then x and y of each point).
    struct Held {
        Figure figure;
        std::vector<int32_t> pointWords;
        std::optional<Paint> paint;
        std::optional<Pen> pen;
    };

    // Draws the primitive into the shadow and, when it combines with the page, adds it to the
    // group: true when the vector page is not to draw it as it comes.
    template <class Draw> bool grouped(bool combines, Draw draw);
    // An image of width by height pixels to be written, taken from the budget, or null; and its
    // end, which gives the bytes back.
    cairo_surface_t *newPixels(int width, int height);
    void dropPixels(cairo_surface_t *pixels);
    CairoPlacement cairoPlacement() const;
    bool widen(const PixelBox &box);
    bool openPaper(Paper &paper, const PixelBox &box, int shade);
    void closePaper(Paper &paper);
    void closePapers();
    void hold(const Figure &figure, const Paint *paint, const Pen *pen);
    // Hands the group to the vector page and starts none.
    void flush();
    bool handAlpha(bool limited);
    void handShadow();
    void handOver(cairo_surface_t *pixels, const PixelBox &box);

    Backend &vector_;
    wmfhost::MemoryBudget *budget_;
    ShadowPlacement placement_;
    double pixel_;
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    std::optional<CairoBackend> shadow_;

    // The group: its box of shadow pixels (empty when none is open), the papers over it, and
    // its pens and fills while every one of them can be held.
    PixelBox group_;
    std::array<Paper, 3> papers_;
    bool papersLost_ = false;
    std::vector<Held> held_;
    bool holdable_ = true;
};

} // namespace wmfcli
