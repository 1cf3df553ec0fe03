// A patch of an image target, drawn into as a copy and combined with the page by a truth table.
#include "cairo/raster_patch.h"

#include <math.h>

#include <algorithm>

namespace wmfcli {

namespace {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb &) const = default;
};

// A premultiplied pixel's colour, straight; white where it is transparent, as paper shows.
Rgb straight(uint32_t pixel, uint8_t paper)
{
    const uint32_t alpha = pixel >> 24;
    if (alpha == 0)
        return {paper, paper, paper};
    auto channel = [&](int shift) {
        return uint8_t(
            std::min<uint32_t>(255, ((pixel >> shift & 0xFF) * 255 + alpha / 2) / alpha));
    };
    return {channel(16), channel(8), channel(0)};
}

uint32_t mixed(uint32_t page, const Rgb &result, uint32_t coverage)
{
    const uint32_t kept = 255 - coverage;
    auto channel = [&](uint8_t value, int shift) {
        return ((value * coverage + (page >> shift & 0xFF) * kept + 127) / 255) << shift;
    };
    const uint32_t alpha = coverage + ((page >> 24) * kept + 127) / 255;
    return alpha << 24 | channel(result.red, 16) | channel(result.green, 8) |
           channel(result.blue, 0);
}

} // namespace

RasterPatch::RasterPatch(cairo_t *target, double x0, double y0, double x1, double y1)
    : target_(target)
{
    cairo_surface_t *page = cairo_get_target(target);
    if (cairo_surface_get_type(page) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    double clipX0, clipY0, clipX1, clipY1;
    cairo_clip_extents(target, &clipX0, &clipY0, &clipX1, &clipY1);
    const double pageWidth = cairo_image_surface_get_width(page);
    const double pageHeight = cairo_image_surface_get_height(page);
    // Each box's corners in device space; the patch is what both boxes and the image share.
    auto deviceBox = [&](double ax, double ay, double bx, double by, double box[4]) {
        box[0] = box[1] = HUGE_VAL;
        box[2] = box[3] = -HUGE_VAL;
        for (double x : {ax, bx})
            for (double y : {ay, by}) {
                double dx = x, dy = y;
                cairo_user_to_device(target, &dx, &dy);
                box[0] = std::min(box[0], dx);
                box[1] = std::min(box[1], dy);
                box[2] = std::max(box[2], dx);
                box[3] = std::max(box[3], dy);
            }
    };
    double drawn[4], clip[4];
    deviceBox(x0, y0, x1, y1, drawn);
    deviceBox(clipX0, clipY0, clipX1, clipY1, clip);
    // A pixel more on each side for the smoothed edges.
    const double x = std::max({0.0, floor(drawn[0]) - 1, floor(clip[0])});
    const double y = std::max({0.0, floor(drawn[1]) - 1, floor(clip[1])});
    const double xEnd = std::min({pageWidth, ceil(drawn[2]) + 1, ceil(clip[2])});
    const double yEnd = std::min({pageHeight, ceil(drawn[3]) + 1, ceil(clip[3])});
    if (!(xEnd > x && yEnd > y))
        return;
    x_ = int(x);
    y_ = int(y);
    width_ = int(xEnd - x);
    height_ = int(yEnd - y);
    painted_ = contextOn(paintedSurface_);
}

RasterPatch::~RasterPatch()
{
    for (cairo_t *cr : {painted_, brush_})
        if (cr)
            cairo_destroy(cr);
    for (cairo_surface_t *surface : {paintedSurface_, brushSurface_})
        if (surface)
            cairo_surface_destroy(surface);
}

cairo_t *RasterPatch::brush()
{
    if (!brush_ && painted_)
        brush_ = contextOn(brushSurface_);
    return brush_;
}

cairo_t *RasterPatch::contextOn(cairo_surface_t *&surface)
{
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_surface_set_device_offset(surface, -x_, -y_);
    cairo_t *cr = cairo_create(surface);
    // The target's clip in device space: boxes, as every clip of the page is.
    cairo_save(target_);
    cairo_identity_matrix(target_);
    cairo_rectangle_list_t *boxes = cairo_copy_clip_rectangle_list(target_);
    cairo_restore(target_);
    if (boxes->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < boxes->num_rectangles; ++i) {
            const cairo_rectangle_t &box = boxes->rectangles[i];
            cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        }
        cairo_clip(cr);
    }
    cairo_rectangle_list_destroy(boxes);
    cairo_matrix_t matrix;
    cairo_get_matrix(target_, &matrix);
    cairo_set_matrix(cr, &matrix);
    return cr;
}

void RasterPatch::combine(RasterOp op, bool sourceIsImage)
{
    if (!painted_)
        return;
    cairo_surface_t *page = cairo_get_target(target_);
    cairo_surface_flush(page);
    cairo_surface_flush(paintedSurface_);
    if (brushSurface_)
        cairo_surface_flush(brushSurface_);
    uint8_t *pageData = cairo_image_surface_get_data(page);
    const int pageStride = cairo_image_surface_get_stride(page);
    const uint8_t *paintedData = cairo_image_surface_get_data(paintedSurface_);
    const uint8_t *brushData = brushSurface_ ? cairo_image_surface_get_data(brushSurface_)
                                             : nullptr;
    const int stride = cairo_image_surface_get_stride(paintedSurface_);
    for (int y = 0; y < height_; ++y) {
        const auto *painted = reinterpret_cast<const uint32_t *>(paintedData + size_t(y) * stride);
        const auto *brush = brushData
                                ? reinterpret_cast<const uint32_t *>(brushData + size_t(y) * stride)
                                : nullptr;
        auto *out = reinterpret_cast<uint32_t *>(pageData + size_t(y_ + y) * pageStride) + x_;
        for (int x = 0; x < width_; ++x) {
            const uint32_t coverage = painted[x] >> 24;
            if (coverage == 0)
                continue;
            const Rgb drawn = straight(painted[x], 0);
            const Rgb pattern = !sourceIsImage ? drawn : brush ? straight(brush[x], 0) : Rgb{};
            const Rgb source = sourceIsImage ? drawn : Rgb{};
            const Rgb before = straight(out[x], 255);
            const Rgb result = {applyRasterOp(op, pattern.red, source.red, before.red),
                                applyRasterOp(op, pattern.green, source.green, before.green),
                                applyRasterOp(op, pattern.blue, source.blue, before.blue)};
            if (result == before)
                continue;
            out[x] = mixed(out[x], result, coverage);
        }
    }
    cairo_surface_mark_dirty_rectangle(page, x_, y_, width_, height_);
}

} // namespace wmfcli
