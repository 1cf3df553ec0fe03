// The rewind: wherever the host stops, the pass after a rewind is the first pass again, object
// for object, but for the numbers of patterns, which go on counting; and what one pass leaves
// (saved states, a clip, the font, a one-fill override, an image's rows, a poly-polygon's
// outlines, patterns the brushes of a pass could name) neither reaches the next pass nor piles
// up from rewind to rewind.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/object_json.h"
#include "tests/support/harness.h"

namespace wmftest {
namespace {

using RewindTest = HostTest;
using Lines = std::vector<std::string>;

constexpr unsigned kEtoOpaque = 2;
constexpr unsigned kEtoClipped = 4;

// The pattern numbers of a pass renumbered in the order they appear, since each pass appends
// its patterns to the table again.
void renumberPatterns(const Object &object, std::map<int32_t, int32_t> &numbers)
{
    int32_t *index = nullptr;
    if (typeOf(object) == GO_PATTERN)
        index = &reinterpret_cast<GoPattern *>(object.get())->patternIndex;
    else if (typeOf(object) == GO_FILL &&
             as<GoFill>(object).fillStyle == uint32_t{WMF_FILL_PATTERN})
        index = &reinterpret_cast<GoFill *>(object.get())->patternIndex;
    if (index)
        *index = numbers.emplace(*index, int32_t(numbers.size())).first->second;
}

// One pass to its GO_END, every object as JSON with its rows, and a failed record as "null"
// where the host reads on behind it.
Lines pass(Session &session)
{
    Lines lines;
    std::map<int32_t, int32_t> numbers;
    for (size_t call = 0; call < 10000; ++call) {
        Object object = session.next();
        if (!object) {
            lines.push_back("null");
            continue;
        }
        renumberPatterns(object, numbers);
        lines.push_back(wmfhost::objectJson(object.get(), {true}));
        if (typeOf(object) == GO_END)
            break;
    }
    return lines;
}

// Overrides for one fill, from a pattern blit, an opaque extended text, a poly-polygon's joined
// shape and a region filled with a brush of its own, the last one still on at the end; a pattern
// brush the prescan queues and a fill that uses it; an image.
Metafile oneFillOverrides()
{
    Metafile m;
    m.brush(0, 255, 0, 0).select(0);                          // 0, red
    m.record(fn::CREATEREGION, regionParams({{0, 5, 1, 2}})); // 1
    m.brush(0, 0, 0, 255);                                    // 2, blue
    m.pen(0, 1, 0, 0, 0);                                     // 3, never selected
    patternBrush(m);                                          // 4
    m.rectangle(0, 0, 10, 10);
    m.record(fn::SETBKMODE, {1}).rectangle(0, 0, 20, 20);
    m.record(fn::PATBLT, Params().u32(0x00F00021).s16(20).s16(30).s16(40).s16(10));
    m.record(fn::EXTTEXTOUT, Params()
                                 .s16(50)
                                 .s16(5)
                                 .s16(2)
                                 .u16(kEtoOpaque | kEtoClipped)
                                 .s16(0)
                                 .s16(40)
                                 .s16(60)
                                 .s16(60)
                                 .u8('a')
                                 .u8('b'));
    m.record(fn::POLYPOLYGON, polyPolygonParams({{0, 0, 10, 0, 10, 10}, {20, 20, 30, 20, 30, 30}}));
    m.select(4).rectangle(0, 0, 5, 5);
    m.stretchDib(dibBytes(patternDib()));
    // The region with the pen as its brush: the brush saved for the next fill is the blue one,
    // and no fill comes after it in this pass.
    m.select(2).record(fn::FILLREGION, {1, 3});
    return m;
}

// Clips and saved states: a snapshot taken before any clip, clips saved and restored, a restore
// that names no snapshot of its pass, and two snapshots left on the stack at the end.
Metafile clipsAndSavedStates()
{
    Metafile m;
    m.pen(0, 1, 0, 0, 0).select(0);
    save(m);
    m.rectangle(0, 0, 10, 10);
    restore(m, -2);
    clip(m, 10, 10, 100, 100);
    save(m);
    clip(m, 20, 20, 50, 50);
    m.rectangle(0, 0, 30, 30);
    restore(m).rectangle(0, 0, 30, 30);
    restore(m).rectangle(0, 0, 30, 30);
    save(m);
    clip(m, 5, 5, 8, 8);
    save(m).rectangle(0, 0, 30, 30);
    return m;
}

// Text before any font is selected, then in fonts turned a quarter and three quarters with the
// Greek and the Cyrillic character sets, and back in the default font by a restore.
Metafile turnedText()
{
    Metafile m;
    m.record(fn::EXTTEXTOUT, extTextOutParams(10, 10, "ab", {5, 5}));
    save(m);
    m.font(-20, 0, 900, 400, "Arial", 161).select(0);
    m.record(fn::EXTTEXTOUT, extTextOutParams(10, 40, "cd", {5, 5}));
    m.textOut(10, 80, "ef");
    restore(m).record(fn::EXTTEXTOUT, extTextOutParams(10, 100, "gh", {5, 5}));
    m.font(-20, 0, 2700, 700, "Courier New", 204).select(1);
    m.record(fn::EXTTEXTOUT, extTextOutParams(10, 120, "ij", {5, 5}));
    return m;
}

// Brushes that name patterns: a pattern brush the prescan queues, a brush indirect naming the
// pass's second pattern by its number before and after that pattern is made, and an object index
// whose pattern is refused before a later brush of the index has one.
Metafile patternBrushes()
{
    Dib second = patternDib();
    second.pixels = paddedRows(std::vector<Bytes>(8, Bytes{0x0F}));
    Dib refused = patternDib();
    refused.bitCount = 16;
    refused.palette.clear();
    Metafile m;
    patternBrush(m);                     // 0
    m.brush(5, 0, 0, 0, 1);              // 1, BS_DIBPATTERN naming the second pattern
    m.select(1).rectangle(0, 0, 10, 10); // none yet: a solid fill
    patternBrush(m, second);             // 2
    m.select(1).rectangle(0, 0, 20, 20);
    m.select(0).rectangle(0, 0, 30, 30);
    patternBrush(m, refused); // 3, without a pattern: the record fails
    m.select(3).rectangle(0, 0, 40, 40);
    m.deleteObject(3);
    patternBrush(m, second); // 3 again
    m.select(3).rectangle(0, 0, 50, 50);
    return m;
}

struct EverySecondPassIsTheFirstCase {
    const char *name;
    Metafile records; // in front of META_EOF
};

using EverySecondPassIsTheFirst = CaseTest<RewindTest, EverySecondPassIsTheFirstCase>;

// A rewind after every number of objects of the first pass, from none to its GO_END, leaving
// images' rows unread: the pass after it is the first, and so is the one after a further rewind
// at the same point, with no more memory held than after a whole pass.
TEST_P(EverySecondPassIsTheFirst, Case)
{
    Metafile m = GetParam().records;
    const Bytes data = m.eof().bare();
    Lines first;
    {
        Session session(services, data);
        ASSERT_TRUE(session.open());
        first = pass(session);
    }
    ASSERT_EQ(first.back(), "{\"type\":\"GO_END\"}");
    for (size_t stop = 0; stop <= first.size(); ++stop) {
        SCOPED_TRACE(stop);
        Session session(services, data);
        ASSERT_TRUE(session.open());
        session.pullTypes(stop);
        ASSERT_EQ(session.rewind(1), 1);
        EXPECT_EQ(pass(session), first);
        ASSERT_EQ(session.rewind(1), 1);
        const size_t held = services.liveBlocks();
        session.pullTypes(stop);
        ASSERT_EQ(session.rewind(1), 1);
        EXPECT_EQ(services.liveBlocks(), held);
        EXPECT_EQ(pass(session), first);
    }
}

INSTANTIATE_TEST_SUITE_P(RewindTest, EverySecondPassIsTheFirst,
                         ::testing::ValuesIn(std::vector<EverySecondPassIsTheFirstCase>{
                             {"one_fill_overrides", oneFillOverrides()},
                             {"clips_and_saved_states", clipsAndSavedStates()},
                             {"turned_text", turnedText()},
                             {"pattern_brushes", patternBrushes()},
                         }),
                         caseName<EverySecondPassIsTheFirstCase>);

// The pattern table outlives a rewind, so a host may keep patterns by their numbers: each pass
// hands out its patterns under new numbers, and its fills name those.
TEST_F(RewindTest, PatternNumbersGoOnCounting)
{
    Metafile m;
    patternBrush(m).select(0).rectangle(0, 0, 5, 5).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    std::vector<int32_t> numbers;
    for (int round = 0; round < 3; ++round) {
        const std::vector<Object> objects = session.pullObjects();
        ASSERT_EQ(typesOf(objects), (std::vector<int32_t>{GO_PATTERN, GO_FILL, GO_RECT, GO_END}));
        const int32_t number = as<GoPattern>(objects[0]).patternIndex;
        EXPECT_EQ(as<GoFill>(objects[1]).patternIndex, number);
        numbers.push_back(number);
        ASSERT_EQ(session.rewind(1), 1);
    }
    EXPECT_LT(numbers[0], numbers[1]);
    EXPECT_LT(numbers[1], numbers[2]);
}

} // namespace
} // namespace wmftest
