// Bitmaps: the delivered formats and refusals, the row readers (plain, run-length, bit fields)
// with their worked pixels, padding of one-bit images, cropping, truncation, the image records'
// corners and row order, and pattern blits.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using BitmapTest = HostTest;
using Types = std::vector<int32_t>;
using Rows = std::vector<Bytes>;

// The three constants are the 32-bit raster operations that blit records open with: the first
// copies the source, the second ors it into the destination and the third leaves the destination
// as it was, whatever the source holds.
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint32_t kSrcPaint = 0x00EE0086;
constexpr uint32_t kDestinationKept = 0x00AA0029;

// The device-dependent bitmap of META_BITBLT and META_STRETCHBLT: type, width, height, bytes
// per row, planes, bits per pixel, then the rows, top row first.
Bytes ddbBytes(int width, int height, int widthBytes, const std::vector<Bytes> &rows,
               unsigned planes = 1, unsigned bitsPerPixel = 1)
{
    // The type word is written as 0. Height and widthBytes are not checked against the rows
    // passed, so a test can declare 3 rows and hand over 2 to get a bitmap whose record ends
    // early.
    Params p;
    p.s16(0).s16(width).s16(height).s16(widthBytes).u8(planes).u8(bitsPerPixel);
    for (const Bytes &row : rows)
        p.bytes(row);
    return p.data();
}

// The image, rows and colors are filled when the first object is a GO_IMAGE and stay empty
// otherwise; a refused bitmap shows as a first type of 0. When the picture does not open, types is
// empty as well, so front() needs a picture that opened.
struct Decoded {
    Types types;
    ImageFields image{};
    Rows rows;
    std::vector<std::vector<uint8_t>> colors;
};

// Opens a picture whose first drawing record is a bitmap record and reads the image's rows.
Decoded decode(wmfhost::Services &services, Metafile m, uint32_t padBilevel = 0)
{
    // The picture was taken by value, so the end record goes into a copy. A caller must leave it
    // out of its own picture.
    m.eof();
    Session session(services, m.bare());
    // The option is set before the session opens, so it is in place before any record is read.
    session.info().padBilevel = padBilevel;
    Decoded d;
    if (!session.open())
        return d;
    Object first = session.next();
    d.types.push_back(typeOf(first));
    if (typeOf(first) == GO_IMAGE) {
        d.image = as<GoImage>(first).image;
        // The rows have to be read before the next object is pulled: from then on readRow answers
        // -1, as RowsEndWhenTheHostMovesOn shows.
        d.rows = readRows(d.image);
        // The colours are copied out while the session lives, so the tests compare values and need
        // not follow the pointer left in d.image. An RGB image has no table, and its colors stay
        // empty.
        if (const ColorTable *t = d.image.colorTable)
            for (int32_t i = 0; i < wmfhost::colorCount(t); ++i)
                d.colors.push_back({t->entry[i].red, t->entry[i].green, t->entry[i].blue});
    }
    // The remaining types show how the picture ended: GO_END after a good one, 0 where a record
    // failed.
    for (int32_t type : session.pullTypes())
        d.types.push_back(type);
    return d;
}

// The pixels are stored exactly as passed, so the caller supplies the padding of each row to four
// bytes, or the run-length codes. A negative height declares a top-down bitmap.
Dib simple(int bitCount, uint32_t compression, int width, int height, Bytes pixels)
{
    Dib dib;
    dib.bitCount = bitCount;
    dib.compression = compression;
    dib.width = width;
    dib.height = height;
    dib.pixels = std::move(pixels);
    // Depths 1, 4 and 8 get 2, 16 and 256 colours, and depths above 8 none. Entry i is {i, i + 1,
    // i + 2} cut to 8 bits, so entry 1 is {1, 2, 3} and entry 255 wraps to {255, 0, 1}.
    const int colors = bitCount <= 8 ? 1 << bitCount : 0;
    for (int i = 0; i < colors; ++i)
        dib.palette.push_back({uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)});
    // Compression 3 stores three colour masks. The red one follows the depth, while green and blue
    // are the 5-5-5 masks at every depth; the 32-bit fields case still expects whole bytes, so its
    // result does not hang on those two.
    if (compression == 3)
        dib.masks = {bitCount == 16 ? 0x7C00u : 0xFF0000u, 0x03E0, 0x001F};
    return dib;
}

// The stored bytes include padding or run-length codes, and row is what the host must receive
// without them. rowBytes is the width in bits rounded up to bytes: 3 pixels take 1 byte at 1 bit,
// 2 at 4 bits and 9 at 24 bits.
struct DeliveredFormatsCase {
    const char *name;
    int bitCount;
    uint32_t compression;
    Bytes stored; // one row, 3 pixels wide
    uint32_t bitsPerPixel, colorModel, rowBytes, colors;
    Bytes row;
};

std::vector<DeliveredFormatsCase> deliveredFormatsCases()
{
    // Stored pixels run blue, green, red and are delivered red first, so {1, 2, 3} becomes {3, 2,
    // 1}; the fourth byte of a 32-bit pixel is dropped whatever its value. In the 4-bit run-length
    // case, three pixels from 0x12 are 1, 2, 1, packed as 0x12, 0x10 with the spare half byte
    // zero.
    return {
        {"1_bit", 1, 0, {0xA0, 0, 0, 0}, 1, WMF_COLOR_BILEVEL, 1, 2, {0xA0}},
        {"4_bit", 4, 0, {0x12, 0x30, 0, 0}, 4, WMF_COLOR_PALETTE, 2, 16, {0x12, 0x30}},
        {"8_bit", 8, 0, {1, 2, 3, 0}, 8, WMF_COLOR_PALETTE, 3, 256, {1, 2, 3}},
        {"24_bit",
         24,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0},
         24,
         WMF_COLOR_RGB,
         9,
         0,
         {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"32_bit_rgb",
         32,
         0,
         {1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0},
         24,
         WMF_COLOR_RGB,
         9,
         0,
         {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"32_bit_fields",
         32,
         3,
         {1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF},
         24,
         WMF_COLOR_RGB,
         9,
         0,
         {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"8_bit_rle", 8, 1, {3, 7, 0, 1}, 8, WMF_COLOR_PALETTE, 3, 256, {7, 7, 7}},
        {"4_bit_rle", 4, 2, {3, 0x12, 0, 1}, 4, WMF_COLOR_PALETTE, 2, 16, {0x12, 0x10}},
    };
}

using DeliveredFormats = CaseTest<BitmapTest, DeliveredFormatsCase>;

TEST_P(DeliveredFormats, Case)
{
    const DeliveredFormatsCase &c = GetParam();
    Metafile m;
    // A width of 3 leaves spare bits in the last byte at 1 and 4 bits and forces padding bytes at
    // 8 and 24 bits (9 bytes stored in 12), so a row delivered with its padding would not match.
    m.stretchDib(dibBytes(simple(c.bitCount, c.compression, 3, 1, c.stored)));
    const Decoded d = decode(services, m);
    ASSERT_EQ(d.types, (Types{GO_IMAGE, GO_END}));
    EXPECT_EQ(d.image.width, 3u);
    EXPECT_EQ(d.image.height, 1u);
    EXPECT_EQ(d.image.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(d.image.colorModel, c.colorModel);
    EXPECT_EQ(d.image.rowBytes, c.rowBytes);
    EXPECT_EQ(d.image.topDown, 0u);
    EXPECT_EQ(d.colors.size(), c.colors);
    // Entry 1 is tested because its three parts differ, which shows both its place in the table
    // and the order red, green, blue. The RGB formats have no entry to index.
    if (c.colors) {
        EXPECT_EQ(d.colors[1], (std::vector<uint8_t>{1, 2, 3}));
    }
    EXPECT_EQ(d.rows, Rows{c.row});
}

INSTANTIATE_TEST_SUITE_P(BitmapTest, DeliveredFormats, ::testing::ValuesIn(deliveredFormatsCases()),
                         caseName<DeliveredFormatsCase>);

struct RefusedFormatsFailTheRecordCase {
    const char *name;
    int bitCount;
    uint32_t compression;
};

std::vector<RefusedFormatsFailTheRecordCase> refusedFormatsFailTheRecordCases()
{
    // Each case pairs a depth with a compression that does not go with it, or uses a depth that is
    // not accepted. Sixteen bits without masks is refused here, while SixteenBitPixels gets the
    // same depth delivered with compression 3.
    return {
        {"16_rgb", 16, 0}, {"24_fields", 24, 3}, {"1_rle8", 1, 1},   {"1_rle4", 1, 2},
        {"8_rle4", 8, 2},  {"4_rle8", 4, 1},     {"8_fields", 8, 3}, {"2_bits", 2, 0},
        {"jpeg", 24, 4},   {"no_bits", 0, 0},
    };
}

using RefusedFormatsFailTheRecord = CaseTest<BitmapTest, RefusedFormatsFailTheRecordCase>;

TEST_P(RefusedFormatsFailTheRecord, Case)
{
    const RefusedFormatsFailTheRecordCase &c = GetParam();
    // Sixty-four bytes are more than a 2 x 2 bitmap needs, even at 24 bits (two rows of 8), so the
    // refusal cannot come from missing pixels.
    Dib dib = simple(c.bitCount, c.compression, 2, 2, Bytes(64, 0));
    if (c.compression == 3)
        dib.masks = {0xF800, 0x07E0, 0x001F};
    Metafile m;
    // The rectangle ahead shows that the failure belongs to the bitmap record: its fill and
    // rectangle are still delivered, and 0 comes where a good picture would go on.
    m.rectangle(0, 0, 1, 1);
    m.stretchDib(dibBytes(dib));
    m.eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), (Types{GO_FILL, GO_RECT, 0}));
}

INSTANTIATE_TEST_SUITE_P(BitmapTest, RefusedFormatsFailTheRecord,
                         ::testing::ValuesIn(refusedFormatsFailTheRecordCases()),
                         caseName<RefusedFormatsFailTheRecordCase>);

TEST_F(BitmapTest, SixteenBitPixels)
{
    struct Case {
        const char *name;
        uint32_t redMask;
        std::vector<uint16_t> pixels;
        Bytes row;
    };
    // Each channel is scaled to 255 and rounded down: 16 of 31 is 131.6 and comes as 131, 32 of 63
    // is 129.5 and comes as 129. In 555_white both 0x7FFF and 0xFFFF are white, since the top bit
    // belongs to no channel.
    const Case cases[] = {
        {"555_white", 0x7C00, {0x7FFF, 0xFFFF}, {255, 255, 255, 255, 255, 255}},
        {"555_steps", 0x7C00, {(1 << 10) | (16 << 5) | 31, 0}, {8, 131, 255, 0, 0, 0}},
        {"565_red", 0xF800, {0xF800, 0x07E0}, {255, 0, 0, 0, 255, 0}},
        {"565_steps", 0xF800, {(1 << 5) | 1, (32 << 5) | 16}, {0, 4, 8, 0, 129, 131}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dib dib = simple(16, 3, 2, 1, {});
        // Green and blue masks are left at zero, so the layout has to be told from the red mask
        // alone: 0x7C00 means 5-5-5 and 0xF800 means 5-6-5.
        dib.masks = {c.redMask, 0, 0};
        // Pixels are stored low byte first. Two of them fill four bytes, so the row needs no
        // padding.
        for (uint16_t p : c.pixels)
            dib.pixels.insert(dib.pixels.end(), {uint8_t(p), uint8_t(p >> 8)});
        Metafile m;
        m.stretchDib(dibBytes(dib));
        EXPECT_EQ(decode(services, m).rows, Rows{c.row});
    }
}

// Colours-used 16 in an 8-bit bitmap: 64 bytes of table, entries 0 to 15, a 256-entry table.
TEST_F(BitmapTest, ShortColourTable)
{
    Dib dib = simple(8, 0, 4, 1, {5, 15, 0, 0});
    dib.palette.resize(16);
    // The header must name the shorter count. With 0 a reader takes the table to be full for the
    // depth, and would look for the pixels 240 entries, or 960 bytes, too far on.
    dib.colorsUsed = 16;
    Metafile m;
    m.stretchDib(dibBytes(dib));
    const Decoded d = decode(services, m);
    ASSERT_EQ(d.colors.size(), 256u);
    // Entry 15 is the last one stored. The table still has 256 entries, so every 8-bit index has a
    // colour behind it.
    EXPECT_EQ(d.colors[15], (std::vector<uint8_t>{15, 16, 17}));
    EXPECT_EQ(d.rows, Rows{(Bytes{5, 15, 0, 0})});
}

TEST_F(BitmapTest, CoreHeader)
{
    Dib dib = simple(8, 0, 2, 2, paddedRows({{1, 2}, {3, 4}}));
    dib.core = true;
    Metafile m;
    m.stretchDib(dibBytes(dib));
    const Decoded d = decode(services, m);
    ASSERT_EQ(d.colors.size(), 256u);
    // The last entry is the telling one: a core header's table has three bytes per colour, and a
    // reader stepping by four would drift further from the right bytes with each entry.
    EXPECT_EQ(d.colors[255], (std::vector<uint8_t>{255, 0, 1}));
    EXPECT_EQ(d.rows, (Rows{{1, 2}, {3, 4}}));
}

TEST_F(BitmapTest, TopDownBitmap)
{
    Metafile m;
    m.stretchDib(dibBytes(simple(8, 0, 1, -3, paddedRows({{1}, {2}, {3}}))));
    const Decoded d = decode(services, m);
    // A negative height is delivered as a positive one with topDown set; the rows themselves keep
    // their stored order.
    EXPECT_EQ(d.image.topDown, 1u);
    EXPECT_EQ(d.image.height, 3u);
    EXPECT_EQ(d.rows, (Rows{{1}, {2}, {3}}));
}

// With padBilevel, a one-bit 10 x 5 bitmap becomes 16 x 8.
TEST_F(BitmapTest, BilevelPadding)
{
    for (bool blackFirst : {true, false}) {
        SCOPED_TRACE(blackFirst);
        // Ten pixels take one byte and the top two bits of the next, so {0x80, 0x40} sets the
        // first and the last pixel and leaves six spare bits.
        Dib dib = simple(1, 0, 10, 5, paddedRows(std::vector<Bytes>(5, Bytes{0x80, 0x40})));
        dib.palette = {{blackFirst ? uint8_t(0) : uint8_t(255), 0, 0}, {255, 255, 255}};
        // Both entries are white in this round, which makes index 0 a white index and the padding
        // bits zero.
        if (!blackFirst)
            dib.palette[0] = {255, 255, 255};
        Metafile m;
        m.stretchDib(dibBytes(dib));
        const Decoded d = decode(services, m, 1);
        EXPECT_EQ(d.image.width, 16u);
        EXPECT_EQ(d.image.height, 8u);
        EXPECT_EQ(d.image.rowBytes, 2u);
        // With black first, white is index 1, and the six spare bits are set: 0x40 | 0x3F = 0x7F.
        // With white first they stay 0. The three added rows are filled the same way over their
        // full 16 pixels.
        const Bytes real = blackFirst ? Bytes{0x80, 0x7F} : Bytes{0x80, 0x40};
        const Bytes pad = blackFirst ? Bytes{0xFF, 0xFF} : Bytes{0x00, 0x00};
        EXPECT_EQ(d.rows, (Rows{real, real, real, real, real, pad, pad, pad}));
    }
}

TEST_F(BitmapTest, RunLengthEightBit)
{
    struct Case {
        const char *name;
        Bytes stored;
        int32_t height;
        Rows rows;
    };
    // A pair is a count and a value; 0, 0 ends the row and 0, 1 the bitmap. In
    // run_past_the_row_dropped, three 1s leave one place, and the following run of two 2s is
    // dropped whole. In absolute_run_cut the literal run of five is instead cut to the three that
    // fit, and its odd length is followed by a padding byte.
    const Case cases[] = {
        {"runs_and_end_of_line", {2, 5, 1, 6, 0, 0, 1, 9, 0, 1}, 2, {{5, 5, 6, 0}, {9, 0, 0, 0}}},
        {"run_past_the_row_dropped", {3, 1, 2, 2, 0, 0, 0, 1}, 2, {{1, 1, 1, 0}, {0, 0, 0, 0}}},
        {"absolute_run_cut",
         {1, 7, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1},
         2,
         {{7, 1, 2, 3}, {0, 0, 0, 0}}},
        {"end_of_bitmap", {1, 3, 0, 1}, 3, {{3, 0, 0, 0}}},
        {"delta_ends_the_image", {1, 3, 0, 0, 0, 2, 1, 1}, 3, {{3, 0, 0, 0}}},
        // The end of the record ends the bitmap.
        {"record_ends", {2, 4}, 3, {{4, 4, 0, 0}}},
    };
    // The number of rows matters as much as their pixels. An end-of-bitmap code met at the start
    // of a row still gives that row, all zero, but one met within a row gives none after it; a
    // delta at the start of a row gives no further row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.stretchDib(dibBytes(simple(8, 1, 4, c.height, c.stored)));
        EXPECT_EQ(decode(services, m).rows, c.rows);
    }
}

TEST_F(BitmapTest, RunLengthFourBit)
{
    struct Case {
        const char *name;
        Bytes stored;
        Bytes row;
    };
    // Five pixels take three bytes, with the last half byte spare. In encoded_runs, three from
    // 0x12 and two from 0x34 are 1, 2, 1, 3, 4, packed as 0x12, 0x13, 0x40. In absolute_odd one
    // pixel comes first, so every literal after it moves by half a byte: 0x5A, 0xBC, 0xD0.
    const Case cases[] = {
        {"encoded_runs", {3, 0x12, 2, 0x34, 0, 0}, {0x12, 0x13, 0x40}},
        {"absolute_even", {0, 3, 0xAB, 0xC0, 0, 0}, {0xAB, 0xC0, 0x00}},
        {"absolute_odd", {1, 0x50, 0, 4, 0xAB, 0xCD, 0, 0}, {0x5A, 0xBC, 0xD0}},
        // Pixels past the width (5) are not written, the pairs go on where the run ends.
        {"run_past_the_row", {7, 0x12, 1, 0x90, 0, 0}, {0x12, 0x12, 0x10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.stretchDib(dibBytes(simple(4, 2, 5, 1, c.stored)));
        EXPECT_EQ(decode(services, m).rows, Rows{c.row});
    }
}

// The source rectangle of each bitmap record, over a 6 x 4 eight-bit bitmap whose stored row i
// holds 16 i + j in column j. META_DIBBITBLT and META_DIBSTRETCHBLT count y from the top row
// as the bitmap is displayed (the stored row 3 of a bottom-up bitmap), META_STRETCHDIB from the
// bottom row, as StretchDIBits does; x counts from the left. The rows come in stored order. A
// rectangle reaching past the bitmap takes what lies inside it; one that holds nothing copies
// nothing; a source size larger than the bitmap is refused, but META_DIBBITBLT's, which is its
// destination's too, is cut to the bitmap.
TEST_F(BitmapTest, SourceRectangleCrops)
{
    struct Case {
        const char *name;
        uint16_t function;
        bool topDown;
        int x, y, width, height; // the source rectangle
        std::vector<int> storedRows;
        int firstColumn, columns;
    };
    constexpr int kEmpty = -1, kRefused = -2;
    const Case cases[] = {
        {"dib_stretch_top_half", fn::DIBSTRETCHBLT, false, 0, 0, 3, 2, {2, 3}, 0, 3},
        {"dib_stretch_top_half_top_down", fn::DIBSTRETCHBLT, true, 0, 0, 3, 2, {0, 1}, 0, 3},
        {"stretch_dib_bottom_half", fn::STRETCHDIB, false, 0, 0, 3, 2, {0, 1}, 0, 3},
        {"stretch_dib_bottom_half_top_down", fn::STRETCHDIB, true, 0, 0, 3, 2, {2, 3}, 0, 3},
        {"dib_stretch_origin", fn::DIBSTRETCHBLT, false, 2, 1, 3, 2, {1, 2}, 2, 3},
        {"stretch_dib_origin", fn::STRETCHDIB, false, 2, 1, 3, 1, {1}, 2, 3},
        {"dib_bitblt_origin", fn::DIBBITBLT, false, 1, 0, 2, 1, {3}, 1, 2},
        {"dib_bitblt_size_cut_to_the_bitmap",
         fn::DIBBITBLT,
         false,
         1,
         0,
         10,
         10,
         {0, 1, 2, 3},
         1,
         5},
        {"reaching_past_the_corner", fn::DIBSTRETCHBLT, false, 4, 3, 3, 2, {0}, 4, 2},
        {"before_the_corner", fn::DIBSTRETCHBLT, false, -1, -1, 3, 2, {3}, 0, 2},
        {"outside", fn::DIBSTRETCHBLT, false, 6, 0, 3, 2, {}, kEmpty, 0},
        {"size_larger_than_the_bitmap", fn::DIBSTRETCHBLT, false, 0, 0, 7, 2, {}, kRefused, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stored;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 8; ++j)
                stored.push_back(uint8_t(j < 6 ? 16 * i + j : 0));
        const Bytes dib = dibBytes(simple(8, 0, 6, c.topDown ? -4 : 4, stored));
        Placement p{0, 0, c.width, c.height};
        p.sourceX = c.x;
        p.sourceY = c.y;
        Metafile m;
        if (c.function == fn::DIBBITBLT) {
            m.bitBlt(dib, p);
        } else {
            p.sourceWidth = c.width;
            p.sourceHeight = c.height;
            if (c.function == fn::STRETCHDIB)
                m.stretchDib(dib, p);
            else
                m.stretchBlt(dib, p);
        }
        const Decoded d = decode(services, m);
        if (c.firstColumn == kRefused) {
            EXPECT_EQ(d.types.front(), 0);
            continue;
        }
        if (c.firstColumn == kEmpty) {
            EXPECT_EQ(d.types.front(), GO_END);
            continue;
        }
        Rows expected;
        for (int i : c.storedRows) {
            Bytes row;
            for (int j = c.firstColumn; j < c.firstColumn + c.columns; ++j)
                row.push_back(uint8_t(16 * i + j));
            expected.push_back(row);
        }
        EXPECT_EQ(d.image.width, uint32_t(c.columns));
        EXPECT_EQ(d.rows, expected);
    }
}

// Packs pixel values into a delivered row: 1 and 4 bits from the high bits of each byte, 8
// bits a byte, 24 bits as the three bytes of the value, high first.
Bytes packPixels(const std::vector<uint32_t> &pixels, int bits)
{
    Bytes row;
    if (bits >= 8) {
        for (uint32_t v : pixels)
            for (int shift = bits - 8; shift >= 0; shift -= 8)
                row.push_back(uint8_t(v >> shift));
        return row;
    }
    row.assign((pixels.size() * bits + 7) / 8, 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        row[i * bits / 8] |= uint8_t(pixels[i] << (8 - bits - int(i * bits % 8)));
    return row;
}

std::vector<uint32_t> unpackPixels(const Bytes &row, int bits, size_t width)
{
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < width; ++i) {
        if (bits >= 8) {
            uint32_t v = 0;
            for (int k = 0; k < bits / 8; ++k)
                v = v << 8 | row[i * bits / 8 + k];
            pixels.push_back(v);
        } else {
            const uint32_t byte = row[i * bits / 8];
            pixels.push_back(byte >> (8 - bits - int(i * bits % 8)) & ((1u << bits) - 1));
        }
    }
    return pixels;
}

// A source origin crops every stored form alike: the rectangle (3, 1) to (8, 2) of a 9 x 3
// bottom-up bitmap is columns 3 to 7 of the middle row, as the whole bitmap delivers it. The
// one- and four-bit rows are shifted across their bytes; the run-length rows are decoded from
// their start, and the rows in front of the rectangle passed.
TEST_F(BitmapTest, SourceOriginCropsEveryStoredForm)
{
    struct Case {
        const char *name;
        Dib dib;
        int deliveredBits;
    };
    auto value = [](int r, int c) { return uint32_t(r * 9 + c); };
    auto plain = [&](int bits, uint32_t compression) {
        Bytes stored;
        for (int r = 0; r < 3; ++r) {
            std::vector<uint32_t> pixels;
            for (int c = 0; c < 9; ++c)
                pixels.push_back(bits == 1   ? value(r, c) % 3 == 0
                                 : bits == 4 ? value(r, c) % 16
                                 : bits == 8 ? value(r, c)
                                             : value(r, c) * 0x0A0B0C % 0xFFFFFF);
            Bytes row;
            if (bits <= 8) {
                row = packPixels(pixels, bits);
            } else {
                for (uint32_t v : pixels) {
                    if (bits == 16) {
                        row.push_back(uint8_t(v));
                        row.push_back(uint8_t(v >> 8 & 0x7F));
                        continue;
                    }
                    row.push_back(uint8_t(v));
                    row.push_back(uint8_t(v >> 8));
                    row.push_back(uint8_t(v >> 16));
                    if (bits == 32)
                        row.push_back(0x5A);
                }
            }
            row.resize((row.size() + 3) / 4 * 4);
            stored.insert(stored.end(), row.begin(), row.end());
        }
        return simple(bits, compression, 9, 3, stored);
    };
    // Each row: four pixels of one run, then an absolute run of five, then the end of the line.
    Bytes rle8, rle4;
    for (int r = 0; r < 3; ++r) {
        rle8.insert(rle8.end(), {4, uint8_t(10 + r), 0, 5});
        for (int c = 4; c < 9; ++c)
            rle8.push_back(uint8_t(20 + value(r, c)));
        rle8.insert(rle8.end(), {0, 0, 0});
        rle4.insert(rle4.end(), {4, uint8_t(0x12 + 0x11 * r), 0, 5, uint8_t(0x34 + r),
                                 uint8_t(0x56 + r), uint8_t(0x70 + r), 0, 0, 0});
    }
    rle8.insert(rle8.end(), {0, 1});
    rle4.insert(rle4.end(), {0, 1});
    const Case cases[] = {
        {"one_bit", plain(1, 0), 1},
        {"four_bits", plain(4, 0), 4},
        {"eight_bits", plain(8, 0), 8},
        {"sixteen_bits", plain(16, 3), 24},
        {"twenty_four_bits", plain(24, 0), 24},
        {"thirty_two_bits", plain(32, 0), 24},
        {"run_length_eight", simple(8, 1, 9, 3, rle8), 8},
        {"run_length_four", simple(4, 2, 9, 3, rle4), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile whole;
        whole.stretchDib(dibBytes(c.dib));
        const Decoded all = decode(services, whole);
        ASSERT_EQ(all.rows.size(), 3u);
        const std::vector<uint32_t> middle = unpackPixels(all.rows[1], c.deliveredBits, 9);
        const Rows expected = {packPixels(
            std::vector<uint32_t>(middle.begin() + 3, middle.begin() + 8), c.deliveredBits)};
        Placement p{0, 0, 5, 1, 5, 1};
        p.sourceX = 3;
        p.sourceY = 1;
        Metafile cropped;
        cropped.stretchBlt(dibBytes(c.dib), p);
        const Decoded d = decode(services, cropped);
        EXPECT_EQ(d.image.width, 5u);
        EXPECT_EQ(d.rows, expected);
    }
}

TEST_F(BitmapTest, CornersAndRowOrder)
{
    struct Case {
        const char *name;
        bool flippedWindow;
        Placement placement;
        std::vector<int32_t> corners;
        uint32_t topDown;
    };
    // The default window turns y into 1440 - y, so a destination 40 high from y 20 spans 1420 down
    // to 1380. The negative destination runs from (40, 60) back to (10, 20) and covers the same
    // area, hence the same corners; only its row order turns over.
    const Case cases[] = {
        {"plain", false, {10, 20, 30, 40, 1, 1}, {10, 1380, 40, 1420, 10, 1420}, 0},
        {"negative_destination",
         false,
         {40, 60, -30, -40, 1, 1},
         {10, 1380, 40, 1420, 10, 1420},
         1},
        {"opposite_heights_in_flipped_window",
         true,
         {10, 20, 30, -40, 1, 1},
         {10, 20, 40, 1420, 10, 1420},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        // The negative extent turns the y axis over and the case's negative height turns the image
        // over again, so the two cancel and topDown stays 0.
        if (c.flippedWindow)
            m.setWindowExt(1440, -1440);
        m.stretchDib(dibBytes(simple(8, 0, 1, 1, {7, 0, 0, 0})), c.placement);
        const Decoded d = decode(services, m);
        // The flipped window is judged by its row order alone.
        if (!c.flippedWindow) {
            const ImageFields &f = d.image;
            EXPECT_EQ(std::vector<int32_t>(
                          {f.corner1X, f.corner1Y, f.corner2X, f.corner2Y, f.corner3X, f.corner3Y}),
                      c.corners);
        }
        EXPECT_EQ(d.image.topDown, c.topDown);
    }
}

// A blit record too short to carry a bitmap paints its destination, its last four words,
// with the brush; META_STRETCHDIB always carries one, and a short one is skipped.
TEST_F(BitmapTest, BlitRecordsWithoutABitmapArePatternBlits)
{
    struct Case {
        const char *name;
        uint16_t function;
        Bytes sourceWords; // between the raster operation and the destination
    };
    // The word counts include the record's three-word header: 3 + 2 for the raster operation + 3
    // source words + 4 for the destination make 12, and five source words make 14.
    const Case cases[] = {
        {"patblt", fn::PATBLT, {}},
        {"dibbitblt_12_words", fn::DIBBITBLT, Bytes(6, 0)},
        {"dibstretchblt_14_words", fn::DIBSTRETCHBLT, Bytes(10, 0)},
        {"bitblt_12_words", fn::BITBLT, Bytes(6, 0)},
        {"stretchblt_14_words", fn::STRETCHBLT, Bytes(10, 0)},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        // The destination is stored in reverse order: height 20, width 30, y 40, x 10. That is x
        // from 10 to 40 and y from 40 to 60, which the default window turns into 1400 and 1380.
        m.record(c.function,
                 Params().u32(0x00F00021).bytes(c.sourceWords).s16(20).s16(30).s16(40).s16(10));
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_END}));
        EXPECT_EQ(as<GoFill>(objects[0]).lineVisible, 0u);
        const GoRect &rect = as<GoRect>(objects[1]);
        EXPECT_EQ(std::vector<int32_t>({rect.x1, rect.y1, rect.x2, rect.y2}),
                  std::vector<int32_t>({10, 1400, 40, 1380}));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
    Metafile m;
    // The line after the short record shows that it was passed over without ending the picture in
    // failure.
    m.record(fn::STRETCHDIB, Bytes(18, 0)).lineTo(1, 1);
    EXPECT_EQ(typesOf(pullPicture(services, m)), (Types{GO_PEN, GO_POLYLINE, GO_END}));
}

// What a pattern blit's raster operation can say goes into its fill; the next fill is the
// brush's again.
TEST_F(BitmapTest, PatternBlitFillsFollowTheRasterOperation)
{
    struct Case {
        const char *name;
        uint32_t rasterOp;
        uint32_t fillStyle, fillColor, rasterOpCode;
    };
    // Exclusive or has the code 6. Inverting the destination equals an exclusive or with white, so
    // dstinvert comes as a solid 0xFFFFFF fill with that code and ignores the hatched brush.
    // Blackness and whiteness are solid fills in the plain mode.
    const Case cases[] = {
        {"patcopy", 0x00F00021, WMF_FILL_CROSS, 0x102030, 0},
        {"patinvert", 0x005A0049, WMF_FILL_CROSS, 0x102030, 6},
        {"dstinvert", 0x00550009, WMF_FILL_SOLID, 0xFFFFFF, 6},
        {"blackness", 0x00000042, WMF_FILL_SOLID, 0x000000, 0},
        {"whiteness", 0x00FF0062, WMF_FILL_SOLID, 0xFFFFFF, 0},
    };
    for (uint16_t function : {fn::PATBLT, fn::DIBBITBLT}) {
        // Each case is checked on its own, so that a case that fails stops only itself.
        const auto check = [&](const Case &c) {
            Metafile m;
            // The picture's own drawing mode is set to 13, copy pen, which the later rectangle's
            // fill reports as 0. A code of 6 in the first fill can therefore come only from the
            // blit.
            m.brush(2, 0x10, 0x20, 0x30, 4).select(0).record(fn::SETROP2, {13});
            Params blit;
            blit.u32(c.rasterOp);
            // META_DIBBITBLT has source fields ahead of the destination that META_PATBLT lacks;
            // they are zero here, and the record stays too short to carry a bitmap.
            if (function == fn::DIBBITBLT)
                blit.zeros(6);
            m.record(function, blit.s16(20).s16(30).s16(40).s16(10)).rectangle(0, 0, 1, 1);
            const std::vector<Object> objects = pullPicture(services, m);
            ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_FILL, GO_RECT, GO_END}));
            const GoFill &fill = as<GoFill>(objects[0]);
            EXPECT_EQ(fill.fillStyle, c.fillStyle);
            EXPECT_EQ(rgb(fill.fillColor), c.fillColor);
            EXPECT_EQ(fill.rasterOp, c.rasterOpCode);
            // The rectangle uses the selected brush, so its fill shows that style, colour, mode
            // and outline all come back after the blit's single fill.
            const GoFill &next = as<GoFill>(objects[2]);
            EXPECT_EQ(next.fillStyle, uint32_t(WMF_FILL_CROSS));
            EXPECT_EQ(rgb(next.fillColor), 0x102030u);
            EXPECT_EQ(next.rasterOp, 0u);
            EXPECT_EQ(next.lineVisible, 1u);
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (function == fn::PATBLT ? " patblt" : " dibbitblt"));
            check(c);
        }
        SCOPED_TRACE("destination kept");
        Metafile kept;
        Params blit;
        // This operation leaves the destination alone, so neither a fill nor a rectangle is
        // expected, and the line drawn next is the first thing delivered.
        blit.u32(kDestinationKept);
        if (function == fn::DIBBITBLT)
            blit.zeros(6);
        kept.record(function, blit.s16(20).s16(30).s16(40).s16(10)).lineTo(1, 1);
        EXPECT_EQ(typesOf(pullPicture(services, kept)), (Types{GO_PEN, GO_POLYLINE, GO_END}));
    }
}

// A blit whose source cannot change the destination is not drawn: the destination kept, or
// a source of the one colour that or (black) or and (white) leaves alone. Only the pixels that
// would be delivered count, as the colours they stand for; compressed bitmaps and rows that
// the record lacks are drawn as they are.
TEST_F(BitmapTest, BlitsThatChangeNothingAreNotDrawn)
{
    auto withPalette = [](Dib dib, std::vector<std::vector<uint8_t>> palette) {
        dib.palette = std::move(palette);
        dib.colorsUsed = uint32_t(dib.palette.size());
        return dib;
    };
    const std::vector<uint8_t> black = {0, 0, 0}, white = {255, 255, 255}, grey = {1, 1, 1};
    Dib mask = withPalette(simple(1, 0, 3, 2, {0x00, 0, 0, 0, 0x00, 0, 0, 0}), {black, white});
    Dib paddingBits = mask;
    paddingBits.pixels = {0x1F, 0, 0, 0, 0x1F, 0, 0, 0};
    Dib whitePixel = mask;
    whitePixel.pixels[4] = 0x20;
    Dib whiteIndices = withPalette(simple(8, 0, 2, 1, {3, 1, 0, 0}), {grey, white, grey, white});
    Dib shortTable = withPalette(simple(8, 0, 2, 1, {0, 5, 0, 0}), {black});
    Dib blackRle = withPalette(simple(8, 1, 2, 1, {2, 0, 0, 1}), {black});
    Dib blackRows = withPalette(simple(8, 0, 1, 4, Bytes(16, 0)), {black});
    Bytes blackRowsCut = dibBytes(blackRows);
    blackRowsCut.resize(blackRowsCut.size() - 6);
    Dib white555 = simple(16, 3, 2, 1, {0xFF, 0x7F, 0xFF, 0xFF});
    Dib refused = simple(16, 0, 2, 1, Bytes(4, 0));

    struct Case {
        const char *name;
        uint32_t rasterOp;
        Bytes bitmap;
        bool drawn;
        int sourceWidth = 0;
        uint16_t function = fn::DIBSTRETCHBLT;
        int sourceX = 0, sourceY = 0, sourceHeight = 1;
    };
    const Case cases[] = {
        {"kept_whatever_the_bitmap", kDestinationKept, dibBytes(refused), false},
        {"or_with_black", kSrcPaint, dibBytes(mask), false},
        {"or_with_black_padding_bits_set", kSrcPaint, dibBytes(paddingBits), false},
        {"or_with_a_white_pixel", kSrcPaint, dibBytes(whitePixel), true},
        {"or_with_a_white_pixel_cropped_off", kSrcPaint, dibBytes(whitePixel), false, 2},
        // The white pixel is in the top row, the one a source y of 0 counts from.
        {"or_with_a_white_pixel_at_the_source_origin", kSrcPaint, dibBytes(whitePixel), true, 1,
         fn::DIBSTRETCHBLT, 2, 0},
        {"or_with_the_black_row_below_it", kSrcPaint, dibBytes(whitePixel), false, 3,
         fn::DIBSTRETCHBLT, 0, 1},
        {"xor_with_black_24_bit", 0x00660046, dibBytes(simple(24, 0, 1, 1, {0, 0, 0, 9})), false},
        {"or_with_black_32_bit", kSrcPaint, dibBytes(simple(32, 0, 1, 1, {0, 0, 0, 0xFF})), false},
        {"and_with_white", 0x008800C6, dibBytes(whiteIndices), false},
        {"and_with_black", 0x008800C6, dibBytes(mask), true},
        {"not_source_or_with_white_16_bit", 0x00BB0226, dibBytes(white555), false},
        {"copy_of_black", kSrcCopy, dibBytes(mask), true},
        {"index_past_the_stored_colours", kSrcPaint, dibBytes(shortTable), true},
        {"compressed", kSrcPaint, dibBytes(blackRle), true},
        {"rows_past_the_record", kSrcPaint, blackRowsCut, true},
        {"device_dependent_black", kSrcPaint, ddbBytes(3, 1, 2, {{0x00, 0x00}}), false, 0,
         fn::STRETCHBLT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Placement p;
        p.rasterOp = c.rasterOp;
        p.sourceWidth = c.sourceWidth;
        p.sourceHeight = c.sourceWidth ? c.sourceHeight : 0;
        p.sourceX = c.sourceX;
        p.sourceY = c.sourceY;
        Metafile m;
        m.stretchBlt(c.bitmap, p, c.function);
        m.rectangle(0, 0, 1, 1);
        const Types rest = {GO_FILL, GO_RECT, GO_END};
        Types expected = c.drawn ? Types{GO_IMAGE} : Types{};
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(typesOf(pullPicture(services, m)), expected);
    }
}

TEST_F(BitmapTest, BitBltTakesTheBitmapsOwnSize)
{
    Metafile m;
    // The destination is 5 x 5 and the bitmap 2 x 1, so a width of 2 can only have come from the
    // bitmap's header. The last two bytes pad the six of the row.
    m.bitBlt(dibBytes(simple(24, 0, 2, 1, {1, 2, 3, 4, 5, 6, 0, 0})), {0, 0, 5, 5});
    const Decoded d = decode(services, m);
    EXPECT_EQ(d.image.width, 2u);
    EXPECT_EQ(d.rows, (Rows{{3, 2, 1, 6, 5, 4}}));
}

// The rows end with the record's bytes: the part of the last row that the record lacks is
// zero, no row is made of nothing, and the image keeps its declared size.
TEST_F(BitmapTest, TruncatedBitmaps)
{
    Metafile plain;
    plain.stretchDib(dibBytes(simple(8, 0, 4, 3, {1, 2, 3, 4, 5, 6})));
    const Decoded d = decode(services, plain);
    EXPECT_EQ(d.rows, (Rows{{1, 2, 3, 4}, {5, 6, 0, 0}}));
    EXPECT_EQ(d.image.height, 3u);

    // A 2-pixel crop of a 4-pixel 32-bit bitmap whose record ends 12 bytes into its last row.
    Placement crop;
    crop.sourceWidth = 2;
    crop.sourceHeight = 2;
    // One row is 16 bytes, and the second has 12. The two cropped pixels need 8, so the second row
    // is delivered whole even though its stored row is cut.
    Bytes pixels(16, 1);
    pixels.insert(pixels.end(), 12, 2);
    Metafile fields;
    fields.stretchDib(dibBytes(simple(32, 3, 4, 2, pixels)), crop);
    EXPECT_EQ(decode(services, fields).rows, (Rows{Bytes(6, 1), Bytes(6, 2)}));
}

// However many rows a header declares, the host gets those the file holds, then -1.
TEST_F(BitmapTest, DeclaredRowsBeyondTheFileAreNotMade)
{
    // Rows of four bytes, 1 << 30 of them, make 4 GiB. That size is 0 when worked out in 32 bits,
    // so the declared total cannot serve as the limit; the two stored rows do.
    Metafile billion;
    billion.stretchDib(dibBytes(simple(8, 0, 1, 1 << 30, {1, 0, 0, 0, 2, 0, 0, 0})));
    const Decoded d = decode(services, billion);
    EXPECT_EQ(d.image.height, 1u << 30);
    EXPECT_EQ(d.rows, (Rows{{1}, {2}}));

    Metafile fields;
    fields.stretchDib(dibBytes(simple(16, 3, 1, 1000, {0xFF, 0x7F, 0, 0})));
    EXPECT_EQ(decode(services, fields).rows, (Rows{{255, 255, 255}}));

    // A record whose size runs past the end of the stream.
    Params params;
    // The fields follow the record's layout: raster operation, colour usage, source height, width,
    // y and x, then destination height, width, y and x. The zero source size stands for the whole
    // bitmap.
    params.u32(kSrcCopy).u16(0).s16(0).s16(0).s16(0).s16(0).s16(10).s16(10).s16(0).s16(0);
    params.bytes(dibBytes(simple(24, 0, 1, 5000, {1, 2, 3, 0, 4, 5, 6, 0})));
    Metafile cut;
    cut.recordWithSize(100000, fn::STRETCHDIB, params.data());
    // The session is used directly, because decode would append an end record, and its bytes would
    // follow the pixels inside the oversized record and be read as more rows.
    Session session(services, cut.bare());
    ASSERT_TRUE(session.open());
    Object image = session.next();
    ASSERT_EQ(typeOf(image), GO_IMAGE);
    EXPECT_EQ(readRows(as<GoImage>(image).image), (Rows{{3, 2, 1}, {6, 5, 4}}));
}

// 32-bit BI_RGB bitmaps come as their 24-bit twins would: cropped and ordered alike.
TEST_F(BitmapTest, ThirtyTwoBitRowsAreDeliveredAsTwentyFour)
{
    Bytes stored32, stored24;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t b = uint8_t(10 * y + x), g = uint8_t(b + 100), r = uint8_t(b + 200);
            // The fourth byte is 0 in the middle column and 0xFF in the others, so a reader that
            // gave it any meaning would break the match with the 24-bit twin.
            stored32.insert(stored32.end(), {b, g, r, uint8_t(x == 1 ? 0 : 0xFF)});
            stored24.insert(stored24.end(), {b, g, r});
        }
        // Nine bytes of pixels need three more to reach a multiple of four; the 32-bit rows need
        // none.
        stored24.resize(stored24.size() + 3);
    }
    Placement crop;
    crop.sourceWidth = 2;
    // The negative source height asks for the rows the other way up. Together with both signs of
    // the bitmap's height, it exercises cropping and row order in each combination.
    crop.sourceHeight = -2;
    for (int height : {3, -3}) {
        // Each case is checked on its own, so that a case that fails stops only itself.
        const auto check = [&](const Placement &p) {
            Metafile m32, m24;
            m32.stretchDib(dibBytes(simple(32, 0, 3, height, stored32)), p);
            m24.stretchDib(dibBytes(simple(24, 0, 3, height, stored24)), p);
            const Decoded d32 = decode(services, m32), d24 = decode(services, m24);
            ASSERT_EQ(d32.types, (Types{GO_IMAGE, GO_END}));
            EXPECT_EQ(d32.rows, d24.rows);
            EXPECT_EQ(d32.image.width, d24.image.width);
            EXPECT_EQ(d32.image.topDown, d24.image.topDown);
            EXPECT_EQ(d32.image.bitsPerPixel, 24u);
        };
        for (const Placement &p : {Placement{}, crop}) {
            SCOPED_TRACE(std::to_string(height) + " " + std::to_string(p.sourceWidth));
            check(p);
        }
    }
}

// META_BITBLT and META_STRETCHBLT: a black-and-white device-dependent bitmap, top row first,
// placed as the DIB records place theirs; other depths are refused.
TEST_F(BitmapTest, DeviceDependentBitmaps)
{
    const Bytes bitmap = ddbBytes(10, 2, 4, {{0xFF, 0xC0, 0xEE, 0xEE}, {0x01, 0x40, 0xEE, 0xEE}});
    Metafile m;
    m.bitBlt(bitmap, {10, 20, 30, 40}, fn::BITBLT);
    Decoded d = decode(services, m);
    ASSERT_EQ(d.types, (Types{GO_IMAGE, GO_END}));
    const ImageFields &f = d.image;
    EXPECT_EQ(std::vector<uint32_t>(
                  {f.width, f.height, f.bitsPerPixel, f.rowBytes, f.colorModel, f.topDown}),
              std::vector<uint32_t>({10, 2, 1, 2, WMF_COLOR_BILEVEL, 1}));
    EXPECT_EQ(std::vector<int32_t>(
                  {f.corner1X, f.corner1Y, f.corner2X, f.corner2Y, f.corner3X, f.corner3Y}),
              std::vector<int32_t>({10, 1380, 40, 1420, 10, 1420}));
    EXPECT_EQ(d.colors, (std::vector<std::vector<uint8_t>>{{0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(d.rows, (Rows{{0xFF, 0xC0}, {0x01, 0x40}}));

    // A source of 4 x 1 takes the top row's first pixels; a window whose y grows down turns
    // the rows over.
    Placement crop{0, 0, 8, 8, 4, 1};
    Metafile stretched;
    stretched.setWindowExt(1440, -1440);
    stretched.stretchBlt(bitmap, crop, fn::STRETCHBLT);
    d = decode(services, stretched);
    EXPECT_EQ(d.image.width, 4u);
    EXPECT_EQ(d.image.topDown, 0u);
    EXPECT_EQ(d.rows, (Rows{{0xFF}}));

    // Rows the record lacks are not made.
    Metafile shortRows;
    shortRows.bitBlt(ddbBytes(8, 3, 2, {{1, 0}, {2, 0}}), {}, fn::BITBLT);
    d = decode(services, shortRows);
    EXPECT_EQ(d.image.height, 3u);
    EXPECT_EQ(d.rows, (Rows{{1}, {2}}));

    struct Refused {
        const char *name;
        Bytes bitmap;
    };
    const Refused refused[] = {
        {"four_bits", ddbBytes(2, 1, 2, {{1, 2}}, 1, 4)},
        {"eight_bits", ddbBytes(2, 1, 2, {{1, 2}}, 1, 8)},
        {"sixteen_bits", ddbBytes(2, 1, 4, {{1, 2, 3, 4}}, 1, 16)},
        {"three_planes_of_eight", ddbBytes(2, 1, 2, {{1, 2}}, 3, 8)},
        {"row_bytes_too_few_at_24", ddbBytes(2, 1, 4, {{1, 2, 3, 4}}, 1, 24)},
        {"two_planes", ddbBytes(2, 1, 2, {{1, 2}}, 2, 1)},
        {"row_bytes_too_few", ddbBytes(17, 1, 2, {{1, 2}})},
        {"negative_height", ddbBytes(2, -1, 2, {{1, 2}})},
        {"header_cut", Bytes(6, 0)},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name);
        Metafile bad;
        bad.bitBlt(r.bitmap, {}, fn::BITBLT);
        EXPECT_EQ(decode(services, bad).types.front(), 0);
    }
}

// One plane of 24 or 32 bits: blue, green, red (and a fourth byte that is dropped) in rows of
// the bitmap's own stride, delivered as 24-bit red, green, blue, top row first, without a colour
// table; a source size crops them as it crops a DIB.
TEST_F(BitmapTest, DeviceDependentBitmapsOfTwentyFourAndThirtyTwoBits)
{
    struct Case {
        const char *name;
        Bytes bitmap;
        uint16_t function;
        Placement placement;
        Rows rows;
    };
    // Two pixels a row, each row padded to a whole word at 24 bits.
    const Bytes deep24 = ddbBytes(2, 2, 6, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, 1, 24);
    const Bytes deep32 = ddbBytes(
        2, 2, 8, {{1, 2, 3, 0xAA, 4, 5, 6, 0xBB}, {7, 8, 9, 0xCC, 10, 11, 12, 0xDD}}, 1, 32);
    const Bytes padded24 = ddbBytes(1, 2, 4, {{1, 2, 3, 0xEE}, {4, 5, 6, 0xEE}}, 1, 24);
    const Placement whole{0, 0, 20, 20};
    const Placement firstPixel{0, 0, 20, 20, 1, 1};
    const Case cases[] = {
        {"bitblt_24", deep24, fn::BITBLT, whole, {{3, 2, 1, 6, 5, 4}, {9, 8, 7, 12, 11, 10}}},
        {"bitblt_32", deep32, fn::BITBLT, whole, {{3, 2, 1, 6, 5, 4}, {9, 8, 7, 12, 11, 10}}},
        {"stretchblt_24_cropped", deep24, fn::STRETCHBLT, firstPixel, {{3, 2, 1}}},
        {"stretchblt_32_cropped", deep32, fn::STRETCHBLT, firstPixel, {{3, 2, 1}}},
        {"row_padding_skipped", padded24, fn::BITBLT, whole, {{3, 2, 1}, {6, 5, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        if (c.function == fn::BITBLT)
            m.bitBlt(c.bitmap, c.placement, fn::BITBLT);
        else
            m.stretchBlt(c.bitmap, c.placement, fn::STRETCHBLT);
        const Decoded d = decode(services, m);
        ASSERT_EQ(d.types, (Types{GO_IMAGE, GO_END}));
        EXPECT_EQ(d.image.bitsPerPixel, 24u);
        EXPECT_EQ(d.image.colorModel, uint32_t{WMF_COLOR_RGB});
        EXPECT_EQ(d.image.colorTable, nullptr);
        EXPECT_EQ(d.image.topDown, 1u);
        EXPECT_EQ(d.rows, c.rows);
    }
}

TEST_F(BitmapTest, OversizedAndMalformedHeadersAreRefused)
{
    // Each change starts from a valid 8-bit 2 x 2 bitmap, so a refusal can be put down to the one
    // field that was changed.
    auto tweak = [](auto change) {
        Dib dib = simple(8, 0, 2, 2, Bytes(8, 0));
        change(dib);
        return dibBytes(dib);
    };
    struct Case {
        const char *name;
        Bytes dib;
    };
    // Two cases aim at sizes that wrap in 32 bits: 0x40000000 colours of four bytes come to
    // exactly 0, and a row of 0x7FFFFFFF pixels at 24 bits needs over 6 thousand million bytes.
    const Case cases[] = {
        {"header_size_20", tweak([](Dib &d) { d.headerSize = 20; })},
        {"header_past_record",
         [&] {
             Bytes b = tweak([](Dib &) {});
             // The first two bytes are the low half of the header size, low byte first: 0x1388, or
             // 5000, well past the 1072 bytes of header, table and pixels.
             b[0] = 0x88;
             b[1] = 0x13;
             return b;
         }()},
        {"colours_past_record", tweak([](Dib &d) { d.colorsUsed = 0x40000000; })},
        {"negative_width", tweak([](Dib &d) { d.width = -2; })},
        {"row_beyond_32_bits", tweak([](Dib &d) {
             d.bitCount = 24;
             d.palette.clear();
             d.width = 0x7FFFFFFF;
         })},
        {"masks_missing",
         [] {
             Dib d = simple(16, 3, 2, 2, {});
             // One mask is stored where compression 3 needs three, and no pixels follow that could
             // be taken for the other two.
             d.masks = {0x7C00};
             return dibBytes(d);
         }()},
        {"no_header", Bytes{0x28, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.stretchDib(c.dib);
        EXPECT_EQ(decode(services, m).types.front(), 0);
    }
}

// Red and blue change places in every pixel of a 24-bit row, whatever its width: several
// pixels are swapped at a time, the rest one by one.
TEST_F(BitmapTest, TwentyFourBitRowsOfEveryWidth)
{
    // Widths 1 to 12 cover rows too short for a group of pixels as well as rows that leave
    // different remainders after the groups.
    for (int width = 1; width <= 12; ++width) {
        SCOPED_TRACE(width);
        Bytes stored, expected;
        for (int x = 0; x < width; ++x) {
            // Every byte of a row is different, from 1 up to 36 at the widest, so a pixel swapped
            // twice, skipped or moved shows at once.
            const uint8_t blue = uint8_t(3 * x + 1), green = uint8_t(3 * x + 2);
            const uint8_t red = uint8_t(3 * x + 3);
            stored.insert(stored.end(), {blue, green, red});
            expected.insert(expected.end(), {red, green, blue});
        }
        // The row is filled up to a multiple of four with 0xEE, a value no pixel has, so padding
        // drawn into a swap would be seen.
        stored.resize((stored.size() + 3) / 4 * 4, 0xEE);
        Metafile m;
        m.stretchDib(dibBytes(simple(24, 0, width, 1, stored)));
        EXPECT_EQ(decode(services, m).rows, Rows{expected});
    }
}

// A stored row longer than the record buffer is read in pieces across refills.
TEST_F(BitmapTest, RowsLongerThanTheBuffer)
{
    // A row is 36000 bytes, already a multiple of four, so the pixels need no padding.
    const int width = 12000;
    Bytes pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(y)});
    Metafile m;
    m.stretchDib(dibBytes(simple(24, 0, width, 2, pixels)));
    const Decoded d = decode(services, m);
    ASSERT_EQ(d.rows.size(), 2u);
    for (int y = 0; y < 2; ++y) {
        SCOPED_TRACE(y);
        ASSERT_EQ(d.rows[y].size(), size_t(3 * width));
        // Each pixel stores its own column and row, so a piece lost or repeated at a refill shifts
        // every later sample. The step of 997 spreads 13 samples over the row without comparing
        // all 12000 pixels.
        for (int x = 0; x < width; x += 997)
            EXPECT_EQ(Bytes(d.rows[y].begin() + 3 * x, d.rows[y].begin() + 3 * x + 3),
                      (Bytes{uint8_t(y), uint8_t(x >> 8), uint8_t(x)}));
    }
}

// Once getWMFobject is called again, the rows the host did not read are gone.
TEST_F(BitmapTest, RowsEndWhenTheHostMovesOn)
{
    Metafile m;
    m.stretchDib(
        dibBytes(simple(8, 0, 4, 3, paddedRows({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}))));
    m.rectangle(0, 0, 1, 1).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    Object image = session.next();
    ASSERT_EQ(typeOf(image), GO_IMAGE);
    // The fields are copied so that the test can go on calling the row reader after later objects
    // have been pulled, without touching the image object again.
    ImageFields fields = as<GoImage>(image).image;
    Bytes row(fields.rowBytes);
    // The first of three rows leaves 2 to come, which is the value returned. The later call gets
    // -1 although those two were never read.
    EXPECT_EQ(fields.readRow(&fields, row.data()), 2);
    EXPECT_EQ(session.pullTypes(), (Types{GO_FILL, GO_RECT, GO_END}));
    EXPECT_EQ(fields.readRow(&fields, row.data()), -1);
}

TEST_F(BitmapTest, PatternBlitPaintsWithoutOutline)
{
    Metafile m;
    m.pen(0, 3, 1, 2, 3).select(0);
    m.record(fn::PATBLT, Params().u32(0x00F00021).s16(20).s16(30).s16(40).s16(10));
    m.rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_FILL, GO_RECT, GO_END}));
    EXPECT_EQ(as<GoFill>(objects[0]).lineVisible, 0u);
    const GoRect &rect = as<GoRect>(objects[1]);
    EXPECT_EQ(std::vector<int32_t>({rect.x1, rect.y1, rect.x2, rect.y2}),
              std::vector<int32_t>({10, 1400, 40, 1380}));
    // The blit hides the outline for its own fill alone; the rectangle's fill has the selected pen
    // back, with its width of 3.
    EXPECT_EQ(as<GoFill>(objects[2]).lineVisible, 1u);
    EXPECT_EQ(as<GoFill>(objects[2]).lineWidth, 3);
}

TEST_F(BitmapTest, EveryAllocationFailureIsReleased)
{
    // The picture mixes records that take different paths: plain, run-length and truncated
    // bitmaps, a device-dependent one, pattern blits and a blit that draws nothing. A new kind of
    // bitmap record should be added here too, so that its allocations are swept.
    Metafile m;
    m.stretchDib(dibBytes(simple(8, 0, 4, 2, paddedRows({{1, 2, 3, 4}, {5, 6, 7, 8}}))));
    m.record(fn::PATBLT, Params().u32(0).s16(20).s16(30).s16(40).s16(10));
    m.stretchDib(dibBytes(simple(4, 2, 5, 1, {3, 0x12, 0, 1})));
    m.stretchDib(dibBytes(simple(1, 0, 9, 9, {0xFF, 0x80})));
    m.bitBlt(ddbBytes(10, 2, 2, {{0xFF, 0xC0}, {0x01, 0x40}}), {}, fn::BITBLT);
    // Or with a black pixel changes nothing, so this record takes the path on which a blit is
    // examined and then not drawn.
    Placement noOp;
    noOp.rasterOp = kSrcPaint;
    m.stretchBlt(dibBytes(simple(24, 0, 1, 1, {0, 0, 0, 0})), noOp);
    m.record(fn::DIBBITBLT, Params().u32(0x00000042).zeros(6).s16(20).s16(30).s16(40).s16(10));
    m.eof();
    sweepAllocationFailures(services, m.bare());
}

} // namespace
} // namespace wmftest
