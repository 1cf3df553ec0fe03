// The shadow of a vector page, the groups of primitives combined with the page, and what of
// them is handed to the vector page as images.
#include "convert/raster_fallback.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "draw/bitmaps.h"

namespace wmfcli {

namespace {

// A group larger than this share of the page, made of pens and fills alone, is drawn as their
// blends where it cannot be said as an image with alpha: an image of most of the page would
// stand in for vectors.
constexpr double kLargestPatch = 0.25;
// A group that may be drawn as blends is, when more than this share of its pixels would be
// copied from the shadow: a few are the edges of a shape drawn twice, smoothed each time.
constexpr double kMostCopied = 1.0 / 16;
// The pens and fills held for blends; a group of more is drawn from the shadow.
constexpr size_t kMostHeld = 4096;
// How far the papers' results may stray from one colour's at one alpha, in levels of 255: the
// rounding of premultiplied pixels.
constexpr int kAlphaSlack = 3;
// A pixel that cannot be said with alpha.
constexpr uint32_t kUnsaid = 0x00FFFFFF;

// The premultiplied pixel that gives the results over white, black and grey paper (opaque
// pixels, 0xAARRGGBB), or kUnsaid.
uint32_t alphaPixel(uint32_t overWhite, uint32_t overBlack, uint32_t overGrey)
{
    constexpr int grey = RasterFallback::kPaperShades[2];
    // 255 - a, from the channel that differs most between white and black paper.
    int clear = 0;
    for (int shift = 0; shift < 24; shift += 8)
        clear = std::max(clear, int(overWhite >> shift & 0xFF) - int(overBlack >> shift & 0xFF));
    uint32_t pixel = uint32_t(255 - clear) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int w = int(overWhite >> shift & 0xFF), b = int(overBlack >> shift & 0xFF),
                  g = int(overGrey >> shift & 0xFF);
        if (abs(w - b - clear) > kAlphaSlack || abs(b + clear * grey / 255 - g) > kAlphaSlack ||
            b > 255 - clear + kAlphaSlack)
            return kUnsaid;
        pixel |= uint32_t(std::min(b, 255 - clear)) << shift;
    }
    return pixel;
}

bool empty(const RasterFallback::PixelBox &box)
{
    return box.width <= 0 || box.height <= 0;
}

bool overlap(const RasterFallback::PixelBox &a, const RasterFallback::PixelBox &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

RasterFallback::PixelBox unite(const RasterFallback::PixelBox &a, const RasterFallback::PixelBox &b)
{
    if (empty(a))
        return b;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
            std::max(a.y + a.height, b.y + b.height) - y};
}

bool contains(const RasterFallback::PixelBox &outer, const RasterFallback::PixelBox &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

uint32_t *row(cairo_surface_t *surface, int y)
{
    return reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(surface) +
                                        size_t(y) *
                                            size_t(cairo_image_surface_get_stride(surface)));
}

uint64_t pixelBytes(int width, int height)
{
    return 4 * uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
}

// Copies from's pixels of the box (in from's pixels) to to's, at (x, y).
void copyPixels(cairo_surface_t *from, const RasterFallback::PixelBox &box, cairo_surface_t *to,
                int x, int y)
{
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    for (int line = 0; line < box.height; ++line)
        memcpy(row(to, y + line) + x, row(from, box.y + line) + box.x, size_t(box.width) * 4);
    cairo_surface_mark_dirty(to);
}

} // namespace

cairo_surface_t *RasterFallback::newPixels(int width, int height)
{
    if (budget_ && !budget_->take(pixelBytes(width, height)))
        return nullptr;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_destroy(surface);
    if (budget_)
        budget_->give(pixelBytes(width, height));
    return nullptr;
}

void RasterFallback::dropPixels(cairo_surface_t *pixels)
{
    if (!pixels)
        return;
    if (budget_)
        budget_->give(pixelBytes(cairo_image_surface_get_width(pixels),
                                 cairo_image_surface_get_height(pixels)));
    cairo_surface_destroy(pixels);
}

RasterFallback::RasterFallback(Backend &vector, const std::optional<ShadowPlacement> &placement,
                               const Background &background, double pixel,
                               wmfhost::MemoryBudget *budget)
    : vector_(vector), budget_(budget), pixel_(pixel)
{
    if (!placement)
        return;
    placement_ = *placement;
    surface_ = newPixels(placement_.pixelsWide, placement_.pixelsHigh);
    if (!surface_)
        return;
    cr_ = cairo_create(surface_);
    shadow_.emplace(cr_, cairoPlacement(), background);
}

RasterFallback::~RasterFallback()
{
    closePapers();
    shadow_.reset();
    if (cr_)
        cairo_destroy(cr_);
    dropPixels(surface_);
}

CairoPlacement RasterFallback::cairoPlacement() const
{
    CairoPlacement shadow;
    shadow.left = placement_.left;
    shadow.top = placement_.top;
    shadow.scaleX = placement_.pixelsWide / placement_.unitsWide;
    shadow.scaleY = placement_.pixelsHigh / placement_.unitsHigh;
    return shadow;
}

void RasterFallback::finish()
{
    flush();
}

template <class Draw> bool RasterFallback::grouped(bool combines, Draw draw)
{
    if (!shadow_)
        return false;
    if (!combines) {
        flush();
        draw(*shadow_);
        return false;
    }
    draw(*shadow_);
    const PixelBox box = shadow_->lastCombined();
    if (empty(box))
        return true;
    if (!empty(group_) && !overlap(group_, box))
        flush();
    if (!papersLost_ && !widen(box)) {
        closePapers();
        papersLost_ = true;
    }
    group_ = unite(group_, box);
    if (!papersLost_)
        for (Paper &paper : papers_)
            draw(*paper.backend);
    return true;
}

// The papers over the group's box and the primitive's: a larger set takes what the smaller
// holds.
bool RasterFallback::widen(const PixelBox &box)
{
    if (papers_[0].surface && contains(group_, box))
        return true;
    const PixelBox wider = unite(group_, box);
    bool opened = true;
    for (size_t i = 0; i < papers_.size(); ++i) {
        cairo_surface_t *kept = papers_[i].surface;
        papers_[i].surface = nullptr;
        closePaper(papers_[i]);
        opened = opened && openPaper(papers_[i], wider, kPaperShades[i]);
        if (opened && kept)
            copyPixels(kept, {0, 0, group_.width, group_.height}, papers_[i].surface,
                       group_.x - wider.x, group_.y - wider.y);
        dropPixels(kept);
    }
    return opened;
}

// Paper of one grey over the box of shadow pixels, drawn on as the shadow is.
bool RasterFallback::openPaper(Paper &paper, const PixelBox &box, int shade)
{
    paper.surface = newPixels(box.width, box.height);
    if (!paper.surface)
        return false;
    paper.cr = cairo_create(paper.surface);
    cairo_translate(paper.cr, -box.x, -box.y);
    const double level = shade / 255.0;
    paper.backend.emplace(paper.cr, cairoPlacement(), Background{true, level, level, level});
    return true;
}

void RasterFallback::closePapers()
{
    for (Paper &paper : papers_)
        closePaper(paper);
}

void RasterFallback::closePaper(Paper &paper)
{
    paper.backend.reset();
    if (paper.cr)
        cairo_destroy(paper.cr);
    dropPixels(paper.surface);
    paper.cr = nullptr;
    paper.surface = nullptr;
}

// Figures of regions and pattern paints point into what the page replaces as it goes: a group
// with one is not held.
void RasterFallback::hold(const Figure &figure, const Paint *paint, const Pen *pen)
{
    if (!holdable_)
        return;
    if (figure.kind == Figure::Kind::Region || (paint && paint->kind == PaintKind::Pattern) ||
        held_.size() >= kMostHeld) {
        holdable_ = false;
        held_.clear();
        return;
    }
    Held held;
    held.figure = figure;
    if (figure.kind == Figure::Kind::Points && figure.points) {
        const int32_t count = figure.points->count;
        held.pointWords.reserve(1 + size_t(count) * 2);
        held.pointWords.push_back(count);
        for (int32_t i = 0; i < count; ++i) {
            held.pointWords.push_back(figure.points->point[i].x);
            held.pointWords.push_back(figure.points->point[i].y);
        }
    }
    if (paint)
        held.paint = *paint;
    if (pen)
        held.pen = *pen;
    held_.push_back(std::move(held));
}

void RasterFallback::flush()
{
    if (!empty(group_)) {
        const double share = double(group_.width) * group_.height /
                             (double(placement_.pixelsWide) * placement_.pixelsHigh);
        const bool blends = holdable_ && share > kLargestPatch;
        if (papersLost_ || !handAlpha(blends)) {
            if (blends)
                for (Held &held : held_) {
                    if (!held.pointWords.empty())
                        held.figure.points = reinterpret_cast<const PointList *>(
                            held.pointWords.data());
                    if (held.paint && held.pen)
                        vector_.fillAndStroke(held.figure, *held.paint, *held.pen);
                    else if (held.paint)
                        vector_.fill(held.figure, *held.paint);
                    else
                        vector_.stroke(held.figure, *held.pen);
                }
            else
                handShadow();
        }
    }
    closePapers();
    group_ = {};
    papersLost_ = false;
    held_.clear();
    holdable_ = true;
}

// The group as one image with alpha, cut to the pixels it changes. A pixel whose results over
// the three papers are those of one colour c at one alpha a (c + (1 - a) times the paper: a
// pixel left alone, one of a colour of its own, an edge that covers part of it) takes them; any
// other (an inversion, a colour that masks each bit otherwise) is copied from the shadow, where
// it was made over the page below. False, with nothing handed over, when over fewer than all
// of the group's pixels a limit of copies is given and exceeded.
bool RasterFallback::handAlpha(bool limited)
{
    const PixelBox box = group_;
    cairo_surface_t *pixels = newPixels(box.width, box.height);
    if (!pixels)
        return false;
    for (Paper &paper : papers_)
        cairo_surface_flush(paper.surface);
    cairo_surface_flush(surface_);
    const uint64_t mostCopied = limited ? uint64_t(kMostCopied * double(box.width) * box.height)
                                        : UINT64_MAX;
    uint64_t copied = 0;
    int left = box.width, top = box.height, right = -1, bottom = -1;
    for (int y = 0; y < box.height; ++y) {
        const uint32_t *over[3] = {row(papers_[0].surface, y), row(papers_[1].surface, y),
                                   row(papers_[2].surface, y)};
        const uint32_t *shadow = row(surface_, box.y + y) + box.x;
        uint32_t *out = row(pixels, y);
        for (int x = 0; x < box.width; ++x) {
            uint32_t pixel = alphaPixel(over[0][x], over[1][x], over[2][x]);
            if (pixel == kUnsaid) {
                if (++copied > mostCopied) {
                    dropPixels(pixels);
                    return false;
                }
                pixel = shadow[x];
            }
            out[x] = pixel;
            if (pixel >> 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    cairo_surface_mark_dirty(pixels);
    if (right >= left) {
        const PixelBox changed{left, top, right - left + 1, bottom - top + 1};
        cairo_surface_t *cut = newPixels(changed.width, changed.height);
        if (cut) {
            copyPixels(pixels, changed, cut, 0, 0);
            handOver(cut, {box.x + left, box.y + top, changed.width, changed.height});
            dropPixels(cut);
        }
    }
    dropPixels(pixels);
    return true;
}

// The shadow's pixels of the group's box: what the group made of the page below it.
void RasterFallback::handShadow()
{
    cairo_surface_t *patch = newPixels(group_.width, group_.height);
    if (!patch)
        return;
    copyPixels(surface_, group_, patch, 0, 0);
    handOver(patch, group_);
    dropPixels(patch);
}

// Pixels over the box of shadow pixels, as an image on the vector page.
void RasterFallback::handOver(cairo_surface_t *pixels, const PixelBox &box)
{
    const double unitX = placement_.unitsWide / placement_.pixelsWide;
    const double unitY = placement_.unitsHigh / placement_.pixelsHigh;
    PlacedImage image(pixels, placement_.left + box.x * unitX, placement_.top - box.y * unitY,
                      box.width * unitX, box.height * unitY, pixel_);
    vector_.image(image, Blit{});
}

void RasterFallback::fill(const Figure &figure, const Paint &paint)
{
    if (grouped(paint.op != kPatCopy, [&](CairoBackend &page) { page.fill(figure, paint); }))
        hold(figure, &paint, nullptr);
    else
        vector_.fill(figure, paint);
}

void RasterFallback::stroke(const Figure &figure, const Pen &pen)
{
    if (grouped(pen.op != kPatCopy, [&](CairoBackend &page) { page.stroke(figure, pen); }))
        hold(figure, nullptr, &pen);
    else
        vector_.stroke(figure, pen);
}

void RasterFallback::fillAndStroke(const Figure &figure, const Paint &paint, const Pen &pen)
{
    if (paint.op != kPatCopy || pen.op != kPatCopy) {
        fill(figure, paint);
        stroke(figure, pen);
        return;
    }
    grouped(false, [&](CairoBackend &page) { page.fillAndStroke(figure, paint, pen); });
    vector_.fillAndStroke(figure, paint, pen);
}

void RasterFallback::image(PlacedImage &image, const Blit &blit)
{
    if (grouped(blit.op != kSrcCopy, [&](CairoBackend &page) { page.image(image, blit); }))
        holdable_ = false;
    else
        vector_.image(image, blit);
}

void RasterFallback::text(const TextRun &run)
{
    grouped(false, [&](CairoBackend &page) { page.text(run); });
    vector_.text(run);
}

void RasterFallback::pushClip(const Box &box, ClipKind kind)
{
    grouped(false, [&](CairoBackend &page) { page.pushClip(box, kind); });
    vector_.pushClip(box, kind);
}

void RasterFallback::popClip()
{
    grouped(false, [&](CairoBackend &page) { page.popClip(); });
    vector_.popClip();
}

} // namespace wmfcli
