// Bitmap records and pattern blits. Objects carry no raster operation: a bitmap is drawn over
// what is below it, and a pattern blit is a rectangle painted with the current brush and no
// outline. What the raster operation says is kept where the objects can say it: a blit that
// leaves the destination as it is yields nothing, and a pattern blit that inverts, blackens or
// whitens gets a fill that does so. An image's rows stay in the record for the host to pull
// through its row reader before its next getWMFobject call.
#include "bitmaps/bitmap_records.h"

#include "base/reader.h"
#include "bitmaps/dib.h"
#include "common/gdi_codes.h"
#include "objects/attribute_objects.h"
#include "state/attributes.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

// Ternary raster operations, by the format's codes.
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kDstInvert = 0x00550009;
constexpr uint32_t kPatInvert = 0x005A0049;
constexpr uint32_t kSrcInvert = 0x00660046;
constexpr uint32_t kSrcAnd = 0x008800C6;
constexpr uint32_t kDestinationKept = 0x00AA0029;
constexpr uint32_t kMergePaint = 0x00BB0226;
constexpr uint32_t kSrcPaint = 0x00EE0086;
constexpr uint32_t kWhiteness = 0x00FF0062;

constexpr Color kBlack = {0, 0, 0};
constexpr Color kWhite = {255, 255, 255};

// The operations with a source that change nothing where every source pixel is one colour:
// black for the ones that or it in, white for the ones that and it in.
struct NeutralSource {
    uint32_t rasterOp;
    Color color;
};

constexpr NeutralSource kNeutralSources[] = {
    {kSrcInvert, kBlack},   // S xor D
    {kSrcAnd, kWhite},      // S and D
    {kMergePaint, kWhite},  // not S or D
    {kSrcPaint, kBlack},    // S or D
};

// The pattern blits whose fill differs from a plain copy of the brush: the host's raster
// operation (an R2_ mode's), and the solid colour that replaces the brush, if any.
struct PatternFill {
    uint32_t rasterOp;
    int32_t r2Mode;
    bool solid;
    Color color;
};

constexpr PatternFill kPatternFills[] = {
    {kBlackness, kR2CopyPen, true, kBlack},
    // Exclusive or with white inverts.
    {kDstInvert, kR2Not, true, kWhite},
    {kPatInvert, kR2XorPen, false, kBlack},
    {kWhiteness, kR2CopyPen, true, kWhite},
};

// Where the parameters in front of a record's bitmap stand, as offsets from the record's first
// parameter byte (the 32-bit raster operation first; -1 for a field the record lacks).
struct BitmapLayout {
    uint32_t paramBytes;
    int32_t sourceHeight, sourceWidth;
    int32_t destHeight, destWidth, destY, destX;
    bool deviceDependent;      // the older records' bitmap instead of a DIB
};

constexpr BitmapLayout kBitBlt = {16, -1, -1, 8, 10, 12, 14, true};
constexpr BitmapLayout kStretchBlt = {20, 4, 6, 12, 14, 16, 18, true};
constexpr BitmapLayout kDibBitBlt = {16, -1, -1, 8, 10, 12, 14, false};
constexpr BitmapLayout kDibStretchBlt = {20, 4, 6, 12, 14, 16, 18, false};
constexpr BitmapLayout kStretchDib = {22, 6, 8, 14, 16, 18, 20, false};

// True when the operation leaves the destination as it was with this image as the source.
bool blitChangesNothing(WMFsrc *src, uint32_t rasterOp, const ImageFields &image)
{
    for (const NeutralSource &n : kNeutralSources)
        if (n.rasterOp == rasterOp)
            return rowsAllOf(src, src->dibReader, image.colorTable, n.color);
    return false;
}

int32_t bitmapRecord(WMFsrc *src, GraphicObject **object, const BitmapLayout &layout)
{
    *object = nullptr;
    // The parameters and the first bytes of the bitmap, within the record.
    if (!bufferRecordBytes(src, layout.paramBytes + 4))
        return 0;
    const uint8_t *p = src->records.readPtr;
    const uint32_t rasterOp = readLong(p);
    // The destination kept: nothing to draw, whatever the bitmap holds.
    if (rasterOp == kDestinationKept)
        return 1;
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
    ImageFields &f = image->image;
    const int32_t read = layout.deviceDependent ? readDDB(src, &f, &reader)
                                                : readDIB(src, &f, &reader);
    if (!read) {
        host.freeObject(image);
        return 0;
    }
    if (blitChangesNothing(src, rasterOp, f)) {
        host.freeObject(image);
        reader.rowsDone = -1;
        return 1;
    }
    mapPoint(src, p1);
    mapPoint(src, p2);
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

// The rectangle of a pattern blit and the fill ahead of it; no object for an operation that
// keeps the destination.
int32_t patternBlit(WMFsrc *src, GraphicObject **object, uint32_t rasterOp, int32_t h, int32_t w,
                    int32_t y, int32_t x)
{
    if (rasterOp == kDestinationKept)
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
    overridePen(src, kPenNull, 1, kWhite);
    for (const PatternFill &fill : kPatternFills) {
        if (fill.rasterOp != rasterOp)
            continue;
        overrideRasterOp(src, hostRasterOp(fill.r2Mode));
        if (fill.solid)
            overrideBrush(src, kBrushSolid, fill.color, src->current.brushHatch);
    }
    *object = &rect->object;
    return 1;
}

} // namespace

int32_t bitBlt(WMFsrc *src, GraphicObject **object)
{
    return bitmapRecord(src, object, kBitBlt);
}

int32_t stretchBlt(WMFsrc *src, GraphicObject **object)
{
    return bitmapRecord(src, object, kStretchBlt);
}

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
    const uint8_t *rasterOp = cursor.take(4);
    int32_t h, w, y, x;
    if (!rasterOp || !cursor.readShort(h) || !cursor.readShort(w) || !cursor.readShort(y) ||
        !cursor.readShort(x))
        return 1;
    return patternBlit(src, object, readLong(rasterOp), h, w, y, x);
}

int32_t blitWithoutBitmap(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return 0;
    // The raster operation first; the destination's height, width, y and x last.
    const uint32_t size = cursor.left();
    const uint8_t *rasterOp = cursor.take(4);
    int32_t h, w, y, x;
    if (!rasterOp || size < 12 || !cursor.skip(size - 12) || !cursor.readShort(h) ||
        !cursor.readShort(w) || !cursor.readShort(y) || !cursor.readShort(x))
        return 1;
    return patternBlit(src, object, readLong(rasterOp), h, w, y, x);
}

} // namespace wmfsrc
