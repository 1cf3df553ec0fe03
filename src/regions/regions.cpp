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
#include "common/gdi_codes.h"
#include "common/scope_guard.h"
#include "objects/attribute_objects.h"
#include "objects/object_table.h"
#include "objects/pattern_table.h"
#include "objects/selection.h"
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

// The number of scans, or -1 when the last one runs past the data.
int32_t countScans(const uint8_t *data, uint32_t size)
{
    int32_t n = 0;
    uint64_t at = kRegionHeaderBytes;
    while (at < size) {
        if (at + 2 > size)
            return -1;
        const int32_t c = readShort(data + at);
        if (c <= 0)
            break;
        at += static_cast<uint64_t>(c / 2) * 4 + 8;
        ++n;
        if (at > size)
            return -1;
    }
    return n;
}

// A GO_REGION of the stored region at the index, its operation not set; null on failure.
GoRegion *regionToShape(WMFsrc *src, int32_t index)
{
    const ObjectSlot *slot = findObjectSlot(src, index);
    if (!slot || !slot->inUse || !slot->data)
        return nullptr;
    // The region's byte count, within the copy that holds it.
    const uint32_t size = slot->dataSize > 0 && static_cast<uint32_t>(slot->dataSize) <= slot->dataBytes
                              ? static_cast<uint32_t>(slot->dataSize)
                              : 0;
    if (size < kRegionHeaderBytes)
        return nullptr;
    const uint8_t *data = slot->data;
    const int32_t scanCount = countScans(data, size);
    if (scanCount < 0)
        return nullptr;
    const Host host = src->host();
    GoRegion *shape = host.newObject<GoRegion>();
    if (!shape)
        return nullptr;
    ScopeGuard release([&] { host.freeObject(shape); });
    memcpy(shape->regionHeader, data, kCopiedHeaderBytes);
    int32_t leftTop[2] = {readShort(data + 14), readShort(data + 16)};
    int32_t rightBottom[2] = {readShort(data + 18), readShort(data + 20)};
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
    const uint8_t *scan = data + kRegionHeaderBytes;
    for (int32_t i = 0; i < scanCount; ++i) {
        const int32_t spans = readShort(scan) / 2;
        ScanEntry &entry = scans->entry[i];
        entry.top = mappedY(src, readShort(scan + 2));
        entry.bottom = mappedY(src, readShort(scan + 4));
        const uint8_t *span = scan + 6;
        for (int32_t k = 0; k < spans; ++k, span += 4) {
            const int32_t left = mappedX(src, readShort(span));
            const int32_t right = mappedX(src, readShort(span + 2));
            if (!host.addScanSpan(&entry, left, right))
                return nullptr;
        }
        scan = span + 2;
    }
    release.release();
    return shape;
}

int32_t regionRecord(WMFsrc *src, GraphicObject **object, uint32_t regionOp)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return 0;
    int32_t index;
    if (!cursor.readShort(index))
        return 1;
    GoRegion *shape = regionToShape(src, index);
    if (!shape)
        return 0;
    shape->regionOp = regionOp;
    *object = &shape->object;
    return 1;
}

// Makes the brush of the slot current for one fill; the next GO_FILL puts the saved one back.
void switchBrush(WMFsrc *src, const ObjectSlot &brush, int32_t brushIndex)
{
    CurrentObjects &c = src->current;
    AttributeObjects &d = src->dirty;
    d.savedBrushStyle = c.brushStyle;
    d.savedBrushColor = c.brushColor;
    d.savedBrushHatch = c.brushHatch;
    d.brushOverride = 1;
    if (brush.recordFunction == kMetaDibCreatePatternBrush) {
        c.brushStyle = kBrushDibPattern;
        const int32_t position = findPattern(src, brushIndex);
        if (position >= 0) {
            c.brushHatch = position;
            d.fillDirty = 1;
        }
    } else if (brush.recordFunction == kMetaCreateBrushIndirect) {
        selectStoredBrush(src, brush);
    }
}

} // namespace

int32_t paintRegion(WMFsrc *src, GraphicObject **object)
{
    return regionRecord(src, object, WMF_REGION_PAINT);
}

int32_t invertRegion(WMFsrc *src, GraphicObject **object)
{
    return regionRecord(src, object, WMF_REGION_INVERT);
}

int32_t fillRegion(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return 0;
    int32_t regionIndex, brushIndex;
    if (!cursor.readShort(regionIndex) || !cursor.readShort(brushIndex))
        return 1;
    // A region that cannot be built fails before any brush switch, so none is left behind.
    GoRegion *shape = regionToShape(src, regionIndex);
    if (!shape)
        return 0;
    *object = &shape->object;
    const ObjectSlot *brush = findObjectSlot(src, brushIndex);
    if (!brush || !brush->inUse)
        return 1;
    if (brush->selected) {
        shape->regionOp = WMF_REGION_PAINT;
        return 1;
    }
    const Host host = src->host();
    // The fill in force before, restored behind the region.
    if (GoFill *before = makeFillObject(src)) {
        if (!host.queueInsert(&src->pending, &before->object, kQueueHead)) {
            host.freeObject(before);
            host.freeObject(shape);
            *object = nullptr;
            return 0;
        }
    }
    switchBrush(src, *brush, brushIndex);
    shape->regionOp = WMF_REGION_FILL;
    return 1;
}

} // namespace wmfsrc
