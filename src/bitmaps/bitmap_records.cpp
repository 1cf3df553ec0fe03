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
    {kSrcInvert, kBlack},  // S xor D
    {kSrcAnd, kWhite},     // S and D
    {kMergePaint, kWhite}, // not S or D
    {kSrcPaint, kBlack},   // S or D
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

struct BitmapParams {
    uint32_t rasterOp;
    int32_t sourceHeight, sourceWidth; // 0 where the record has none
    int32_t sourceY, sourceX;
    int32_t destHeight, destWidth, destY, destX;
};

// The 16-bit field at the offset, or 0 for a field the record lacks.
bool shortAt(RecordCursor params, int8_t at, int32_t &value)
{
    value = 0;
    return at == kNoField || (params.skip(static_cast<uint32_t>(at)) && params.readShort(value));
}

bool readBitmapParams(const RecordCursor &params, const BitmapLayout &layout, BitmapParams &p)
{
    RecordCursor rasterOp = params;
    return rasterOp.readLong(p.rasterOp) &&
           shortAt(params, layout.sourceHeightAt, p.sourceHeight) &&
           shortAt(params, layout.sourceWidthAt, p.sourceWidth) &&
           shortAt(params, layout.sourceYAt, p.sourceY) &&
           shortAt(params, layout.sourceXAt, p.sourceX) &&
           shortAt(params, layout.destHeightAt, p.destHeight) &&
           shortAt(params, layout.destWidthAt, p.destWidth) &&
           shortAt(params, layout.destYAt, p.destY) && shortAt(params, layout.destXAt, p.destX);
}

// The brush the operation meets is the current one, which no GO_FILL may have carried yet.
void tellBlit(WMFsrc *src, const GraphicObject *object, uint32_t rasterOp)
{
    const RecordObserver *observer = src->observer;
    if (!observer)
        return;
    GoFill brush{};
    describeFill(src, &brush);
    observer->blit(observer->context, object, rasterOp, &brush);
}

// True when the operation leaves the destination as it was with this image as the source.
bool blitChangesNothing(WMFsrc *src, uint32_t rasterOp, const ImageFields &image)
{
    for (const NeutralSource &n : kNeutralSources)
        if (n.rasterOp == rasterOp)
            return rowsAllOf(src, src->dibReader, image.colorTable, n.color);
    return false;
}

Outcome bitmapRecordOf(WMFsrc *src, GraphicObject **object, const BitmapLayout &layout)
{
    *object = nullptr;
    // The parameters and the first bytes of the bitmap, within the record.
    const uint32_t paramBytes = layout.bitmapAt;
    RecordCursor ahead, params;
    BitmapParams blit;
    if (!peekRecordBytes(src, paramBytes + 4, ahead) || !ahead.sub(paramBytes, params) ||
        !readBitmapParams(params, layout, blit))
        return failed();
    // The destination kept: nothing to draw, whatever the bitmap holds.
    if (blit.rasterOp == kDestinationKept)
        return Outcome::Done;
    int32_t p1[2] = {blit.destX, blit.destY};
    int32_t p2[2] = {p1[0] + blit.destWidth, p1[1] + blit.destHeight};
    DIBReader &reader = src->dibReader;
    reader.width = blit.sourceWidth;
    reader.height = blit.sourceHeight;
    // META_DIBBITBLT's size is its source's as well as its destination's.
    if (layout.rule == SourceRule::FromTopWithin) {
        reader.width = blit.destWidth < 0 ? -blit.destWidth : blit.destWidth;
        reader.height = blit.destHeight < 0 ? -blit.destHeight : blit.destHeight;
    }
    reader.sourceX = blit.sourceX;
    reader.sourceY = blit.sourceY;
    reader.sourceRule = layout.rule;
    consumeRecordBytes(src, paramBytes);

    const Host host = src->host();
    GoImage *image = host.newObject<GoImage>();
    if (!image)
        return failed();
    ImageFields &f = image->image;
    const Outcome read = layout.deviceDependent ? readDDB(src, &f, &reader)
                                                : readDIB(src, &f, &reader);
    if (read == Outcome::Failed) {
        host.freeObject(image);
        return failed();
    }
    // A source rectangle that holds none of the bitmap copies nothing.
    if (reader.sourceEmpty || blitChangesNothing(src, blit.rasterOp, f)) {
        host.freeObject(image);
        detachRows(src);
        return Outcome::Done;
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
    if (blit.sourceHeight != 0 && (blit.sourceHeight > 0) != (blit.destHeight > 0) &&
        blit.destHeight != 0)
        f.topDown ^= 1;
    if (src->mapping.windowExtY < 0)
        f.topDown ^= 1;
    tellBlit(src, &image->object, blit.rasterOp);
    *object = &image->object;
    return Outcome::Done;
}

// The rectangle of a pattern blit and the fill ahead of it; no object for an operation that
// keeps the destination.
Outcome patternBlit(WMFsrc *src, GraphicObject **object, uint32_t rasterOp, int32_t h, int32_t w,
                    int32_t y, int32_t x)
{
    if (rasterOp == kDestinationKept)
        return Outcome::Done;
    GoRect *rect = src->host().newObject<GoRect>();
    if (!rect)
        return failed();
    int32_t p1[2] = {x, y};
    int32_t p2[2] = {x + w, y + h};
    mapPoint(src, p1);
    mapPoint(src, p2);
    rect->x1 = p1[0];
    rect->y1 = p1[1];
    rect->x2 = p2[0];
    rect->y2 = p2[1];
    // The fill ahead of the rectangle has no outline; the next one brings the real pen back.
    overridePen(src, kPenNull, 1, colorRefOf(kWhite));
    for (const PatternFill &fill : kPatternFills) {
        if (fill.rasterOp != rasterOp)
            continue;
        overrideRasterOp(src, hostRasterOp(fill.r2Mode));
        if (fill.solid)
            overrideBrush(src, kBrushSolid, colorRefOf(fill.color), src->current.brushHatch);
    }
    tellBlit(src, &rect->object, rasterOp);
    *object = &rect->object;
    return Outcome::Done;
}

} // namespace

Outcome bitmapRecord(WMFsrc *src, GraphicObject **object)
{
    const BitmapLayout *layout = bitmapLayoutOf(src->records.recordFunction);
    if (!layout) {
        *object = nullptr;
        return failed();
    }
    return bitmapRecordOf(src, object, *layout);
}

Outcome patBlt(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    // A record that cannot be buffered stays unread; the next call skips it.
    if (!takeRecord(src, cursor))
        return failed();
    uint32_t rasterOp;
    int32_t h, w, y, x;
    if (!cursor.readLong(rasterOp) || !cursor.readShort(h) || !cursor.readShort(w) ||
        !cursor.readShort(y) || !cursor.readShort(x))
        return Outcome::Done;
    return patternBlit(src, object, rasterOp, h, w, y, x);
}

Outcome blitWithoutBitmap(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    // The raster operation first; the destination's height, width, y and x last.
    const uint32_t size = cursor.left();
    uint32_t rasterOp;
    int32_t h, w, y, x;
    if (!cursor.readLong(rasterOp) || size < 12 || !cursor.skip(size - 12) ||
        !cursor.readShort(h) || !cursor.readShort(w) || !cursor.readShort(y) ||
        !cursor.readShort(x))
        return Outcome::Done;
    return patternBlit(src, object, rasterOp, h, w, y, x);
}

} // namespace wmfsrc
