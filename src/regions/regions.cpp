// Regions. A stored region is the parameter copy of its META_CREATEREGION record: a 22-byte
// header with the bounding box, then scans of a count c, top, bottom, c / 2 spans of left and
// right, and the count again. The scans are found by walking the data, never past its end; the
// header's scan count is not used. Left and right, top and bottom are handed on unsorted.
//
// META_FILLREGION fills with a brush of its own: unless that brush has once been selected, the
// host receives the named brush's GO_FILL, the region, then the GO_FILL of the state before,
// which restores its fill.
#include "regions/regions.h"

#include <string.h>

#include "base/reader.h"
#include "common/scope_guard.h"
#include "objects/attribute_objects.h"
#include "objects/object_table.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

constexpr uint32_t kRegionHeaderBytes = 22;
constexpr uint32_t kCopiedHeaderBytes = 14;

int32_t mappedX(WMFsrc *src, int32_t x)
{
    int32_t point[2] = {x, 0};
    mapPoint(src, point);
    return point[0];
}

int32_t mappedY(WMFsrc *src, int32_t y)
{
    int32_t point[2] = {0, y};
    mapPoint(src, point);
    return point[1];
}

// The number of scans from the cursor on, or -1 when the last one runs past the data.
int32_t countScans(RecordCursor scans)
{
    int32_t n = 0;
    while (scans.left() > 0) {
        int32_t count;
        if (!scans.readShort(count))
            return -1;
        if (count <= 0)
            break;
        // Top, bottom, the spans and the count again.
        if (!scans.skip(static_cast<uint32_t>(count / 2) * 4 + 6))
            return -1;
        ++n;
    }
    return n;
}

// A GO_REGION of the stored region at the index, its operation not set; null on failure.
GoRegion *regionToShape(WMFsrc *src, int32_t index)
{
    const ObjectSlot *slot = findObjectSlot(src, index);
    const uint8_t *data = slot && slot->inUse ? storedData(*slot) : nullptr;
    if (!data)
        return nullptr;
    // The region's byte count, within the copy that holds it.
    const uint32_t size = slot->dataSize > 0 &&
                                  static_cast<uint32_t>(slot->dataSize) <= slot->dataBytes
                              ? static_cast<uint32_t>(slot->dataSize)
                              : 0;
    // The header's first bytes, copied as they stand, then the bounds' left, top, right and
    // bottom.
    RecordCursor region(data, size);
    FixedFields<kRegionHeaderBytes> header;
    if (!region.fixed(header))
        return nullptr;
    const int32_t scanCount = countScans(region);
    if (scanCount < 0)
        return nullptr;
    const Host host = src->host();
    GoRegion *shape = host.newObject<GoRegion>();
    if (!shape)
        return nullptr;
    ScopeGuard release([&] { host.freeObject(shape); });
    memcpy(shape->regionHeader, header.bytesAt<0, kCopiedHeaderBytes>(), kCopiedHeaderBytes);
    int32_t leftTop[2] = {header.shortAt<14>(), header.shortAt<16>()};
    int32_t rightBottom[2] = {header.shortAt<18>(), header.shortAt<20>()};
    mapPoint(src, leftTop);
    mapPoint(src, rightBottom);
    shape->boundLeft = leftTop[0];
    shape->boundTop = leftTop[1];
    shape->boundRight = rightBottom[0];
    shape->boundBottom = rightBottom[1];
    ScanList *scans = host.newScanList(scanCount);
    if (!scans)
        return nullptr;
    shape->scans = scans;
    // Each scan as counted: the count, top, bottom, the spans' left and right, the count again.
    for (int32_t i = 0; i < scanCount; ++i) {
        int32_t count, top, bottom;
        if (!region.readShort(count) || !region.readShort(top) || !region.readShort(bottom))
            return nullptr;
        ScanEntry &entry = scans->entry[i];
        entry.top = mappedY(src, top);
        entry.bottom = mappedY(src, bottom);
        for (int32_t k = 0; k < count / 2; ++k) {
            int32_t left, right;
            if (!region.readShort(left) || !region.readShort(right))
                return nullptr;
            const int32_t mappedLeft = mappedX(src, left);
            const int32_t mappedRight = mappedX(src, right);
            if (!host.addScanSpan(&entry, mappedLeft, mappedRight))
                return nullptr;
        }
        if (!region.skip(2))
            return nullptr;
    }
    release.release();
    return shape;
}

Outcome regionRecord(WMFsrc *src, GraphicObject **object, uint32_t regionOp)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t index;
    if (!cursor.readShort(index))
        return Outcome::Done;
    GoRegion *shape = regionToShape(src, index);
    if (!shape)
        return failed();
    shape->regionOp = regionOp;
    *object = &shape->object;
    return Outcome::Done;
}

} // namespace

Outcome paintRegion(WMFsrc *src, GraphicObject **object)
{
    return regionRecord(src, object, WMF_REGION_PAINT);
}

Outcome invertRegion(WMFsrc *src, GraphicObject **object)
{
    return regionRecord(src, object, WMF_REGION_INVERT);
}

Outcome fillRegion(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t regionIndex, brushIndex;
    if (!cursor.readShort(regionIndex) || !cursor.readShort(brushIndex))
        return Outcome::Done;
    // A region that cannot be built fails before any brush switch, so none is left behind.
    GoRegion *shape = regionToShape(src, regionIndex);
    if (!shape)
        return failed();
    *object = &shape->object;
    const ObjectSlot *brush = findObjectSlot(src, brushIndex);
    if (!brush || !brush->inUse)
        return Outcome::Done;
    if (brush->selected) {
        shape->regionOp = WMF_REGION_PAINT;
        return Outcome::Done;
    }
    const Host host = src->host();
    // The fill in force before, restored behind the region.
    if (GoFill *before = makeFillObject(src)) {
        if (!src->pending.insertFirst(host, &before->object)) {
            host.freeObject(before);
            host.freeObject(shape);
            *object = nullptr;
            return failed();
        }
    }
    overrideBrushWith(src, *brush, brushIndex);
    shape->regionOp = WMF_REGION_FILL;
    return Outcome::Done;
}

} // namespace wmfsrc
