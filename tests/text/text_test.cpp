// Text: fonts as selected and handed out in GO_FONT, text runs of META_TEXTOUT and
// META_EXTTEXTOUT with their positions, cuts, character sets and the four object orders.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using TextTest = HostTest;
using Types = std::vector<int32_t>;
// Both flags make extTextOut write the rectangle; without either, the record has no rectangle
// words at all.
constexpr unsigned ETO_OPAQUE = 2, ETO_CLIPPED = 4;

struct Rect {
    int left, top, right, bottom;
};

// Appends one META_EXTTEXTOUT record: y, x, length, options, the rectangle if an option calls for
// it, the string, padding, then the advances. dx is written as given, whatever its count, so that
// tests can supply too few, too many or none.
Metafile &extTextOut(Metafile &m, int x, int y, unsigned options, const std::string &s,
                     std::vector<int> dx = {}, Rect rect = {0, 0, 0, 0})
{
    Params p;
    p.s16(y).s16(x).s16(int(s.size())).u16(options);
    // Bytes ahead of the string: four 16-bit words make 8, and the rectangle's four more make 16.
    size_t header = 8;
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        p.s16(rect.left).s16(rect.top).s16(rect.right).s16(rect.bottom);
        header = 16;
    }
    for (char c : s)
        p.u8(uint8_t(c));
    // The advances must start on a word boundary. With a rectangle and "abcde", 16 + 5 = 21 is
    // odd, so one zero byte moves them to offset 22.
    if ((header + s.size()) % 2)
        p.u8(0);
    for (int d : dx)
        p.s16(d);
    return m.record(fn::EXTTEXTOUT, p);
}

// What the tests compare of a text object: its string and its position on the page. Page y runs
// upwards, so with the default mapping logical y = 40 is expected at 1440 - 40 = 1400.
struct TextRun {
    std::string text;
    int32_t x, y;
    bool operator==(const TextRun &o) const { return text == o.text && x == o.x && y == o.y; }
};

// Lets a failed comparison print a run in the same form as the expected values are written in, so
// that it can be matched with the tables by eye.
std::ostream &operator<<(std::ostream &out, const TextRun &r)
{
    return out << "{\"" << r.text << "\", " << r.x << ", " << r.y << "}";
}

// Collects the GO_TEXT objects in the order the host received them, which is not always the order
// of the text. On the way it checks that both corners of a run are the same point, so that x1 and
// y1 alone can stand for its position. These are EXPECT checks: a failure is reported and the
// collecting goes on.
std::vector<TextRun> runs(const std::vector<Object> &objects)
{
    std::vector<TextRun> found;
    for (const GoText *t : objectsOf<GoText>(objects, GO_TEXT)) {
        EXPECT_EQ(t->textKind, 1u);
        EXPECT_EQ(t->x1, t->x2);
        EXPECT_EQ(t->y1, t->y2);
        found.push_back({t->text, t->x1, t->y1});
    }
    return found;
}

TEST_F(TextTest, FontSelectionAndGoFont)
{
    Metafile m;
    m.font(-12, 0, 0, 700, "Courier New", 0, 0x31, 1, 1, 1).select(0);
    // 0x1E joins TA_CENTER (0x06) and TA_BASELINE (0x18), hence the centre and baseline codes
    // expected below.
    m.record(fn::SETTEXTCOLOR, Params().color(1, 2, 3)).record(fn::SETTEXTALIGN, {0x1E});
    m.textOut(0, 0, "a");
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FONT, GO_TEXT, GO_END}));
    const GoFont &font = as<GoFont>(objects[0]);
    EXPECT_EQ(rgb(font.textColor), 0x010203u);
    // The GO_FONT carries resolved sizes: the negative height -12 becomes 12, and the width left
    // at 0 is filled in as 7. The log font checked further down keeps the record's own -12 and 0.
    EXPECT_EQ(font.height, 12);
    EXPECT_EQ(font.width, 7);
    EXPECT_EQ(font.hAlign, uint32_t{WMF_HALIGN_CENTER});
    EXPECT_EQ(font.vAlign, uint32_t{WMF_VALIGN_BASELINE});
    EXPECT_EQ(font.angle, 0);
    ASSERT_NE(font.fontDesc, nullptr);
    const FontDesc &d = *font.fontDesc;
    EXPECT_STREQ(d.faceName, "Courier New");
    // 0x31 splits into family 3 from the high four bits and pitch 1 from the low ones. The three
    // style flags given as 1 in the record arrive as 1, and weight 700 counts as bold.
    EXPECT_EQ(std::vector<uint32_t>({d.bold, d.italic, d.underline, d.strikeOut, d.family, d.pitch,
                                     d.charset, d.hasLogFont}),
              std::vector<uint32_t>({1, 1, 1, 1, 3, 1, 1, 1}));
    EXPECT_EQ(d.logFont.lfHeight, -12);
    EXPECT_EQ(d.logFont.lfWidth, 0);
    EXPECT_EQ(d.logFont.lfWeight, 700);
    EXPECT_EQ(d.logFont.lfPitchAndFamily, 0x31);
    EXPECT_STREQ(d.logFont.lfFaceName, "Courier New");
}

TEST_F(TextTest, DefaultFontAfterARewind)
{
    Metafile m;
    // No font is created or selected, yet a GO_FONT must still come before the text. It describes
    // the built-in default: Times, with height and width 0, at the left and top.
    m.textOut(0, 0, "a");
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typeOf(objects[0]), GO_FONT);
    const GoFont &font = as<GoFont>(objects[0]);
    EXPECT_EQ(font.height, 0);
    EXPECT_EQ(font.width, 0);
    EXPECT_STREQ(font.fontDesc->faceName, "Times");
    EXPECT_EQ(font.fontDesc->family, 1u);
    EXPECT_EQ(font.fontDesc->pitch, 2u);
    EXPECT_EQ(font.fontDesc->charset, 1u);
    EXPECT_EQ(font.hAlign, uint32_t{WMF_HALIGN_LEFT});
    EXPECT_EQ(font.vAlign, uint32_t{WMF_VALIGN_TOP});
}

// One font record and what it must turn into. The fields up to pitchAndFamily go into the record;
// those from fontHeight on are the values expected in the GO_FONT and its description.
struct FontSizesWeightsFamiliesAndCharsetsCase {
    const char *name;
    int height, width, weight;
    uint8_t charset, pitchAndFamily;
    int32_t fontHeight, fontWidth;
    uint32_t bold, family, pitch, charsetCode;
};

std::vector<FontSizesWeightsFamiliesAndCharsetsCase> fontSizesWeightsFamiliesAndCharsetsCases()
{
    // The rows sit on the edges of the rules. Weight 400 is not bold and 401 is. A missing height
    // or width is derived from the other one, and with neither both stay 0. A width of -8 is
    // reported as 8. Family 5 is kept while 6 falls back to 0, and the low bits 6 give pitch 0.
    // Charsets 0, 1 and 2 have codes of their own; 128 and 204 share code 2.
    return {
        {"height_only", -12, 0, 400, 0, 0x22, 12, 7, 0, 2, 2, 1},
        {"width_only", 0, 6, 401, 1, 0x31, 10, 6, 1, 3, 1, 0},
        {"neither", 0, 0, 700, 2, 0x06, 0, 0, 1, 0, 0, 3},
        {"other_charset", 20, -8, 0, 128, 0x50, 20, 8, 0, 5, 0, 2},
        {"dont_care_family", 20, 8, 0, 204, 0x60, 20, 8, 0, 0, 0, 2},
    };
}

using FontSizesWeightsFamiliesAndCharsets =
    CaseTest<TextTest, FontSizesWeightsFamiliesAndCharsetsCase>;

TEST_P(FontSizesWeightsFamiliesAndCharsets, Case)
{
    const FontSizesWeightsFamiliesAndCharsetsCase &c = GetParam();
    Metafile m;
    m.font(c.height, c.width, 0, c.weight, "F", c.charset, c.pitchAndFamily).select(0);
    m.textOut(0, 0, "a");
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typeOf(objects[0]), GO_FONT);
    const GoFont &font = as<GoFont>(objects[0]);
    EXPECT_EQ(font.height, c.fontHeight);
    EXPECT_EQ(font.width, c.fontWidth);
    // The log font's height is the resolved height negated, even when the record had none:
    // "width_only" expects -10. Its width, by contrast, stays as recorded, so -8 is still -8 here.
    EXPECT_EQ(font.fontDesc->logFont.lfHeight, -c.fontHeight);
    EXPECT_EQ(font.fontDesc->logFont.lfWidth, c.width);
    EXPECT_EQ(font.fontDesc->bold, c.bold);
    EXPECT_EQ(font.fontDesc->family, c.family);
    EXPECT_EQ(font.fontDesc->pitch, c.pitch);
    EXPECT_EQ(font.fontDesc->charset, c.charsetCode);
}

INSTANTIATE_TEST_SUITE_P(TextTest, FontSizesWeightsFamiliesAndCharsets,
                         ::testing::ValuesIn(fontSizesWeightsFamiliesAndCharsetsCases()),
                         caseName<FontSizesWeightsFamiliesAndCharsetsCase>);

TEST_F(TextTest, Escapement)
{
    struct Case {
        int escapement;
        bool flippedWindow;
        int32_t angle;
    };
    // Angles are tenths of a degree. Without a flip they are brought into 0..3599: -900 becomes
    // 2700, 4500 becomes 900 and -7300 becomes 3500. With a flipped window the result is 3600 less
    // the escapement, so 900 gives 2700 and 0 gives 3600, which is not reduced to 0.
    const Case cases[] = {{-900, false, 2700}, {3600, false, 0},
                          {4500, false, 900},  {0, true, 3600},
                          {900, true, 2700},   {-7300, false, 2 * 3600 - 7300 + 3600}};
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        if (c.flippedWindow)
            m.setWindowExt(100, -100);
        m.font(10, 0, c.escapement).select(0);
        m.textOut(0, 0, "a");
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typeOf(objects[0]), GO_FONT);
        EXPECT_EQ(as<GoFont>(objects[0]).angle, c.angle);
        // The log font keeps the escapement exactly as recorded, neither wrapped nor flipped, and
        // repeats it as the orientation.
        EXPECT_EQ(as<GoFont>(objects[0]).fontDesc->logFont.lfEscapement, c.escapement);
        EXPECT_EQ(as<GoFont>(objects[0]).fontDesc->logFont.lfOrientation, c.escapement);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escapement);
        check(c);
    }
}

TEST_F(TextTest, FaceNamesAreCutAndNeverReadPastTheCopy)
{
    // The face name field holds 32 characters with its NUL, so 31 is the longest name that
    // survives whole. Lengths 31, 32 and 40 test just below, at and well past that limit.
    const std::string forty(40, 'a'), thirtyTwo(32, 'b'), thirtyOne(31, 'c');
    struct Case {
        const char *name;
        Params record;
        std::string face;
    };
    // Builds the record by hand, since the name has to be able to end without a NUL. Five words
    // (height, width, escapement, orientation, weight) and eight single-byte fields put the name
    // at byte 18.
    auto fontRecord = [](const std::string &face, bool nul) {
        Params p;
        p.s16(10).s16(0).s16(0).s16(0).s16(400).zeros(8);
        for (char c : face)
            p.u8(uint8_t(c));
        if (nul)
            p.u8(0);
        return p;
    };
    const Case cases[] = {
        {"forty", fontRecord(forty, true), std::string(31, 'a')},
        {"thirty_two", fontRecord(thirtyTwo, true), std::string(31, 'b')},
        {"thirty_one", fontRecord(thirtyOne, true), thirtyOne},
        {"no_nul", fontRecord("Abc", false), "Abc"},
        {"no_face_at_all", fontRecord("", false), ""},
        {"cut_in_the_sizes", Params().s16(14).s16(0), ""},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        m.record(fn::CREATEFONTINDIRECT, c.record).select(0);
        m.textOut(0, 0, "a");
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typeOf(objects[0]), GO_FONT);
        EXPECT_EQ(std::string(as<GoFont>(objects[0]).fontDesc->faceName), c.face);
        // The length is passed explicitly, so this compares the first c.face.size() characters of
        // the log font's name, while the check above reads faceName up to its NUL.
        EXPECT_EQ(std::string(as<GoFont>(objects[0]).fontDesc->logFont.lfFaceName, c.face.size()),
                  c.face);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(TextTest, AlignmentCodes)
{
    struct Case {
        int align;
        uint32_t vAlign, hAlign;
    };
    // The two axes are decoded apart. Bits 0x06 choose the horizontal code: 0 gives 1, 2 gives 2,
    // 6 gives 3, and 4 alone falls back to 1. Bits 0x18 choose the vertical one: 0 gives 1, 8
    // gives 5, 0x18 gives 4. Bit 0x01 concerns the current position and changes neither.
    const Case cases[] = {{0x1E, 4, 3},   {0x0A, 5, 2},   {0x0004, 1, 1},
                          {0x0001, 1, 1}, {0x0018, 4, 1}, {0x0006, 1, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        Metafile m;
        m.record(fn::SETTEXTALIGN, {c.align});
        m.textOut(0, 0, "a");
        const std::vector<Object> objects = pullPicture(services, m);
        EXPECT_EQ(as<GoFont>(objects[0]).vAlign, c.vAlign);
        EXPECT_EQ(as<GoFont>(objects[0]).hAlign, c.hAlign);
    }
}

TEST_F(TextTest, TextOutPositionsAndCurrentPosition)
{
    Metafile m;
    m.font(20, 10).select(0);
    m.textOut(30, 40, "hello"); // odd: one padding byte before y
    m.textOut(5, 5, "");
    // From here TA_UPDATECP is set, so the coordinates (0, 0) in the following text records are
    // ignored and the text starts where the current position stands.
    m.moveTo(100, 100).record(fn::SETTEXTALIGN, {0x0001});
    m.textOut(0, 0, "abcde"); // at the current position, which moves by 5 x 10
    m.textOut(0, 0, "xy");
    // The alignment is cleared between the save and the restore. Had the restore not brought it
    // back, "z" would land at (0, 1440) instead of 170, which is 150 plus two characters of width
    // 10.
    m.record(fn::SAVEDC, {}).record(fn::SETTEXTALIGN, {0x0000}).record(fn::RESTOREDC, {-1});
    m.textOut(0, 0, "z"); // the restore brought TA_UPDATECP back
    const std::vector<Object> objects = pullPicture(services, m);
    EXPECT_EQ(runs(objects), (std::vector<TextRun>{{"hello", 30, 1400},
                                                   {"", 5, 1435},
                                                   {"abcde", 100, 1340},
                                                   {"xy", 150, 1340},
                                                   {"z", 170, 1340}}));
}

// Run bytes are copied by length class; every length must arrive whole and end in a NUL.
TEST_F(TextTest, RunsOfEveryShortLengthArriveWhole)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Metafile m;
    std::vector<TextRun> expected;
    // The bound is inclusive: lengths 0 to 26, so the empty run is covered as well. The strings
    // are prefixes of one alphabet, which makes a lost, repeated or swapped byte show up in the
    // comparison.
    for (size_t length = 0; length <= alphabet.size(); ++length) {
        m.textOut(0, 0, alphabet.substr(0, length));
        expected.push_back({alphabet.substr(0, length), 0, 1440});
    }
    // runs() reads each text up to its NUL, so a terminator in the wrong place changes the string
    // and fails here.
    EXPECT_EQ(runs(pullPicture(services, m)), expected);
}

TEST_F(TextTest, TextOutMalformedRecordsYieldNothing)
{
    const Params cases[] = {
        Params().s16(-1).s16(0).s16(0),
        Params().s16(10).u8('a').u8('b').s16(0).s16(0), // string longer than the record
        Params().s16(2).u8('a').u8('b').s16(0),         // no x
        Params(),
    };
    for (const Params &params : cases) {
        Metafile m;
        // The line after the bad record shows two things: that reading goes on with the next
        // record, and, as no GO_FONT or GO_TEXT turns up, that the bad one left nothing behind.
        m.record(fn::TEXTOUT, params).lineTo(1, 1);
        EXPECT_EQ(typesOf(pullPicture(services, m)), (Types{GO_PEN, GO_POLYLINE, GO_END}));
    }
}

TEST_F(TextTest, ExtTextRunsAreCutAtWideGaps)
{
    struct Case {
        const char *name;
        uint8_t charset;
        int fontWidth; // 0: no font selected
        std::vector<int> dx;
        std::vector<TextRun> runs; // in the order the host receives them
    };
    // An advance is a gap when it exceeds twice the font's width. With width 10, 25 cuts after "c"
    // while the 20s of "no_wide_gap" do not. The second run then starts at 30 + 10 + 10 + 25 = 75.
    // Cutting also needs exactly one advance per character, so the lists of three and seven leave
    // the text whole.
    const std::vector<int> gap{10, 10, 25, 10, 10, 10};
    const Case cases[] = {
        // The last run comes first when no option is set.
        {"two_runs", 0, 10, gap, {{"def", 75, 1440}, {"abc", 30, 1440}}},
        {"cut_after_last",
         0,
         10,
         {10, 10, 10, 10, 10, 30},
         {{"", 110, 1440}, {"abcdef", 30, 1440}}},
        {"no_wide_gap", 0, 10, {20, 20, 20, 20, 20, 20}, {{"abcdef", 30, 1440}}},
        {"dx_short", 0, 10, {10, 10, 25}, {{"abcdef", 30, 1440}}},
        {"dx_long", 0, 10, {10, 10, 25, 10, 10, 10, 10}, {{"abcdef", 30, 1440}}},
        {"shiftjis", 0x80, 10, gap, {{"abcdef", 30, 1440}}},
        {"johab", 0x82, 10, gap, {{"abcdef", 30, 1440}}},
        {"hangul_cut", 0x81, 10, gap, {{"def", 75, 1440}, {"abc", 30, 1440}}},
        // Width 0: every positive advance is a gap; the cuts stop at n - 1.
        {"no_font",
         0,
         0,
         {1, 1, 1, 1, 1, 1},
         {{"f", 35, 1440},
          {"a", 30, 1440},
          {"b", 31, 1440},
          {"c", 32, 1440},
          {"d", 33, 1440},
          {"e", 34, 1440}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        // A width of 0 means that no font is created at all, so the default font and its width of
        // 0 apply and the charset of the case goes unused.
        if (c.fontWidth)
            m.font(20, c.fontWidth, 0, 400, "F", c.charset).select(0);
        extTextOut(m, 30, 0, 0, "abcdef", c.dx);
        const std::vector<Object> objects = pullPicture(services, m);
        EXPECT_EQ(runs(objects), c.runs);
    }
}

// Advances are compared and summed several at a time: a gap must be found wherever it falls in
// a long string, compared as a signed value, and never past a threshold beyond 16 bits; each
// later run starts where the signed sum of the advances before it leads.
TEST_F(TextTest, ExtTextGapsAnywhereInALongString)
{
    // The advances list names only the exceptions by index. Width 10 puts the threshold at 20, the
    // value used everywhere else, so the filler sits exactly on the limit without being a gap, and
    // 21 is the smallest advance that cuts.
    struct Case {
        const char *name;
        int fontWidth;
        std::vector<std::pair<size_t, int>> advances; // index, advance; the others are 20
        std::vector<TextRun> runs;
    };
    const std::string text = "abcdefghijklmnopq";
    // In "across_blocks" the first run covers indexes 0 to 8: 7 * 20 - 30 + 30 = 140, so the next
    // starts at 170. That one adds 6 * 20 + 25 = 145 and leads to 315. In "none", -32768 read as
    // unsigned would look like a huge gap. In the last case the threshold is 32768, which as a
    // signed 16-bit number would turn negative and make every advance a gap.
    const Case cases[] = {
        {"first", 10, {{0, 21}}, {{"bcdefghijklmnopq", 51, 1440}, {"a", 30, 1440}}},
        {"across_blocks",
         10,
         {{3, -30}, {8, 30}, {15, 25}},
         {{"q", 315, 1440}, {"abcdefghi", 30, 1440}, {"jklmnop", 170, 1440}}},
        {"in_the_tail", 10, {{16, 21}}, {{"", 371, 1440}, {"abcdefghijklmnopq", 30, 1440}}},
        {"none", 10, {{7, -32768}}, {{"abcdefghijklmnopq", 30, 1440}}},
        {"threshold_beyond_16_bits", 16384, {{5, 32767}}, {{"abcdefghijklmnopq", 30, 1440}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> dx(text.size(), 20);
        for (const auto &[index, advance] : c.advances)
            dx[index] = advance;
        Metafile m;
        m.font(20, c.fontWidth, 0, 400, "F", 0).select(0);
        extTextOut(m, 30, 0, 0, text, dx);
        EXPECT_EQ(runs(pullPicture(services, m)), c.runs);
    }
}

TEST_F(TextTest, ExtTextRunsAdvanceTheCurrentPosition)
{
    Metafile m;
    m.font(20, 10).select(0).moveTo(100, 0).record(fn::SETTEXTALIGN, {0x0001});
    extTextOut(m, 0, 0, 0, "abcdefghi", {10, 10, 25, 10, 30, 10, 10, 10, 10});
    // The "x" makes the final current position visible: it has to stand after all three runs, at
    // 100 + 45 + 40 + 40 = 225.
    m.textOut(0, 0, "x");
    const std::vector<Object> objects = pullPicture(services, m);
    // Runs 3, 2, 4 long with gaps 25 and 30: each placed where the position stood.
    EXPECT_EQ(runs(objects), (std::vector<TextRun>{{"fghi", 100 + 45 + 40, 1440},
                                                   {"abc", 100, 1440},
                                                   {"de", 145, 1440},
                                                   {"x", 100 + 45 + 40 + 40, 1440}}));
}

// Each later run starts where the advances of the runs before it lead, and the current position
// moves on by the advances of every run, the last one's too; a string that is never cut moves
// it by all its advances. Without one advance per character the average width spaces the text.
TEST_F(TextTest, ExtTextRunsMoveOnByTheirAdvances)
{
    // With updateCurPos the text starts at x = 100, set by moveTo, and a closing "x" shows where
    // the position ended. Without it the text starts at the record's own x = 30, and only the runs
    // are checked.
    struct Case {
        const char *name;
        uint8_t charset;
        bool updateCurPos;
        std::vector<int> dx;
        std::vector<TextRun> runs; // in the order the host receives them, then "x" at the position
    };
    // The advances differ from the average width of 10 on purpose. "abc" covers 4 + 5 + 30 = 39,
    // whereas average spacing with the gap would give 10 + 10 + 30 = 50, so the two ways of
    // placing "def" cannot be confused.
    const std::vector<int> proportional{4, 5, 30, 9, 11, 13}; // runs of 39 and 33
    const std::vector<int> averageWidth{10, 10, 30, 10, 10, 10};
    const std::vector<int> cutAfterLast{4, 5, 6, 7, 8, 30};
    // The uncut string of charset 0x80 still moves by its advances, 39 + 33 = 72. With none, or
    // only three for six characters, the advances are not used and the position moves by 6 * 10 =
    // 60.
    const Case cases[] = {
        {"proportional", 0, false, proportional, {{"def", 30 + 39, 1440}, {"abc", 30, 1440}}},
        {"average_width", 0, false, averageWidth, {{"def", 30 + 20 + 30, 1440}, {"abc", 30, 1440}}},
        {"cut_after_last", 0, false, cutAfterLast, {{"", 30 + 60, 1440}, {"abcdef", 30, 1440}}},
        {"proportional_at_position",
         0,
         true,
         proportional,
         {{"def", 139, 1440}, {"abc", 100, 1440}, {"x", 139 + 33, 1440}}},
        {"average_width_at_position",
         0,
         true,
         averageWidth,
         {{"def", 150, 1440}, {"abc", 100, 1440}, {"x", 150 + 30, 1440}}},
        {"cut_after_last_at_position",
         0,
         true,
         cutAfterLast,
         {{"", 160, 1440}, {"abcdef", 100, 1440}, {"x", 160, 1440}}},
        {"uncut_at_position", 0x80, true, proportional, {{"abcdef", 100, 1440}, {"x", 172, 1440}}},
        {"no_advances_at_position", 0, true, {}, {{"abcdef", 100, 1440}, {"x", 160, 1440}}},
        {"advances_short_at_position",
         0,
         true,
         {4, 5, 30},
         {{"abcdef", 100, 1440}, {"x", 160, 1440}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.font(20, 10, 0, 400, "F", c.charset).select(0);
        if (c.updateCurPos)
            m.moveTo(100, 0).record(fn::SETTEXTALIGN, {0x0001});
        extTextOut(m, c.updateCurPos ? 0 : 30, 0, 0, "abcdef", c.dx);
        if (c.updateCurPos)
            m.textOut(0, 0, "x");
        EXPECT_EQ(runs(pullPicture(services, m)), c.runs);
    }
}

// Turned text moves its later runs along its angle, the GO_FONT's, as the picture shows it,
// whichever way logical y runs and however tall a logical unit is; each position is rounded
// once from the advance travelled since the record's start. Text that is level on the picture
// moves along x alone, and text without advances keeps to the average width along x.
TEST_F(TextTest, TurnedRunsMoveAlongTheirAngle)
{
    // How logical units reach the page, which decides the direction of y and its scale. The switch
    // in check() turns each value into mapping records.
    enum Mapping { kYDown, kYUp, kYUpByNegativeWindow, kYDownTwiceAsTall };
    struct Case {
        const char *name;
        Mapping mapping;
        int escapement;
        bool updateCurPos;
        std::vector<int> dx;
        int32_t angle;
        std::vector<TextRun> runs; // in the order the host receives them, then "x" at the position
    };
    // With width 10 each 21 is a gap, so "abcdef" falls into "ab", "cd" and "ef", starting 0, 25
    // and 50 along the line of text. The whole string is 70 long: at 30 degrees that is (60.6,
    // 35), which puts the closing "x" at (161, 1475) when the text starts at (100, 1440).
    const std::vector<int> threeRuns{4, 21, 4, 21, 10, 10}; // 25, 25, then 20
    // 25 and 50 along 30 degrees: (21.65, 12.5) and (43.30, 25).
    const Case cases[] = {
        {"y_down_900",
         kYDown,
         900,
         false,
         threeRuns,
         900,
         {{"ef", 30, 1490}, {"ab", 30, 1440}, {"cd", 30, 1465}}},
        {"y_down_300",
         kYDown,
         300,
         false,
         threeRuns,
         300,
         {{"ef", 73, 1465}, {"ab", 30, 1440}, {"cd", 52, 1453}}},
        // MM_LOENGLISH: 0.96 device units a logical unit, y up.
        {"y_up_900",
         kYUp,
         900,
         false,
         threeRuns,
         900,
         {{"ef", 29, 1488}, {"ab", 29, 1440}, {"cd", 29, 1464}}},
        {"y_up_300",
         kYUp,
         300,
         false,
         threeRuns,
         300,
         {{"ef", 70, 1464}, {"ab", 29, 1440}, {"cd", 50, 1452}}},
        // A negative window extent turns the angle over, and the runs follow it down.
        {"negative_window_900",
         kYUpByNegativeWindow,
         900,
         false,
         threeRuns,
         2700,
         {{"ef", 30, 1390}, {"ab", 30, 1440}, {"cd", 30, 1415}}},
        {"negative_window_300",
         kYUpByNegativeWindow,
         300,
         false,
         threeRuns,
         3300,
         {{"ef", 73, 1415}, {"ab", 30, 1440}, {"cd", 52, 1427}}},
        {"negative_window_0",
         kYUpByNegativeWindow,
         0,
         false,
         threeRuns,
         3600,
         {{"ef", 80, 1440}, {"ab", 30, 1440}, {"cd", 55, 1440}}},
        // Two device units a logical unit up, one across: 25 up is 12.5 logical units.
        {"twice_as_tall_900",
         kYDownTwiceAsTall,
         900,
         false,
         threeRuns,
         900,
         {{"ef", 30, 1490}, {"ab", 30, 1440}, {"cd", 30, 1466}}},
        {"y_down_300_at_position",
         kYDown,
         300,
         true,
         threeRuns,
         300,
         {{"ef", 143, 1465}, {"ab", 100, 1440}, {"cd", 122, 1453}, {"x", 161, 1475}}},
        {"no_advances_300_at_position",
         kYDown,
         300,
         true,
         {},
         300,
         {{"abcdef", 100, 1440}, {"x", 160, 1440}}},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        // The mapping has to be set before the font and text records, which are played under it.
        switch (c.mapping) {
        case kYDown:
            break;
        case kYUp:
            m.setMapMode(4);
            break;
        // The negative extent reverses y, so an escapement of 900 is reported as 2700 and the
        // second run lies below the first, at 1440 - 25 = 1415.
        case kYUpByNegativeWindow:
            m.setWindowExt(1440, -1440);
            break;
        // A window 720 high shown in a viewport 1440 high makes a logical unit two device units
        // tall, while x stays one to one. Positions are rounded in logical units: 12.5 becomes 13,
        // which is 26 on the page, hence 1466 and not 1465 for "cd".
        case kYDownTwiceAsTall:
            m.setMapMode(8).setWindowExt(1440, 720).setViewportExt(1440, 1440);
            break;
        }
        m.font(20, 10, c.escapement).select(0);
        if (c.updateCurPos)
            m.moveTo(100, 0).record(fn::SETTEXTALIGN, {0x0001});
        extTextOut(m, c.updateCurPos ? 0 : 30, 0, 0, "abcdef", c.dx);
        if (c.updateCurPos)
            m.textOut(0, 0, "x");
        const std::vector<Object> objects = pullPicture(services, m);
        // ASSERT returns from the lambda only, so the loop below still runs the remaining
        // mappings.
        ASSERT_EQ(typeOf(objects[0]), GO_FONT);
        EXPECT_EQ(as<GoFont>(objects[0]).angle, c.angle);
        EXPECT_EQ(runs(objects), c.runs);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(TextTest, ExtTextObjectOrders)
{
    struct Case {
        const char *name;
        unsigned options;
        Types types;
    };
    // The types expected for the text record alone. The rectangle drawn after it adds the tail
    // further down. The 25 among the advances cuts the text in two, hence two GO_TEXT in each row.
    const Case cases[] = {
        {"opaque_and_clipped",
         ETO_OPAQUE | ETO_CLIPPED,
         {GO_FONT, GO_FILL, GO_RECT, GO_TEXT_CLIP, GO_TEXT, GO_TEXT}},
        {"opaque", ETO_OPAQUE, {GO_FONT, GO_FILL, GO_RECT, GO_TEXT, GO_TEXT}},
        {"clipped", ETO_CLIPPED, {GO_FONT, GO_FILL, GO_TEXT_CLIP, GO_TEXT, GO_TEXT}},
        {"neither", 0, {GO_FONT, GO_FILL, GO_TEXT, GO_TEXT}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.font(20, 10).select(0);
        extTextOut(m, 30, 0, c.options, "abcdef", {10, 10, 25, 10, 10, 10}, {1, 2, 3, 4});
        m.rectangle(0, 0, 1, 1);
        std::vector<Object> objects = pullPicture(services, m);
        Types expected = c.types;
        // The real pen and brush come back with a fresh GO_FILL ahead of the next shape.
        const Types tail = c.options & ETO_OPAQUE ? Types{GO_FILL, GO_RECT, GO_END}
                                                  : Types{GO_RECT, GO_END};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(typesOf(objects), expected);
        // With either option set the runs come in the order of the text. Only with no option does
        // the last run come first, hence the swap.
        std::vector<TextRun> expectedRuns{{"abc", 30, 1440}, {"def", 75, 1440}};
        if (!c.options)
            std::swap(expectedRuns[0], expectedRuns[1]);
        EXPECT_EQ(runs(objects), expectedRuns);
        if (c.options & ETO_OPAQUE) {
            // The background is painted by a fill of its own: no outline, solid, and white because
            // the record sets no background colour.
            const GoFill &fill = as<GoFill>(objects[1]);
            EXPECT_EQ(fill.lineVisible, 0u);
            EXPECT_EQ(fill.fillStyle, uint32_t{WMF_FILL_SOLID});
            EXPECT_EQ(rgb(fill.fillColor), 0xFFFFFFu);
            const GoRect &rect = as<GoRect>(objects[2]);
            // Logical (1, 2, 3, 4) on a page whose y runs upwards: the top is 1440 - 2 = 1438 and
            // the bottom 1440 - 4 = 1436.
            EXPECT_EQ(std::vector<int32_t>({rect.x1, rect.y1, rect.x2, rect.y2}),
                      std::vector<int32_t>({1, 1438, 3, 1436}));
            // The list ends in GO_FILL, GO_RECT, GO_END, so the third object from the end is the
            // fill that makes the outline visible again for the ordinary rectangle.
            EXPECT_EQ(as<GoFill>(objects[objects.size() - 3]).lineVisible, 1u);
        }
        if (c.options & ETO_CLIPPED) {
            // The clip follows the opaque rectangle when there is one, which moves it from index 2
            // to 3.
            const GoTextClip &clip = as<GoTextClip>(objects[c.options & ETO_OPAQUE ? 3 : 2]);
            EXPECT_EQ(clip.clipKind, 5u);
            // Two points of two 32-bit coordinates make 16 bytes. They are opposite corners, the
            // right top one first and the left bottom one second.
            EXPECT_EQ(clip.clipBytes, 16u);
            EXPECT_EQ(std::vector<int32_t>({clip.clipPoints[0].x, clip.clipPoints[0].y,
                                            clip.clipPoints[1].x, clip.clipPoints[1].y}),
                      std::vector<int32_t>({3, 1438, 1, 1436}));
        }
    }
}

// An empty string with ETO_OPAQUE paints the background; with no option it is one empty run.
TEST_F(TextTest, EmptyExtText)
{
    Metafile opaque;
    extTextOut(opaque, 30, 40, ETO_OPAQUE, "", {}, {0, 0, 100, 100});
    std::vector<Object> objects = pullPicture(services, opaque);
    EXPECT_EQ(typesOf(objects), (Types{GO_FONT, GO_FILL, GO_RECT, GO_TEXT, GO_END}));
    EXPECT_EQ(runs(objects), (std::vector<TextRun>{{"", 30, 1400}}));
    // No font is selected here, and the run still carries a charset code: 7, the one
    // RunCharsetCodes expects for charsets without a code of their own.
    EXPECT_EQ(as<GoText>(objects[3]).textCharset, 7u);

    Metafile plain;
    extTextOut(plain, 30, 40, 0, "");
    objects = pullPicture(services, plain);
    // ASSERT guards the index used below: objects[2] is read as a GoText only once the list is
    // known to hold one there.
    ASSERT_EQ(typesOf(objects), (Types{GO_FONT, GO_FILL, GO_TEXT, GO_END}));
    EXPECT_STREQ(as<GoText>(objects[2]).text, "");
    EXPECT_EQ(as<GoText>(objects[2]).x1, 0) << "no position is written";
}

TEST_F(TextTest, ExtTextOddStringWithOpaqueRectangle)
{
    Metafile m;
    m.font(20, 10).select(0);
    // 16-byte header and 5 characters: the dx values start after one padding byte.
    extTextOut(m, 0, 0, ETO_OPAQUE, "abcde", {10, 30, 10, 10, 10}, {0, 0, 5, 5});
    // The advance 30 exceeds twice the width of 10 and cuts after "b", so "cde" starts at 10 + 30
    // = 40. Reading the advances from the padding byte would shift them all by half a word and put
    // the cut elsewhere.
    EXPECT_EQ(runs(pullPicture(services, m)),
              (std::vector<TextRun>{{"ab", 0, 1440}, {"cde", 40, 1440}}));
}

TEST_F(TextTest, ExtTextMalformedRecords)
{
    // A string running past the record keeps the characters the record holds.
    Metafile cut;
    // The count says 50 but two characters follow, so the run is cut to "ab". No advances are left
    // to read either.
    cut.record(fn::EXTTEXTOUT, Params().s16(0).s16(0).s16(50).u16(0).u8('a').u8('b'));
    EXPECT_EQ(runs(pullPicture(services, cut)), (std::vector<TextRun>{{"ab", 0, 1440}}));
    // Three ways to be unusable: a negative length, a record that ends before its options word,
    // and ETO_OPAQUE with only two of the rectangle's four words.
    const Params nothing[] = {
        Params().s16(0).s16(0).s16(-4).u16(0),
        Params().s16(0).s16(0).s16(2),
        Params().s16(0).s16(0).s16(2).u16(ETO_OPAQUE).s16(1).s16(1),
    };
    for (const Params &params : nothing) {
        Metafile m;
        // As in the META_TEXTOUT test, the line proves that the bad record is skipped without
        // output and that the next one is still played.
        m.record(fn::EXTTEXTOUT, params).lineTo(1, 1);
        EXPECT_EQ(typesOf(pullPicture(services, m)), (Types{GO_PEN, GO_POLYLINE, GO_END}));
    }
}

TEST_F(TextTest, RunCharsetCodes)
{
    struct Case {
        uint8_t lfCharSet;
        uint32_t code;
    };
    // Pairs of a font's charset byte and the code its runs must carry. The last row holds bytes
    // that have no code of their own, 0x00 and 0xFF among them, and share 7.
    const Case cases[] = {{0x80, 1}, {0x86, 2}, {0x88, 3},  {0x81, 4},  {0xEE, 5},  {0xCC, 6},
                          {0xA1, 8}, {0xA2, 9}, {0xB1, 10}, {0xB2, 11}, {0xBA, 12}, {0xDE, 41},
                          {0x82, 7}, {0xA3, 7}, {0xFF, 7},  {0x00, 7},  {0x02, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.lfCharSet));
        Metafile m;
        m.font(10, 0, 0, 400, "F", c.lfCharSet).select(0);
        m.textOut(0, 0, "a");
        // Both record types are drawn with the same font, so the loop below checks that they agree
        // on the code.
        extTextOut(m, 0, 0, 0, "b");
        const std::vector<Object> objects = pullPicture(services, m);
        for (const GoText *t : objectsOf<GoText>(objects, GO_TEXT))
            EXPECT_EQ(t->textCharset, c.code);
    }
}

TEST_F(TextTest, EveryAllocationFailureIsReleased)
{
    Metafile m;
    m.font(20, 10).select(0);
    m.textOut(1, 1, "ab");
    // The three extended records take the paths for both options, clipping alone and no option.
    // The advances 25 and 30 cut the text into "abc", "de" and "f", so each record has several
    // runs to build and a failure can strike between them.
    extTextOut(m, 30, 0, ETO_OPAQUE | ETO_CLIPPED, "abcdef", {10, 10, 25, 10, 30, 10},
               {1, 2, 3, 4});
    extTextOut(m, 30, 0, ETO_CLIPPED, "abcdef", {10, 10, 25, 10, 30, 10}, {1, 2, 3, 4});
    extTextOut(m, 30, 0, 0, "abcdef", {10, 10, 25, 10, 30, 10});
    // The end record is written explicitly because the finished bytes are handed over through
    // bare(), not as a Metafile for pullPicture as in the other tests.
    m.eof();
    sweepAllocationFailures(services, m.bare());
}

} // namespace
} // namespace wmftest
