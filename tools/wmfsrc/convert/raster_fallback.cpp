// The shadow of a vector page, and the regions of it handed over as images.
#include "convert/raster_fallback.h"

#include <string.h>

#include "draw/bitmaps.h"

namespace wmfcli {

RasterFallback::RasterFallback(Backend &vector, const ShadowPlacement &placement,
                               const Background &background, double pixel)
    : vector_(vector), placement_(placement), pixel_(pixel)
{
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, placement.pixelsWide,
                                          placement.pixelsHigh);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        return;
    cr_ = cairo_create(surface_);
    CairoPlacement shadow;
    shadow.left = placement.left;
    shadow.top = placement.top;
    shadow.scaleX = placement.pixelsWide / placement.unitsWide;
    shadow.scaleY = placement.pixelsHigh / placement.unitsHigh;
    shadow_.emplace(cr_, shadow, background);
}

RasterFallback::~RasterFallback()
{
    shadow_.reset();
    if (cr_)
        cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// The region the shadow's last primitive combined, as an image on the vector page.
void RasterFallback::handOver()
{
    const CairoBackend::PixelBox &box = shadow_->lastCombined();
    if (box.width <= 0 || box.height <= 0)
        return;
    cairo_surface_t *patch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.width, box.height);
    if (cairo_surface_status(patch) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(patch);
        return;
    }
    cairo_surface_flush(surface_);
    cairo_surface_flush(patch);
    const int from = cairo_image_surface_get_stride(surface_);
    const int to = cairo_image_surface_get_stride(patch);
    const uint8_t *source = cairo_image_surface_get_data(surface_);
    uint8_t *target = cairo_image_surface_get_data(patch);
    for (int y = 0; y < box.height; ++y)
        memcpy(target + size_t(y) * to, source + size_t(box.y + y) * from + size_t(box.x) * 4,
               size_t(box.width) * 4);
    cairo_surface_mark_dirty(patch);
    const double unitX = placement_.unitsWide / placement_.pixelsWide;
    const double unitY = placement_.unitsHigh / placement_.pixelsHigh;
    PlacedImage image(patch, placement_.left + box.x * unitX, placement_.top - box.y * unitY,
                      box.width * unitX, box.height * unitY, pixel_);
    cairo_surface_destroy(patch);
    vector_.image(image, Blit{});
}

void RasterFallback::fill(const Figure &figure, const Paint &paint)
{
    if (shadow_)
        shadow_->fill(figure, paint);
    vector_.fill(figure, paint);
}

void RasterFallback::stroke(const Figure &figure, const Pen &pen)
{
    if (shadow_)
        shadow_->stroke(figure, pen);
    vector_.stroke(figure, pen);
}

void RasterFallback::fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
{
    if (shadow_)
        shadow_->fillAndStroke(figure, paint, pen);
    vector_.fillAndStroke(figure, paint, pen);
}

void RasterFallback::image(PlacedImage &image, const Blit &blit)
{
    if (!shadow_) {
        vector_.image(image, blit);
        return;
    }
    shadow_->image(image, blit);
    if (blit.op == kSrcCopy)
        vector_.image(image, blit);
    else
        handOver();
}

void RasterFallback::text(const TextRun &run)
{
    if (shadow_)
        shadow_->text(run);
    vector_.text(run);
}

void RasterFallback::pushClip(const Box &box, ClipKind kind)
{
    if (shadow_)
        shadow_->pushClip(box, kind);
    vector_.pushClip(box, kind);
}

void RasterFallback::popClip()
{
    if (shadow_)
        shadow_->popClip();
    vector_.popClip();
}

} // namespace wmfcli
