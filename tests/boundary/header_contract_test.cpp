// What the comments of include/wmfsrc/host.h tell a host, held to what the plug-in hands out:
// the tables of character-set and raster-operation codes, read from the header itself; where
// device y points; the values of padBilevel and what they pad.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/harness.h"
#include "tests/support/header_tables.h"

namespace wmftest {
namespace {

using HeaderContractTest = HostTest;

std::vector<TableRow> tableOf(const std::string &heading)
{
    std::vector<TableRow> rows = headerTable(WMFSRC_HOST_HEADER, heading);
    EXPECT_FALSE(rows.empty()) << "no table headed \"" << heading << "\" in " << WMFSRC_HOST_HEADER;
    for (const TableRow &row : rows)
        EXPECT_EQ(row.size(), 3u) << row[0];
    return rows;
}

// Every lfCharSet goes to the code of the row that names it, or to the code of the row that
// names none ("any other set").
TEST_F(HeaderContractTest, CharacterSetTableGivesEachRunsCode)
{
    const std::vector<TableRow> rows = tableOf("code | lfCharSet (GDI) | code page");
    uint32_t expected[256];
    int otherRows = 0;
    for (const TableRow &row : rows) {
        const std::vector<int> sets = numbersInParentheses(row[1]);
        if (sets.empty()) {
            ++otherRows;
            for (uint32_t &code : expected)
                code = uint32_t(std::stoi(row[0]));
        }
    }
    ASSERT_EQ(otherRows, 1) << "one row stands for every set the others do not name";
    for (const TableRow &row : rows)
        for (int set : numbersInParentheses(row[1]))
            expected[set] = uint32_t(std::stoi(row[0]));

    // One run in each set, in order.
    Metafile m;
    for (int set = 0; set < 256; ++set)
        m.font(20, 0, 0, 400, "F", uint8_t(set)).select(0).textOut(0, 0, "a").deleteObject(0);
    const std::vector<Object> objects = pullPicture(services, m);
    const std::vector<const GoText *> texts = objectsOf<GoText>(objects, GO_TEXT);
    ASSERT_EQ(texts.size(), 256u);
    for (int set = 0; set < 256; ++set)
        EXPECT_EQ(texts[size_t(set)]->textCharset, expected[set]) << "lfCharSet " << set;
}

// Each drawing mode a row names gives its code in the GO_PEN and the GO_FILL; every mode but
// R2_NOP (11), which draws nothing, is in one row.
TEST_F(HeaderContractTest, RasterOperationTableGivesEachModesCode)
{
    const std::vector<TableRow> rows = tableOf("code | drawing modes (GDI) | binary operation");
    std::multiset<int> modes;
    for (const TableRow &row : rows) {
        const uint32_t code = uint32_t(std::stoi(row[0]));
        for (int mode : numbersInParentheses(row[1])) {
            SCOPED_TRACE(row[1] + ", mode " + std::to_string(mode));
            modes.insert(mode);
            Metafile m;
            m.record(fn::SETROP2, {mode}).lineTo(1, 1).rectangle(0, 0, 2, 2);
            const std::vector<Object> objects = pullPicture(services, m);
            const std::vector<const GoPen *> pens = objectsOf<GoPen>(objects, GO_PEN);
            const std::vector<const GoFill *> fills = objectsOf<GoFill>(objects, GO_FILL);
            ASSERT_EQ(pens.size(), 1u);
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(pens[0]->rasterOp, code);
            EXPECT_EQ(fills[0]->rasterOp, code);
        }
    }
    std::multiset<int> all;
    for (int mode = 1; mode <= 16; ++mode)
        if (mode != 11)
            all.insert(mode);
    EXPECT_EQ(modes, all);
}

// The picture's top-left corner as GDI's device shows it is at (0, pixelHeight), its
// bottom-right at (pixelWidth, 0), whichever way the window's own y runs.
TEST_F(HeaderContractTest, DeviceYPointsUp)
{
    constexpr int MM_ANISOTROPIC = 8;
    struct Case {
        const char *name;
        Metafile mapping;
        int left, top, right, bottom; // the window's corners, in its own units
    };
    Metafile text;
    text.setWindowExt(400, 300);
    Metafile yDown;
    yDown.setMapMode(MM_ANISOTROPIC).setWindowExt(800, 600).setViewportExt(400, 300);
    Metafile yUp;
    yUp.setMapMode(MM_ANISOTROPIC)
        .setWindowOrg(-100, 300)
        .setWindowExt(400, -300)
        .setViewportExt(400, 300);
    const Case cases[] = {
        {"text_mode", text, 0, 0, 400, 300},
        {"window_y_down", yDown, 0, 0, 800, 600},
        {"window_y_up", yUp, -100, 300, 300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = c.mapping;
        m.rectangle(c.left, c.top, c.right, c.bottom).eof();
        Session session(services, m.bare());
        ASSERT_TRUE(session.open());
        const int32_t width = session.info().pixelWidth, height = session.info().pixelHeight;
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 300);
        const std::vector<Object> objects = session.pullObjects();
        const std::vector<const GoRect *> rects = objectsOf<GoRect>(objects, GO_RECT);
        ASSERT_EQ(rects.size(), 1u);
        // The rectangle's corners in the order GO_RECT gives them: (right, bottom), (left, top).
        EXPECT_EQ((std::vector<int32_t>{rects[0]->x1, rects[0]->y1, rects[0]->x2, rects[0]->y2}),
                  (std::vector<int32_t>{width, 0, 0, height}));
    }
}

// One image of a depth, width and height, with padBilevel as given: its delivered width and
// height, or 0 x 0 when none came.
std::pair<uint32_t, uint32_t> deliveredSize(wmfhost::Services &services, uint32_t padBilevel,
                                            int bitCount, bool asPattern)
{
    Dib dib;
    dib.width = 10;
    dib.height = 5;
    dib.bitCount = bitCount;
    for (int i = 0; i < 1 << (bitCount < 8 ? bitCount : 8); ++i)
        dib.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    const int rowBytes = (10 * bitCount + 31) / 32 * 4;
    dib.pixels = Bytes(size_t(rowBytes) * 5, 0);
    Metafile m;
    if (asPattern)
        patternBrush(m, dib).rectangle(0, 0, 1, 1);
    else
        m.stretchDib(dibBytes(dib));
    m.eof();
    Session session(services, m.bare());
    session.info().padBilevel = padBilevel;
    if (!session.open())
        return {0, 0};
    for (const Object &object : session.pullObjects()) {
        if (typeOf(object) == GO_IMAGE)
            return {as<GoImage>(object).image.width, as<GoImage>(object).image.height};
        if (typeOf(object) == GO_PATTERN)
            return {as<GoPattern>(object).image.width, as<GoPattern>(object).image.height};
    }
    return {0, 0};
}

// 1 pads one-bit images, of bitmap records and pattern brushes alike, to multiples of 8; any
// other value does nothing, and no value pads an image of another depth.
TEST_F(HeaderContractTest, PadBilevelPadsOnlyOneBitImagesAndOnlyAtOne)
{
    using Size = std::pair<uint32_t, uint32_t>;
    for (bool asPattern : {false, true}) {
        SCOPED_TRACE(asPattern ? "pattern brush" : "bitmap record");
        for (uint32_t value : {0u, 2u, 3u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(value);
            EXPECT_EQ(deliveredSize(services, value, 1, asPattern), Size(10, 5));
        }
        EXPECT_EQ(deliveredSize(services, 1, 1, asPattern), Size(16, 8));
        for (int bitCount : {4, 8, 24})
            EXPECT_EQ(deliveredSize(services, 1, bitCount, asPattern), Size(10, 5)) << bitCount;
    }
}

} // namespace
} // namespace wmftest
