// Bitmap records and pattern blits. Raster operations are not interpreted: a bitmap is drawn
// over what is below it, and a pattern blit is a rectangle painted with the current brush and
// no outline. An image's rows stay in the record for the host to pull through its row reader
// before its next getWMFobject call.
#include "bitmaps/bitmap_records.h"

#include "bitmaps/dib.h"
#include "common/gdi_codes.h"
#include "objects/attribute_objects.h"
#include "records/reader.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {


// Where the parameters in front of a record's DIB stand, as offsets from the record's first
// parameter byte (the 32-bit raster operation first; -1 for a field the record lacks).
struct BitmapLayout {
    uint32_t paramBytes;
    int32_t sourceHeight, sourceWidth;
    int32_t destHeight, destWidth, destY, destX;
};

constexpr BitmapLayout kDibBitBlt = {16, -1, -1, 8, 10, 12, 14};
constexpr BitmapLayout kDibStretchBlt = {20, 4, 6, 12, 14, 16, 18};
constexpr BitmapLayout kStretchDib = {22, 6, 8, 14, 16, 18, 20};

int32_t bitmapRecord(WMFsrc *src, GraphicObject **object, const BitmapLayout &layout)
{
    *object = nullptr;
    // The parameters and the DIB's header size, within the record.
    if (!bufferRecordBytes(src, layout.paramBytes + 4))
        return 0;
    const uint8_t *p = src->records.readPtr;
    auto field = [p](int32_t offset) { return offset < 0 ? 0 : readShort(p + offset); };
    const int32_t sourceHeight = field(layout.sourceHeight);
    const int32_t destHeight = field(layout.destHeight);
    const int32_t destWidth = field(layout.destWidth);
    int32_t p1[2] = {field(layout.destX), field(layout.destY)};
    int32_t p2[2] = {p1[0] + destWidth, p1[1] + destHeight};
    DIBReader &reader = src->dibReader;
    reader.width = field(layout.sourceWidth);
    reader.height = sourceHeight;
    consumeRecordBytes(src, layout.paramBytes);

    const Host host = src->host();
    GoImage *image = host.newObject<GoImage>();
    if (!image)
        return 0;
    if (!readDIB(src, &image->image, &reader)) {
        host.freeObject(image);
        return 0;
    }
    mapPoint(src, p1);
    mapPoint(src, p2);
    ImageFields &f = image->image;
    const int32_t minX = p1[0] < p2[0] ? p1[0] : p2[0], maxX = p1[0] < p2[0] ? p2[0] : p1[0];
    const int32_t minY = p1[1] < p2[1] ? p1[1] : p2[1], maxY = p1[1] < p2[1] ? p2[1] : p1[1];
    f.corner1X = minX;
    f.corner1Y = minY;
    f.corner2X = maxX;
    f.corner2Y = maxY;
    f.corner3X = minX;
    f.corner3Y = maxY;
    // A source and a destination of opposite heights flip the rows, and so does a window whose
    // y grows downwards.
    if (sourceHeight != 0 && (sourceHeight > 0) != (destHeight > 0) && destHeight != 0)
        f.topDown ^= 1;
    if (src->mapping.windowExtY < 0)
        f.topDown ^= 1;
    *object = &image->object;
    return 1;
}

} // namespace

int32_t dibBitBlt(WMFsrc *src, GraphicObject **object)
{
    return bitmapRecord(src, object, kDibBitBlt);
}

int32_t dibStretchBlt(WMFsrc *src, GraphicObject **object)
{
    return bitmapRecord(src, object, kDibStretchBlt);
}

int32_t stretchDIB(WMFsrc *src, GraphicObject **object)
{
    return bitmapRecord(src, object, kStretchDib);
}

int32_t patBlt(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    // A record that cannot be buffered stays unread; the next call skips it.
    if (!takeRecord(src, cursor))
        return 0;
    int32_t h, w, y, x;
    if (!cursor.skip(4) || !cursor.readShort(h) || !cursor.readShort(w) || !cursor.readShort(y) ||
        !cursor.readShort(x))
        return 1;
    GoRect *rect = src->host().newObject<GoRect>();
    if (!rect)
        return 0;
    int32_t p1[2] = {x, y};
    int32_t p2[2] = {x + w, y + h};
    mapPoint(src, p1);
    mapPoint(src, p2);
    rect->x1 = p1[0];
    rect->y1 = p1[1];
    rect->x2 = p2[0];
    rect->y2 = p2[1];
    // The fill ahead of the rectangle has no outline; the next one brings the real pen back.
    overridePen(src, kPenNull, 1, Color{255, 255, 255});
    *object = &rect->object;
    return 1;
}

} // namespace wmfsrc
