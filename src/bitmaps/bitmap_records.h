// The bitmap records (META_BITBLT, META_STRETCHBLT, META_DIBBITBLT, META_DIBSTRETCHBLT,
// META_STRETCHDIB) as images on their destination rectangles, and the pattern blits
// (META_PATBLT, and the blit records that carry no bitmap) as rectangles painted with the
// current brush.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// Where a bitmap record's parameters stand, as byte offsets in its parameters (16-bit values,
// but the 32-bit raster operation at 0), where its bitmap starts, the bitmap's kind and how its
// source rectangle picks the pixels. kNoField for a field the record lacks.
constexpr int8_t kNoField = -1;

struct BitmapLayout {
    int32_t function;
    // The dispatcher hands a record of at least this many parameter bytes to the handler; a
    // shorter blit record carries no bitmap and is a pattern blit.
    int32_t carriesBitmapFrom;
    uint32_t bitmapAt; // the bitmap's first byte, behind every parameter
    int8_t sourceHeightAt, sourceWidthAt, sourceYAt, sourceXAt;
    int8_t destHeightAt, destWidthAt, destYAt, destXAt;
    bool deviceDependent; // the older records' Bitmap16 instead of a DIB
    SourceRule rule;
};

// One row per bitmap record, in function order; a new bitmap record is a row here and one in
// the record table that takes its threshold from it.
constexpr BitmapLayout kBitmapLayouts[] = {
    // A device-dependent bitmap is taken whole (META_BITBLT) or cropped by the source size from
    // its top-left corner (META_STRETCHBLT); its source origin is not read.
    {0x0922, 20, 16, kNoField, kNoField, 4, 6, 8, 10, 12, 14, true, SourceRule::Size},
    // META_DIBBITBLT: height and width are the source's and the destination's at once.
    {0x0940, 20, 16, kNoField, kNoField, 4, 6, 8, 10, 12, 14, false, SourceRule::FromTopWithin},
    {0x0B23, 24, 20, 4, 6, 8, 10, 12, 14, 16, 18, true, SourceRule::Size},
    {0x0B41, 24, 20, 4, 6, 8, 10, 12, 14, 16, 18, false, SourceRule::FromTop},
    // META_STRETCHDIB: the colour usage at 4 is not read. Its two numbers differ the other way
    // from the others': every other record carries a bitmap from its parameters and the DIB's
    // header size on (bitmapAt + 4), but META_STRETCHDIB is handed over from 20 bytes, two fewer
    // than its own 22, since it has no form without a bitmap to tell apart: a record of 20 to
    // 25 bytes fails in the handler, which cannot read its parameters and bitmap, rather than
    // being passed over as a pattern blit.
    {0x0F43, 20, 22, 6, 8, 10, 12, 14, 16, 18, 20, false, SourceRule::FromBottom},
};

// Every field lies behind the raster operation and in front of the bitmap, and the rows rise.
constexpr bool bitmapLayoutsFit()
{
    int32_t previous = -1;
    for (const BitmapLayout &l : kBitmapLayouts) {
        const int8_t fields[] = {l.sourceHeightAt, l.sourceWidthAt, l.sourceYAt, l.sourceXAt,
                                 l.destHeightAt,   l.destWidthAt,   l.destYAt,   l.destXAt};
        for (int8_t at : fields)
            if (at != kNoField && (at < 4 || static_cast<uint32_t>(at) + 2 > l.bitmapAt))
                return false;
        if (l.function <= previous || l.destXAt == kNoField || l.carriesBitmapFrom <= 0)
            return false;
        previous = l.function;
    }
    return true;
}
static_assert(bitmapLayoutsFit(), "a bitmap record's field lies outside its parameters");

// The row of a record function, or null.
constexpr const BitmapLayout *bitmapLayoutOf(int32_t function)
{
    for (const BitmapLayout &layout : kBitmapLayouts)
        if (layout.function == function)
            return &layout;
    return nullptr;
}

constexpr int32_t carriesBitmapFrom(int32_t function)
{
    const BitmapLayout *layout = bitmapLayoutOf(function);
    return layout ? layout->carriesBitmapFrom : 0;
}

// The handler of every row: Done with the image, or with null when the blit changes nothing;
// Failed when the bitmap is refused.
Outcome bitmapRecord(WMFsrc *src, GraphicObject **object);

// Done with the rectangle, whose GO_FILL is due, or with null when nothing is painted.
Outcome patBlt(WMFsrc *src, GraphicObject **object);
// A blit record too short to carry a bitmap: its destination is its last four parameters.
Outcome blitWithoutBitmap(WMFsrc *src, GraphicObject **object);

} // namespace wmfsrc
