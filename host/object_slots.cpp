// The slots of the host's object model: graphic objects made and freed with every block they
// hold, point lists, colour tables, scan lists with their spans, and image copies; each with
// the short path an untracked host takes for the objects of every shape.
#include "host/slots.h"

#include <algorithm>

namespace wmfhost {

// ---- Objects --------------------------------------------------------------------------------

// A zero-filled object with the host's header; the caller has counted the attempt.
GraphicObject *Slots::makeObject(Services &s, int32_t type)
{
    const uint32_t size = objectSize(type);
    void *block = obtain(s, BlockKind::Object, size);
    return block ? stampObject(block, type, size) : nullptr;
}

GraphicObject *Slots::newObject(HostServices *table, int32_t type)
{
    Services &s = of(table);
    if (objectSize(type) == 0) {
        error(s, "newObject: unknown object type %d", type);
        return nullptr;
    }
    return attempt(s) ? makeObject(s, type) : nullptr;
}

// Frees the object and every block its fields refer to.
void Slots::destroyObject(Services &s, GraphicObject *object, const char *slot)
{
    if (!object || !owns(s, object, BlockKind::Object, slot))
        return;
    const Holdings holdings = holdingsOf(object);
    releaseHeld(s, holdings.first, slot);
    releaseHeld(s, holdings.second, slot);
    discard(s, object);
}

void Slots::releaseHeld(Services &s, const HeldBlock &held, const char *slot)
{
    if (!held.block)
        return;
    switch (held.kind) {
    case BlockKind::ScanList:
        destroyScanList(s, static_cast<ScanList *>(held.block), slot);
        return;
    case BlockKind::Object: {
        // Only a GO_RECT is accepted as a clip's shape, so that a clip can never lead back to
        // itself.
        auto *shape = static_cast<GraphicObject *>(held.block);
        if (!owns(s, shape, BlockKind::Object, slot))
            return;
        if (objectType(shape) == GO_RECT)
            destroyObject(s, shape, slot);
        else
            error(s, "%s: clipShape is an object of type %d, not a GO_RECT", slot,
                  objectType(shape));
        return;
    }
    default:
        release(s, held.block, held.kind, slot);
        return;
    }
}

void Slots::freeObject(HostServices *table, GraphicObject *object)
{
    destroyObject(of(table), object, "freeObject");
}

GraphicObject *Slots::pooledNewObject(HostServices *table, int32_t type)
{
    Services &s = of(table);
    const uint32_t size = objectSize(type);
    if (size != 0 && size <= kSmallObjectBytes && attemptSucceeds(s)) {
        if (void *block = s.pool_->reuse(kSmallObjectBytes)) {
            ++s.attempts_;
            std::memset(block, 0, kSmallObjectBytes);
            return stampObject(block, type, size);
        }
    }
    return pooledNewObjectSlowly(s, type);
}

// As newObject, but a small object's block is of the one small-object size, so that it can
// serve the fast path once it is freed.
[[gnu::noinline]] GraphicObject *Slots::pooledNewObjectSlowly(Services &s, int32_t type)
{
    const uint32_t size = objectSize(type);
    if (size == 0 || !attempt(s))
        return nullptr;
    void *block = s.pool_->allocate(std::max<size_t>(size, kSmallObjectBytes), true);
    return block ? stampObject(block, type, size) : nullptr;
}

// An object of a kind that holds at most one plain block is freed here; a region, a clip and
// an object holding two blocks go as by a tracked host.
void Slots::pooledFreeObject(HostServices *table, GraphicObject *object)
{
    if (!object)
        return;
    Services &s = of(table);
    const Holdings holdings = holdingsOf(object);
    void *held = holdings.first.block;
    if (holdings.second.block || !isPlain(holdings.first.kind)) {
        destroyObject(s, object, "freeObject");
        return;
    }
    Pool &pool = *s.pool_;
    if (Pool::isSmall(object) && (!held || Pool::isSmall(held))) {
        if (held)
            pool.recycle(held);
        pool.recycle(object);
        return;
    }
    releaseBoth(pool, held, object);
}

[[gnu::noinline]] void Slots::releaseBoth(Pool &pool, void *held, void *object)
{
    if (held)
        pool.release(held);
    pool.release(object);
}

// ---- Point lists, colour tables, scan lists ---------------------------------------------------

[[gnu::noinline]] PointList *Slots::newPointList(HostServices *table, int32_t n)
{
    Services &s = of(table);
    if (!attempt(s))
        return nullptr;
    return static_cast<PointList *>(obtainArray(s, BlockKind::PointList, n, sizeof(DevicePoint)));
}

void Slots::freePointList(HostServices *table, PointList *list)
{
    release(of(table), list, BlockKind::PointList, "freePointList");
}

PointList *Slots::pooledNewPointList(HostServices *table, int32_t n)
{
    Services &s = of(table);
    // Only lists that fit a small block, so that the size below cannot overflow.
    constexpr int32_t kMostPooledPoints = int32_t(Pool::kClasses * Pool::kGranule /
                                                  sizeof(DevicePoint));
    if (n >= 0 && n < kMostPooledPoints && attemptSucceeds(s)) {
        const size_t size = sizeof(uint32_t) + size_t(n) * sizeof(DevicePoint);
        if (void *reused = s.pool_->reuse(size)) {
            ++s.attempts_;
            std::memset(reused, 0, size);
            auto *list = static_cast<PointList *>(reused);
            list->count = n;
            return list;
        }
    }
    return newPointList(table, n);
}

void Slots::pooledFreePointList(HostServices *table, PointList *list)
{
    pooledMemFree(table, list);
}

ColorTable *Slots::newColorTable(HostServices *table, int32_t n)
{
    Services &s = of(table);
    if (!attempt(s))
        return nullptr;
    return static_cast<ColorTable *>(obtainArray(s, BlockKind::ColorTable, n, sizeof(ColorEntry)));
}

ScanList *Slots::newScanList(HostServices *table, int32_t n)
{
    Services &s = of(table);
    if (!attempt(s))
        return nullptr;
    return static_cast<ScanList *>(obtainArray(s, BlockKind::ScanList, n, sizeof(ScanEntry)));
}

int32_t Slots::addScanSpan(HostServices *table, ScanEntry *entry, int32_t left, int32_t right)
{
    Services &s = of(table);
    if (!entry) {
        error(s, "addScanSpan: null entry");
        return 0;
    }
    if (s.tracker_ && !s.tracker_->holdsScanEntry(entry))
        return 0;
    SpanBlock *spans = loadSpans(entry);
    if (spans && !owns(s, spans, BlockKind::ScanSpans, "addScanSpan"))
        return 0;
    if (!attempt(s))
        return 0;
    if (!spans || spans->count == spans->capacity) {
        constexpr size_t kMaxCapacity = std::min<size_t>(UINT32_MAX,
                                                         (SIZE_MAX - sizeof(SpanBlock)) / 8);
        const size_t capacity = spans ? size_t(spans->capacity) * 2 : 4;
        if (capacity > kMaxCapacity)
            return 0;
        const size_t size = sizeof(SpanBlock) + capacity * 2 * sizeof(int32_t);
        auto *grown = static_cast<SpanBlock *>(spans ? resize(s, spans, size)
                                                     : obtain(s, BlockKind::ScanSpans, size));
        if (!grown)
            return 0;
        grown->capacity = uint32_t(capacity);
        storeSpans(entry, grown);
        spans = grown;
    }
    int32_t *pair = spanPairs(spans) + size_t(spans->count) * 2;
    pair[0] = left;
    pair[1] = right;
    ++spans->count;
    return 1;
}

void Slots::destroyScanList(Services &s, ScanList *list, const char *slot)
{
    if (!list || !owns(s, list, BlockKind::ScanList, slot))
        return;
    for (uint32_t i = 0; i < list->hostHeader; ++i)
        release(s, loadSpans(&list->entry[i]), BlockKind::ScanSpans, slot);
    discard(s, list);
}

void Slots::freeScanList(HostServices *table, ScanList *list)
{
    destroyScanList(of(table), list, "freeScanList");
}

// ---- Image copies -----------------------------------------------------------------------------

ColorTable *Slots::copyColorTable(Services &s, const ColorTable *source)
{
    const int32_t n = colorCount(source);
    auto *copy = static_cast<ColorTable *>(
        obtainArray(s, BlockKind::ColorTable, n, sizeof(ColorEntry)));
    if (copy)
        std::memcpy(copy->entry, source->entry, size_t(n) * sizeof(ColorEntry));
    return copy;
}

// Every row is pulled now: the source's reader lasts only as long as this call.
GraphicObject *Slots::copyImage(HostServices *table, GraphicObject *object)
{
    Services &s = of(table);
    if (!object) {
        error(s, "copyImage: null image");
        return nullptr;
    }
    if (!owns(s, object, BlockKind::Object, "copyImage"))
        return nullptr;
    if (objectType(object) != GO_IMAGE) {
        error(s, "copyImage: object of type %d, not a GO_IMAGE", objectType(object));
        return nullptr;
    }
    ImageFields &source = reinterpret_cast<GoImage *>(object)->image;
    if (!source.readRow) {
        error(s, "copyImage: the image has no row reader");
        return nullptr;
    }
    if (source.colorTable && !owns(s, source.colorTable, BlockKind::ColorTable, "copyImage"))
        return nullptr;
    if (!attempt(s))
        return nullptr;
    if (source.rowBytes != 0 && source.height > kMaxImageCopyBytes / source.rowBytes)
        return nullptr;

    const size_t pixelBytes = size_t(source.height) * source.rowBytes;
    auto *storage = static_cast<ImageStorage *>(
        obtain(s, BlockKind::ImageStorage, sizeof(ImageStorage) + pixelBytes));
    ColorTable *colors = source.colorTable ? copyColorTable(s, source.colorTable) : nullptr;
    auto *copy = reinterpret_cast<GoImage *>(makeObject(s, GO_IMAGE));
    if (!storage || !copy || (source.colorTable && !colors)) {
        release(s, storage, BlockKind::ImageStorage, "copyImage");
        release(s, colors, BlockKind::ColorTable, "copyImage");
        release(s, copy, BlockKind::Object, "copyImage");
        return nullptr;
    }

    storage->rows = source.height;
    storage->rowBytes = source.rowBytes;
    pullRows(source, storedPixels(storage));
    copy->image = source;
    copy->image.colorTable = colors;
    copy->image.unwritten44 = kImageCopyMark;
    copy->image.readRow = readStoredRow;
    copy->image.reader = storage;
    return &copy->object;
}

} // namespace wmfhost
