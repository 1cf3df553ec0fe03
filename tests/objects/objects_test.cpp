// The object table, selection and the attribute objects: indices and their reuse, how stored
// pens and brushes become GO_PEN and GO_FILL, the host code tables, the dirty flags, and the
// state the prescan applies in front of the first rectangle.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using ObjectsTest = HostTest;
using Types = std::vector<int32_t>;

// The pen colour of each GO_FILL, which tells which pen object an index held.
std::vector<uint32_t> fillLineColors(const std::vector<Object> &objects)
{
    std::vector<uint32_t> colors;
    for (const GoFill *fill : objectsOf<GoFill>(objects, GO_FILL))
        colors.push_back(rgb(fill->lineColor));
    return colors;
}

// Pens whose red component is their creation number.
Metafile &numberedPen(Metafile &m, int number)
{
    return m.pen(0, 1, uint8_t(number), 0, 0);
}

Metafile &selectAndDraw(Metafile &m, int index)
{
    return m.select(index).rectangle(0, 0, 10, 10);
}

uint32_t red(int number)
{
    return uint32_t(number) << 16;
}

TEST_F(ObjectsTest, CreationTakesTheLowestFreeIndex)
{
    Metafile m;
    for (int n = 1; n <= 3; ++n)
        numberedPen(m, n); // indices 0, 1, 2
    m.deleteObject(1);
    numberedPen(m, 4); // reuses 1
    numberedPen(m, 5); // 3
    m.deleteObject(2).deleteObject(0);
    numberedPen(m, 6); // 0, the lowest, not the last deleted
    numberedPen(m, 7); // 2
    for (int index = 0; index <= 3; ++index)
        selectAndDraw(m, index);
    EXPECT_EQ(fillLineColors(pullPicture(services, m)),
              (std::vector<uint32_t>{red(6), red(4), red(7), red(5)}));
}

TEST_F(ObjectsTest, DeletionIsCountedOnce)
{
    Metafile m;
    for (int n = 1; n <= 3; ++n)
        numberedPen(m, n);
    m.deleteObject(1).deleteObject(1).deleteObject(7).deleteObject(-1);
    numberedPen(m, 4); // 1
    numberedPen(m, 5); // 3: a second count of the deletion would fail here
    selectAndDraw(m, 1);
    selectAndDraw(m, 3);
    const std::vector<Object> objects = pullPicture(services, m);
    EXPECT_EQ(fillLineColors(objects), (std::vector<uint32_t>{red(4), red(5)}));
    EXPECT_EQ(typeOf(objects.back()), GO_END);
}

TEST_F(ObjectsTest, DeletedObjectsStayCurrentAndCannotBeSelected)
{
    Metafile m;
    numberedPen(m, 1);
    numberedPen(m, 2);
    selectAndDraw(m, 0);
    m.deleteObject(0).deleteObject(1);
    m.record(fn::SETBKMODE, {2}); // a fresh GO_FILL, still with pen 1
    selectAndDraw(m, 1);          // a deleted index: ignored
    EXPECT_EQ(fillLineColors(pullPicture(services, m)), (std::vector<uint32_t>{red(1), red(1)}));
}

TEST_F(ObjectsTest, EveryObjectKindTakesAnIndex)
{
    Metafile m;
    m.record(fn::CREATEPALETTE, Params().u16(0x300).u16(1).color(1, 2, 3));
    m.record(fn::DIBCREATEPATTERNBRUSH, Params().s16(5).s16(0).bytes(dibBytes(patternDib())));
    m.record(fn::CREATEREGION, Params().zeros(20));
    m.record(0x00F8, Params().zeros(4)).record(0x02FD, Params().zeros(4));
    m.record(0x06FE, Params().zeros(4)).record(0x01F9, Params().zeros(4));
    numberedPen(m, 9); // index 7
    for (int index : {0, 2, 3, 4, 5, 6})
        m.select(index); // none of them is a pen, brush or font
    selectAndDraw(m, 7);
    const std::vector<Object> objects = pullPicture(services, m);
    EXPECT_EQ(fillLineColors(objects), (std::vector<uint32_t>{red(9)}));
    EXPECT_EQ(typesOf(objects), (Types{GO_PATTERN, GO_FILL, GO_RECT, GO_END}));
}

// The prescan applies the extent, the pen and its selection in front of the first rectangle,
// which comes after a GO_FILL with that pen and the default white brush.
TEST_F(ObjectsTest, PenSelectedInThePrescanOutlinesTheFirstRectangle)
{
    Metafile m;
    m.setWindowExt(1000, 500).pen(0, 2, 10, 20, 30).select(0).rectangle(100, 100, 300, 200);
    m.eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.info().pixelWidth, 1000);
    EXPECT_EQ(session.info().pixelHeight, 500);
    const std::vector<Object> objects = session.pullObjects();
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_END}));
    const GoFill &fill = as<GoFill>(objects[0]);
    EXPECT_EQ(fill.lineStyle, uint32_t{WMF_LINE_SOLID});
    EXPECT_EQ(fill.lineWidth, 2);
    EXPECT_EQ(rgb(fill.lineColor), 0x0A141Eu);
    EXPECT_EQ(fill.lineVisible, 1u);
    EXPECT_EQ(fill.fillStyle, uint32_t{WMF_FILL_SOLID});
    EXPECT_EQ(rgb(fill.fillColor), 0xFFFFFFu);
    EXPECT_EQ(rgb(fill.backColor), 0xFFFFFFu);
    EXPECT_EQ(fill.backOpaque, 1u);
    EXPECT_EQ(fill.rasterOp, 0u);
    const GoRect &rect = as<GoRect>(objects[1]);
    EXPECT_EQ(std::vector<int32_t>({rect.x1, rect.y1, rect.x2, rect.y2}),
              std::vector<int32_t>({300, 300, 100, 400}));
}

TEST_F(ObjectsTest, PenStylesWidthsAndVisibility)
{
    struct Case {
        const char *name;
        int style, width;
        uint32_t lineStyle;
        int32_t lineWidth;
        uint32_t lineVisible;
    };
    const Case cases[] = {
        {"solid", 0, 3, WMF_LINE_SOLID, 3, 1},
        {"dash_width_0", 1, 0, WMF_LINE_DASH, 1, 1},
        {"dot", 2, 1, WMF_LINE_DOT, 1, 1},
        {"dash_dot", 3, 1, WMF_LINE_DASH_DOT, 1, 1},
        {"dash_dot_dot", 4, 1, WMF_LINE_DASH_DOT_DOT, 1, 1},
        {"null_width_0", 5, 0, WMF_LINE_SOLID, 0, 0},
        {"null_width_1", 5, 1, WMF_LINE_SOLID, 1, 0},
        {"inside_frame", 6, 2, WMF_LINE_SOLID, 2, 1},
        {"unknown_style", 77, 2, WMF_LINE_SOLID, 2, 1},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        m.pen(c.style, c.width, 1, 2, 3).select(0).lineTo(5, 5).rectangle(0, 0, 1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typesOf(objects), (Types{GO_PEN, GO_POLYLINE, GO_FILL, GO_RECT, GO_END}));
        const GoPen &pen = as<GoPen>(objects[0]);
        EXPECT_EQ(pen.lineStyle, c.lineStyle);
        EXPECT_EQ(pen.lineWidth, c.lineWidth);
        EXPECT_EQ(rgb(pen.lineColor), 0x010203u);
        const GoFill &fill = as<GoFill>(objects[2]);
        EXPECT_EQ(fill.lineStyle, c.lineStyle);
        EXPECT_EQ(fill.lineWidth, c.lineWidth);
        EXPECT_EQ(fill.lineVisible, c.lineVisible);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A viewport scale of 240 over a window of 960 scales pen widths by a quarter, rounding half up.
TEST_F(ObjectsTest, PenWidthsFollowTheViewportScale)
{
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](int width, int32_t scaled) {
        Metafile m;
        m.setMapMode(8).setWindowExt(960, 960).record(fn::SCALEVIEWPORTEXT, {4, 1, 4, 1});
        m.pen(0, width, 0, 0, 0).select(0).rectangle(0, 0, 1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typeOf(objects[0]), GO_FILL);
        EXPECT_EQ(as<GoFill>(objects[0]).lineWidth, scaled);
        EXPECT_EQ(as<GoFill>(objects[0]).lineVisible, scaled ? 1u : 0u);
    };
    for (auto [width, scaled] : {std::pair{1, 0}, {2, 1}, {8, 2}}) {
        SCOPED_TRACE(width);
        check(width, scaled);
    }
}

TEST_F(ObjectsTest, BrushStylesAndHatches)
{
    struct Case {
        const char *name;
        int style, hatch;
        uint32_t fillStyle;
    };
    const Case cases[] = {
        {"solid", 0, 0, WMF_FILL_SOLID},
        {"null", 1, 3, WMF_FILL_HOLLOW},
        {"horizontal", 2, 0, WMF_FILL_HORIZONTAL},
        {"vertical", 2, 1, WMF_FILL_VERTICAL},
        {"fdiagonal", 2, 2, WMF_FILL_FDIAGONAL},
        {"bdiagonal", 2, 3, WMF_FILL_BDIAGONAL},
        {"cross", 2, 4, WMF_FILL_CROSS},
        {"diagcross", 2, 5, WMF_FILL_DIAGCROSS},
        {"unknown_hatch", 2, 9, WMF_FILL_HORIZONTAL},
        {"pattern", 3, 0, WMF_FILL_SOLID},
        {"indexed", 4, 0, WMF_FILL_SOLID},
        // A DIB pattern brush named by a record that carries no pattern fills solid.
        {"dib_pattern_without_pattern", 5, 0, WMF_FILL_SOLID},
        {"dib_pattern_far_position", 5, 31000, WMF_FILL_SOLID},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        m.brush(c.style, 9, 8, 7, c.hatch).select(0).rectangle(0, 0, 1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typeOf(objects[0]), GO_FILL);
        const GoFill &fill = as<GoFill>(objects[0]);
        EXPECT_EQ(fill.fillStyle, c.fillStyle);
        EXPECT_EQ(rgb(fill.fillColor), 0x090807u);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(ObjectsTest, BackgroundAndRasterOperation)
{
    Metafile m;
    m.record(fn::SETBKCOLOR, Params().color(1, 2, 3)).record(fn::SETBKMODE, {1});
    m.rectangle(0, 0, 1, 1);
    m.record(fn::SETBKMODE, {2}).rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    const auto fills = objectsOf<GoFill>(objects, GO_FILL);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(rgb(fills[0]->backColor), 0x010203u);
    EXPECT_EQ(fills[0]->backOpaque, 0u);
    EXPECT_EQ(fills[1]->backOpaque, 1u);
}

TEST_F(ObjectsTest, RasterOperationCodes)
{
    // R2_ modes 1 to 16, then modes outside the table, which keep the operation in force.
    const uint32_t codes[] = {0, 3, 5, 1, 5, 6, 6, 5, 4, 7, 0xFFFF, 3, 0, 3, 2, 0};
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](int mode) {
        Metafile m;
        m.record(fn::SETROP2, {2}).record(fn::SETROP2, {mode}).lineTo(1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typeOf(objects[0]), GO_PEN);
        const GoPen &pen = as<GoPen>(objects[0]);
        if (codes[mode - 1] == 0xFFFF) {
            EXPECT_EQ(pen.lineStyle, uint32_t{WMF_LINE_NONE});
            EXPECT_EQ(pen.lineWidth, 0) << "nothing but the style is written";
        } else {
            EXPECT_EQ(pen.rasterOp, codes[mode - 1]);
            EXPECT_EQ(pen.lineWidth, 1);
        }
    };
    for (int mode = 1; mode <= 16; ++mode) {
        SCOPED_TRACE(mode);
        check(mode);
    }
    for (int mode : {0, 17, -3}) {
        SCOPED_TRACE(mode);
        Metafile m;
        m.record(fn::SETROP2, {10}).lineTo(1, 1).record(fn::SETROP2, {mode}).lineTo(2, 2);
        const std::vector<Object> objects = pullPicture(services, m);
        EXPECT_EQ(typesOf(objects), (Types{GO_PEN, GO_POLYLINE, GO_PEN, GO_POLYLINE, GO_END}));
        EXPECT_EQ(as<GoPen>(objects[2]).rasterOp, 7u);
    }
}

TEST_F(ObjectsTest, NothingDrawnFillCarriesOnlyItsStyles)
{
    Metafile m;
    m.record(fn::SETROP2, {11}).rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typeOf(objects[0]), GO_FILL);
    const GoFill &fill = as<GoFill>(objects[0]);
    EXPECT_EQ(fill.lineStyle, 0u);
    EXPECT_EQ(fill.fillStyle, 0u);
    EXPECT_EQ(fill.lineWidth, 0);
    EXPECT_EQ(fill.lineVisible, 0u);
    EXPECT_EQ(rgb(fill.fillColor), 0u);
    EXPECT_EQ(fill.rasterOp, 0u);
}

// Which attribute object goes ahead of a line (GO_PEN), a rectangle (GO_FILL) and a text
// (GO_FONT) after each kind of change.
TEST_F(ObjectsTest, DirtyFlags)
{
    struct Case {
        const char *name;
        Metafile change;
        Types after;
    };
    Metafile pen;
    pen.pen(0, 1, 0, 0, 0).select(2);
    Metafile brush;
    brush.brush(0, 1, 1, 1).select(2);
    Metafile palette;
    palette.record(fn::CREATEPALETTE, Params().u16(0x300).u16(0)).select(2);
    Metafile bkColor;
    bkColor.record(fn::SETBKCOLOR, Params().color(0, 0, 0));
    Metafile rop;
    rop.record(fn::SETROP2, {13});
    Metafile textColor;
    textColor.record(fn::SETTEXTCOLOR, Params().color(0, 0, 0));
    Metafile saveRestore;
    saveRestore.record(fn::SAVEDC, {}).record(fn::RESTOREDC, {-1});
    const Case cases[] = {
        {"pen", pen, {GO_PEN, GO_POLYLINE, GO_FILL, GO_RECT, GO_TEXT}},
        {"brush", brush, {GO_POLYLINE, GO_FILL, GO_RECT, GO_TEXT}},
        {"palette", palette, {GO_POLYLINE, GO_RECT, GO_TEXT}},
        {"background", bkColor, {GO_POLYLINE, GO_FILL, GO_RECT, GO_TEXT}},
        {"raster_operation", rop, {GO_PEN, GO_POLYLINE, GO_FILL, GO_RECT, GO_TEXT}},
        {"text_colour", textColor, {GO_POLYLINE, GO_RECT, GO_FONT, GO_TEXT}},
        {"save_restore", saveRestore, {GO_PEN, GO_POLYLINE, GO_FILL, GO_RECT, GO_FONT, GO_TEXT}},
    };
    const Params text = Params().s16(1).u8('a').u8(0).s16(0).s16(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        // Two objects at indices 0 and 1 so that the change's own object is index 2.
        m.pen(0, 1, 0, 0, 0).brush(0, 0, 0, 0);
        m.lineTo(1, 1).rectangle(0, 0, 1, 1).record(fn::TEXTOUT, text);
        m.raw(c.change.records());
        m.lineTo(2, 2).rectangle(0, 0, 2, 2).record(fn::TEXTOUT, text);
        Types expected{GO_PEN, GO_POLYLINE, GO_FILL, GO_RECT, GO_FONT, GO_TEXT};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        expected.push_back(GO_END);
        EXPECT_EQ(typesOf(pullPicture(services, m)), expected);
    }
}

// Stored blocks shorter than their fields read the missing bytes as zero.
TEST_F(ObjectsTest, ShortStoredBlocks)
{
    Metafile m;
    m.record(fn::CREATEPENINDIRECT, Params().s16(1).s16(4));    // no colour
    m.record(fn::CREATEBRUSHINDIRECT, Params().s16(2).u8(200)); // red only, no hatch
    m.record(fn::CREATEPENINDIRECT, Bytes{});                   // nothing at all
    m.select(0).select(1).rectangle(0, 0, 1, 1).select(2).rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    const auto fills = objectsOf<GoFill>(objects, GO_FILL);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->lineStyle, uint32_t{WMF_LINE_DASH});
    EXPECT_EQ(fills[0]->lineWidth, 4);
    EXPECT_EQ(rgb(fills[0]->lineColor), 0u);
    EXPECT_EQ(fills[0]->fillStyle, uint32_t{WMF_FILL_HORIZONTAL});
    EXPECT_EQ(rgb(fills[0]->fillColor), 0xC80000u);
    EXPECT_EQ(fills[1]->lineStyle, uint32_t{WMF_LINE_SOLID});
    EXPECT_EQ(fills[1]->lineWidth, 1) << "a width of 0 becomes 1";
    EXPECT_EQ(typeOf(objects.back()), GO_END);
}

// A font record of the given parameter bytes: height 20, weight 700, italic, then the face
// bytes, which fill the rest of the record (zeros behind them when they are shorter).
Params fontOfBytes(size_t bytes, const std::string &face)
{
    Params p;
    p.s16(20).s16(0).s16(0).s16(0).s16(700).u8(1).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0x12);
    for (size_t i = 0; i + 18 < bytes; ++i)
        p.u8(i < face.size() ? uint8_t(face[i]) : 0);
    return p;
}

// A palette of n colours: 4 + 4n parameter bytes.
Params paletteOf(int n)
{
    Params p;
    p.u16(0x300).u16(uint16_t(n));
    for (int i = 0; i < n; ++i)
        p.color(uint8_t(i), 0, 0);
    return p;
}

// A copy is kept in its table entry up to the entry's room and in a block of its own beyond
// it; a font reads the same either way, its face name cut at 31 characters where it has no NUL.
TEST_F(ObjectsTest, StoredCopiesInTheirEntryAndBeyondIt)
{
    struct Case {
        const char *name;
        size_t bytes;
        std::string face;
        std::string faceName;     // of the GO_FONT
        uint64_t blocksOfTheCopy; // memory blocks beyond those of the copy kept in its entry
    };
    const std::string longFace(40, 'x');
    const Case cases[] = {
        {"face_and_nul_in_50", 50, "Arial", "Arial", 0},
        {"entry_filled_56", 56, "Arial", "Arial", 0},
        {"block_of_its_own_58", 58, "Arial", "Arial", 1},
        {"no_nul_in_56", 56, longFace, std::string(31, 'x'), 0},
        {"no_nul_in_58", 58, longFace, std::string(31, 'x'), 1},
    };
    const auto memoryOf = [this](size_t bytes, const std::string &face,
                                 std::vector<Object> &objects) {
        Metafile m;
        m.record(fn::CREATEFONTINDIRECT, fontOfBytes(bytes, face)).select(0);
        m.record(fn::TEXTOUT, Params().s16(1).u8('a').u8(0).s16(5).s16(5));
        const uint64_t before = services.blocksMade().memory;
        objects = pullPicture(services, m);
        return services.blocksMade().memory - before;
    };
    std::vector<Object> reference;
    const uint64_t inEntry = memoryOf(50, "Arial", reference);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Object> objects;
        EXPECT_EQ(memoryOf(c.bytes, c.face, objects) - inEntry, c.blocksOfTheCopy);
        const auto fonts = objectsOf<GoFont>(objects, GO_FONT);
        ASSERT_EQ(fonts.size(), 1u);
        const FontDesc &desc = *fonts[0]->fontDesc;
        EXPECT_EQ(std::string(desc.faceName), c.faceName);
        EXPECT_EQ(desc.bold, 1u);
        EXPECT_EQ(desc.italic, 1u);
        EXPECT_EQ(desc.family, 1u);
        EXPECT_EQ(desc.pitch, 2u);
        EXPECT_EQ(fonts[0]->height, 20);
    }
}

// An entry freed by a deletion and taken again by a shorter record reads zeros behind the new
// copy, never the bytes the longer one left there: a palette of 13 entries fills the entry's
// room with 0xAB, then a pen, brush or font too short for the fields selection reads takes its
// index.
TEST_F(ObjectsTest, ReusedEntryReadsZerosBehindAShorterCopy)
{
    struct Case {
        const char *name;
        uint16_t function;
        Params params;
    };
    const Case cases[] = {
        {"pen_without_colour", fn::CREATEPENINDIRECT, Params().s16(1).s16(3)},
        {"brush_without_colour_or_hatch", fn::CREATEBRUSHINDIRECT, Params().s16(2)},
        {"font_without_face", fn::CREATEFONTINDIRECT, fontOfBytes(18, "")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        Params full = Params().u16(0x300).u16(13);
        for (int i = 0; i < 13; ++i)
            full.colorRef(0xAB, 0xAB, 0xAB, 0xAB);
        ASSERT_EQ(full.data().size(), 56u) << "the copy fills the entry's room";
        m.record(fn::CREATEPALETTE, full).deleteObject(0);
        m.record(c.function, c.params).select(0);
        m.rectangle(0, 0, 10, 10).textOut(0, 0, "a");
        const std::vector<Object> objects = pullPicture(services, m);
        const auto fills = objectsOf<GoFill>(objects, GO_FILL);
        const auto fonts = objectsOf<GoFont>(objects, GO_FONT);
        ASSERT_EQ(fills.size(), 1u);
        ASSERT_EQ(fonts.size(), 1u);
        if (c.function == fn::CREATEPENINDIRECT) {
            EXPECT_EQ(fills[0]->lineStyle, uint32_t{WMF_LINE_DASH});
            EXPECT_EQ(fills[0]->lineWidth, 3);
            EXPECT_EQ(rgb(fills[0]->lineColor), 0u);
        } else if (c.function == fn::CREATEBRUSHINDIRECT) {
            EXPECT_EQ(fills[0]->fillStyle, uint32_t{WMF_FILL_HORIZONTAL});
            EXPECT_EQ(rgb(fills[0]->fillColor), 0u);
        } else {
            EXPECT_EQ(std::string(fonts[0]->fontDesc->faceName), "");
            EXPECT_EQ(fonts[0]->height, 20);
        }
    }
}

// A copy too large for its entry whose block cannot be had fails the call that met it; the
// entry stays free but uncounted, so the next creation takes a new index, and nothing leaks.
TEST_F(ObjectsTest, LargeCopyWithoutItsBlockFailsItsCall)
{
    Metafile m;
    m.pen(0, 1, 0, 0, 0); // index 0, so that the table exists before the palette
    m.rectangle(0, 0, 1, 1).record(fn::CREATEPALETTE, paletteOf(20));
    numberedPen(m, 9).select(2).rectangle(0, 0, 2, 2).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(2), (Types{GO_FILL, GO_RECT}));
    services.failAllocation(1); // the palette's block
    EXPECT_EQ(session.next(), nullptr);
    services.failAllocation(0);
    const std::vector<Object> rest = session.pullObjects();
    EXPECT_EQ(typesOf(rest), (Types{GO_FILL, GO_RECT, GO_END}));
    EXPECT_EQ(fillLineColors(rest), std::vector<uint32_t>{red(9)});
    EXPECT_EQ(services.injectedFailures(), 1u);
}

// A palette of red, yellow and a blue reserved for animation (PC_RESERVED), as
// META_CREATEPALETTE gives it.
Params redYellowBlue()
{
    return Params()
        .u16(0x300)
        .u16(3)
        .colorRef(255, 0, 0, 0)
        .colorRef(255, 255, 0, 0)
        .colorRef(0, 0, 255, 1);
}

Params paletteIndex(int index)
{
    return Params().colorRef(uint8_t(index), uint8_t(index >> 8), 0, 1);
}

Metafile &penOf(Metafile &m, const Params &color)
{
    return m.record(fn::CREATEPENINDIRECT, Params().s16(0).s16(1).s16(0).bytes(color.data()));
}

Metafile &brushOf(Metafile &m, const Params &color)
{
    return m.record(fn::CREATEBRUSHINDIRECT, Params().s16(0).bytes(color.data()).s16(0));
}

// A colour whose fourth byte is 1 is an index into the palette META_SELECTPALETTE made
// current, for pens, brushes, text and background alike: an index beyond the palette is its
// entry 0, and without a palette the colour is black. A fourth byte of 2 is the RGB itself.
// Colours are resolved when the attribute object is made, so records that select or change the
// palette later change the colours of the next ones. The prefix makes objects 0 (a palette), 1
// (pen) and 2 (brush) unless it says otherwise; the rectangle's GO_FILL and the text's GO_FONT
// are read.
TEST_F(ObjectsTest, PaletteIndexColoursResolveThroughTheSelectedPalette)
{
    struct Case {
        const char *name;
        Metafile prefix;
        uint32_t pen, brush, background, text;
    };
    constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00, kGreen = 0x00FF00;
    constexpr uint32_t kWhite = 0xFFFFFF;
    auto picture = [](int pen, int brush) {
        Metafile m;
        m.record(fn::CREATEPALETTE, redYellowBlue());
        penOf(m, paletteIndex(pen));
        brushOf(m, paletteIndex(brush));
        return m;
    };
    Metafile selected = picture(0, 1);
    selected.record(fn::SELECTPALETTE, {0}).select(1).select(2);
    Metafile noPalette = picture(0, 1);
    noPalette.select(1).select(2);
    Metafile selectObjectIsNotSelectPalette = picture(0, 1);
    selectObjectIsNotSelectPalette.select(0).select(1).select(2);
    Metafile beyond = picture(3, 0x0100);
    beyond.record(fn::SELECTPALETTE, {0}).select(1).select(2);
    Metafile selectedAfterwards = picture(0, 1);
    selectedAfterwards.select(1).select(2).record(fn::SELECTPALETTE, {0});
    Metafile entriesSet = picture(2, 1);
    entriesSet.record(fn::SELECTPALETTE, {0}).select(1).select(2);
    // The second entry, and one beyond the palette, which is ignored.
    entriesSet.record(
        fn::SETPALENTRIES,
        Params().u16(1).u16(3).colorRef(0, 255, 0, 0).colorRef(0, 0, 128, 0).colorRef(9, 9, 9, 0));
    Metafile animated = picture(2, 1);
    animated.record(fn::SELECTPALETTE, {0}).select(1).select(2);
    // Only the reserved third entry takes its new colour.
    animated.record(fn::ANIMATEPALETTE,
                    Params().u16(1).u16(2).colorRef(0, 255, 0, 0).colorRef(0, 255, 0, 1));
    Metafile deleted = picture(0, 1);
    deleted.record(fn::SELECTPALETTE, {0}).select(1).select(2).deleteObject(0);
    Metafile restored = picture(0, 1);
    restored.record(fn::SELECTPALETTE, {0}).record(fn::SAVEDC, {});
    restored.record(fn::CREATEPALETTE,
                    Params().u16(0x300).u16(2).colorRef(0, 0, 255, 0).colorRef(0, 0, 255, 0));
    restored.record(fn::SELECTPALETTE, {3}).record(fn::RESTOREDC, {-1}).select(1).select(2);
    Metafile paletteRgb;
    paletteRgb.record(fn::CREATEPALETTE, redYellowBlue()).record(fn::SELECTPALETTE, {0});
    penOf(paletteRgb, Params().colorRef(0, 0, 1, 2));
    brushOf(paletteRgb, Params().colorRef(0, 255, 0, 2)).select(1).select(2);
    Metafile textAndBackground = picture(0, 1);
    textAndBackground.record(fn::SELECTPALETTE, {0});
    textAndBackground.record(fn::SETTEXTCOLOR, paletteIndex(1));
    textAndBackground.record(fn::SETBKCOLOR, paletteIndex(0));
    const Case cases[] = {
        {"selected_palette", selected, kRed, kYellow, kWhite, 0},
        {"no_palette", noPalette, 0, 0, kWhite, 0},
        {"select_object_does_not_select_a_palette", selectObjectIsNotSelectPalette, 0, 0, kWhite,
         0},
        {"index_beyond_the_palette", beyond, kRed, kRed, kWhite, 0},
        {"palette_selected_after_the_objects", selectedAfterwards, kRed, kYellow, kWhite, 0},
        {"entries_set", entriesSet, 0x000080, kGreen, kWhite, 0},
        {"reserved_entry_animated", animated, kGreen, kYellow, kWhite, 0},
        {"palette_deleted", deleted, 0, 0, kWhite, 0},
        {"palette_restored", restored, kRed, kYellow, kWhite, 0},
        {"palette_rgb", paletteRgb, 0x000001, kGreen, kWhite, 0},
        {"text_and_background", textAndBackground, 0, kWhite, kRed, kYellow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = c.prefix;
        m.rectangle(0, 0, 10, 10).textOut(0, 0, "a");
        const std::vector<Object> objects = pullPicture(services, m);
        const auto fills = objectsOf<GoFill>(objects, GO_FILL);
        const auto fonts = objectsOf<GoFont>(objects, GO_FONT);
        ASSERT_FALSE(fills.empty());
        ASSERT_FALSE(fonts.empty());
        EXPECT_EQ(rgb(fills.back()->lineColor), c.pen);
        EXPECT_EQ(rgb(fills.back()->fillColor), c.brush);
        EXPECT_EQ(rgb(fills.back()->backColor), c.background);
        EXPECT_EQ(rgb(fonts.back()->textColor), c.text);
    }
}

// A palette changed between two shapes changes the colours of the second one's fill: the
// palette records mark the fill as changed.
TEST_F(ObjectsTest, PaletteChangedBetweenShapesBringsANewFill)
{
    Metafile m;
    m.record(fn::CREATEPALETTE, redYellowBlue()).record(fn::SELECTPALETTE, {0});
    brushOf(m, paletteIndex(1)).select(1).rectangle(0, 0, 10, 10);
    m.record(fn::SETPALENTRIES, Params().u16(1).u16(1).colorRef(0, 0, 255, 0));
    m.rectangle(0, 0, 10, 10);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_FILL, GO_RECT, GO_END}));
    const auto fills = objectsOf<GoFill>(objects, GO_FILL);
    EXPECT_EQ(rgb(fills[0]->fillColor), 0xFFFF00u);
    EXPECT_EQ(rgb(fills[1]->fillColor), 0x0000FFu);
}

TEST_F(ObjectsTest, EveryAllocationFailureIsReleased)
{
    Metafile m;
    for (int n = 0; n < 40; ++n)
        numberedPen(m, n);
    // Copies too large for their entries, one deleted, one still stored at the end.
    m.record(fn::CREATEPALETTE, paletteOf(20))
        .record(fn::CREATEFONTINDIRECT, fontOfBytes(64, "Courier"));
    m.deleteObject(40).select(41);
    m.deleteObject(3).brush(2, 1, 1, 1, 1).select(3).select(7).rectangle(0, 0, 5, 5);
    m.lineTo(3, 3).record(fn::SAVEDC, {}).record(fn::SETBKMODE, {1});
    m.record(fn::INTERSECTCLIPRECT, {10, 10, 0, 0}).record(fn::RESTOREDC, {-1});
    m.eof();
    sweepAllocationFailures(services, m.bare());
}

} // namespace
} // namespace wmftest
