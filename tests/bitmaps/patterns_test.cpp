// Pattern brushes: the pattern table and its numbers, the patterns' fills and the patterns a
// prescan queues.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using PatternTest = HostTest;
using Types = std::vector<int32_t>;

// The result holds pointers, so each caller keeps the object list in a local for as long as it
// reads the fills.
std::vector<const GoFill *> fills(const std::vector<Object> &objects)
{
    return objectsOf<GoFill>(objects, GO_FILL);
}

TEST_F(PatternTest, PatternObjectsCarryTheirNumberAndAHostCopy)
{
    Metafile m;
    // Drawing before the brushes are made puts their patterns after this rectangle's fill and
    // outline in the pulled list, not at its head, so pattern i sits at position 2 + i.
    m.rectangle(0, 0, 1, 1);
    patternBrush(m);
    patternBrush(m);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_PATTERN, GO_PATTERN, GO_END}));
    for (int i = 0; i < 2; ++i) {
        const GoPattern &p = as<GoPattern>(objects[2 + i]);
        EXPECT_EQ(p.patternKind, 1u);
        EXPECT_EQ(p.patternIndex, i);
        EXPECT_EQ(p.image.width, 8u);
        EXPECT_EQ(p.image.height, 8u);
        // A fatal check, because the next line reads the colour table through this pointer.
        ASSERT_NE(p.image.colorTable, nullptr);
        EXPECT_EQ(wmfhost::colorCount(p.image.colorTable), 2);
        ImageFields copy = p.image;
        // Eight pixels at one bit each make one byte a row, so eight rows read back as 8 bytes,
        // without the padding to four bytes that DIB rows have.
        EXPECT_EQ(wmfhost::readAllRows(copy), Bytes(8, 0xAA));
    }
}

struct SelectedPatternsFillCase {
    const char *name;
    Dib dib;
    int style;
    // Expected colours as rgb() packs them, red in the high byte: color(0x10, 0x20, 0x30) reads
    // back as 0x102030.
    uint32_t fillColor, backColor;
};

std::vector<SelectedPatternsFillCase> selectedPatternsFillCases()
{
    Dib trueColor;
    trueColor.bitCount = 24;
    trueColor.width = trueColor.height = 1;
    // One 24-bit pixel takes three bytes; the fourth pads the row to a multiple of four.
    trueColor.pixels = {1, 2, 3, 0};
    return {
        {"bilevel", patternDib(), 5, 0x000000, 0xFFFFFF},
        {"rgb_has_no_colours", trueColor, 5, 0, 0},
        // BS_PATTERN takes the text and background colours.
        {"style_pattern", patternDib(), 3, 0x102030, 0x405060},
    };
}

using SelectedPatternsFill = CaseTest<PatternTest, SelectedPatternsFillCase>;

TEST_P(SelectedPatternsFill, Case)
{
    const SelectedPatternsFillCase &c = GetParam();
    Metafile m;
    // Both colours differ from black and white, so the bilevel case also shows that style 5
    // ignores them, while style 3 must pick them up. Mode 1 is transparent, yet the pattern fill
    // is still expected to be opaque.
    m.record(fn::SETTEXTCOLOR, Params().color(0x10, 0x20, 0x30));
    m.record(fn::SETBKCOLOR, Params().color(0x40, 0x50, 0x60)).record(fn::SETBKMODE, {1});
    m.rectangle(0, 0, 1, 1);
    patternBrush(m, c.dib, c.style);
    m.select(0).rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_PATTERN, GO_FILL, GO_RECT, GO_END}));
    const GoFill &fill = as<GoFill>(objects[3]);
    EXPECT_EQ(fill.fillStyle, uint32_t{WMF_FILL_PATTERN});
    EXPECT_EQ(fill.patternIndex, 0);
    EXPECT_EQ(rgb(fill.fillColor), c.fillColor);
    EXPECT_EQ(rgb(fill.backColor), c.backColor);
    EXPECT_EQ(fill.backOpaque, 1u) << "whatever the background mode";
}

INSTANTIATE_TEST_SUITE_P(PatternTest, SelectedPatternsFill,
                         ::testing::ValuesIn(selectedPatternsFillCases()),
                         caseName<SelectedPatternsFillCase>);

// A 32-bit BI_RGB tile comes as 24-bit red, green, blue, the fourth byte dropped.
TEST_F(PatternTest, ThirtyTwoBitPatternsComeAsTwentyFourBit)
{
    Dib tile;
    tile.bitCount = 32;
    tile.width = 2;
    tile.height = 1;
    // Pixels are stored blue, green, red, so 1, 2, 3 must read back as 3, 2, 1. The fourth bytes
    // differ, 0xFF and 0, to show that neither value matters.
    tile.pixels = {1, 2, 3, 0xFF, 4, 5, 6, 0};
    Metafile m;
    m.rectangle(0, 0, 1, 1);
    patternBrush(m, tile);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_PATTERN, GO_END}));
    ImageFields copy = as<GoPattern>(objects[2]).image;
    EXPECT_EQ(copy.bitsPerPixel, 24u);
    EXPECT_EQ(copy.colorModel, uint32_t{WMF_COLOR_RGB});
    EXPECT_EQ(wmfhost::readAllRows(copy), (Bytes{3, 2, 1, 6, 5, 4}));
}

// The 33rd pattern grows the table to 64 entries and keeps the first 32; a reused index finds
// the newest pattern.
TEST_F(PatternTest, PatternTableGrowsAndReusedIndicesFindTheNewest)
{
    Metafile m;
    m.rectangle(0, 0, 1, 1);
    for (int i = 0; i < 33; ++i)
        patternBrush(m);
    // Deleting frees the object index but not the pattern number: numbers count the patterns made,
    // so the next brush is object 0 with pattern 33.
    m.deleteObject(0);
    patternBrush(m); // index 0 again, pattern number 33
    // Index 1 lies among the 32 entries kept from before the growth, and index 32 is the entry
    // that forced it.
    m.select(1).rectangle(0, 0, 1, 1).select(32).rectangle(0, 0, 1, 1);
    m.select(0).rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    const auto f = fills(objects);
    ASSERT_EQ(f.size(), 4u);
    // f[0] belongs to the rectangle drawn before any brush existed, so the selected brushes start
    // at f[1].
    EXPECT_EQ(f[1]->patternIndex, 1);
    EXPECT_EQ(f[2]->patternIndex, 32);
    EXPECT_EQ(f[3]->patternIndex, 33);
    // 33 brushes and the one that reuses index 0 make 34; deleting a brush does not withdraw its
    // pattern.
    EXPECT_EQ(objectsOf<GoPattern>(objects, GO_PATTERN).size(), 34u);
}

// Every pattern made before the first drawing record reaches the host, in order, first.
TEST_F(PatternTest, PrescanQueuesEveryPattern)
{
    Metafile m;
    patternBrush(m);
    // The pen takes object index 1 but no pattern number, so the second brush is object 2 with
    // pattern 1.
    m.pen(0, 1, 0, 0, 0);
    patternBrush(m);
    m.select(0).rectangle(0, 0, 1, 1).select(2).rectangle(0, 0, 1, 1).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    const std::vector<Object> objects = session.pullObjects();
    // Each pattern appears just once, so playing the brush records after the prescan must not
    // queue it again.
    ASSERT_EQ(typesOf(objects),
              (Types{GO_PATTERN, GO_PATTERN, GO_FILL, GO_RECT, GO_FILL, GO_RECT, GO_END}));
    EXPECT_EQ(as<GoPattern>(objects[0]).patternIndex, 0);
    EXPECT_EQ(as<GoPattern>(objects[1]).patternIndex, 1);
    EXPECT_EQ(as<GoFill>(objects[2]).patternIndex, 0);
    EXPECT_EQ(as<GoFill>(objects[4]).patternIndex, 1);
}

// A brush tile is copied whole by the host: tiles beyond a megabyte, counting a byte for every
// row, are refused, however little the record holds.
TEST_F(PatternTest, OversizedPatternsAreRefused)
{
    struct Case {
        const char *name;
        int width, height;
        bool accepted;
    };
    // At a byte a pixel plus one a row, 512 square needs 262,144 + 512 bytes and fits. 1024 square
    // has exactly 1,048,576 pixels, so its row bytes push it over, as they do for the single
    // column. With no width at all, the 1 << 30 rows alone exceed the limit.
    const Case cases[] = {
        {"512_square", 512, 512, true},
        {"1024_square", 1024, 1024, false},
        {"empty_rows", 0, 1 << 30, false},
        {"one_column_of_a_million_rows", 1, 1 << 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dib dib;
        dib.bitCount = 8;
        dib.width = c.width;
        dib.height = c.height;
        dib.palette.assign(256, {1, 2, 3});
        Metafile m;
        m.rectangle(0, 0, 1, 1);
        patternBrush(m, dib);
        const Types types = typesOf(pullPicture(services, m));
        // A refusal shows as type 0 where the pattern would have come, and no GO_END follows.
        EXPECT_EQ(types, c.accepted ? (Types{GO_FILL, GO_RECT, GO_PATTERN, GO_END})
                                    : (Types{GO_FILL, GO_RECT, 0}));
    }
}

TEST_F(PatternTest, RefusedPatternEndsThePictureAndKeepsItsIndex)
{
    Dib refused = patternDib();
    // Sixteen bits a pixel is what gets this tile refused; the palette goes because it belonged to
    // the two-colour tile.
    refused.bitCount = 16;
    refused.palette.clear();
    Metafile m;
    m.rectangle(0, 0, 1, 1);
    patternBrush(m, refused);
    // Selecting index 1 proves that the refused brush still holds index 0; had it given that up,
    // the pen would be object 0.
    m.pen(0, 1, 9, 0, 0).select(1).rectangle(0, 0, 1, 1).select(0);
    m.eof();
    // The session is kept in a local because the test pulls from it twice, the second time after
    // the refusal.
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), (Types{GO_FILL, GO_RECT, 0}));
    // The host goes on: the pen took index 1, and the brush without a pattern ends the picture.
    const std::vector<Object> rest = session.pullObjects();
    ASSERT_EQ(typesOf(rest), (Types{GO_FILL, GO_RECT, 0}));
    // The pen's red of 9 lands in the high byte, which shows that select(1) found the pen.
    EXPECT_EQ(rgb(as<GoFill>(rest[0]).lineColor), 0x090000u);
}

} // namespace
} // namespace wmftest
