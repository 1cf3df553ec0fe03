// Saved states and clipping: what a restore brings back, how many levels it pops, the clip
// objects of META_INTERSECTCLIPRECT and of restores, and the GO_FILL that follows a restore
// while a clip is active.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using SavedStateTest = HostTest;
using Types = std::vector<int32_t>;

Metafile &save(Metafile &m)
{
    return m.record(fn::SAVEDC, {});
}
Metafile &restore(Metafile &m, int level = -1)
{
    return m.record(fn::RESTOREDC, {level});
}
Metafile &clip(Metafile &m, int left, int top, int right, int bottom)
{
    return m.record(fn::INTERSECTCLIPRECT, {bottom, right, top, left});
}

std::vector<int32_t> corners(const GoRect *rect)
{
    return {rect->x1, rect->y1, rect->x2, rect->y2};
}

TEST_F(SavedStateTest, ClipRectangleIsMappedRightBottomFirst)
{
    Metafile m;
    m.rectangle(0, 0, 1, 1);
    clip(m, 20, 10, 200, 100);
    clip(m, 500, 500, 600, 600); // replaces the first, though they do not meet
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_CLIP, GO_CLIP, GO_END}));
    const GoClip &first = as<GoClip>(objects[2]);
    EXPECT_EQ(first.clipMode, uint32_t{WMF_CLIP_RECT});
    ASSERT_NE(first.clipShape, nullptr);
    EXPECT_EQ(wmfhost::objectType(&first.clipShape->object), GO_RECT);
    EXPECT_EQ(corners(first.clipShape), (std::vector<int32_t>{200, 1340, 20, 1430}));
    EXPECT_EQ(corners(as<GoClip>(objects[3]).clipShape),
              (std::vector<int32_t>{600, 840, 500, 940}));
}

// A clip in front of the first drawing record reaches the host first, mapped as it stands.
TEST_F(SavedStateTest, ClipBeforeTheFirstDrawingRecord)
{
    Metafile m;
    clip(m, 0, 0, 10, 10);
    m.setWindowExt(720, 720).rectangle(0, 0, 1, 1);
    m.eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    const std::vector<Object> objects = session.pullObjects();
    ASSERT_EQ(typesOf(objects), (Types{GO_CLIP, GO_FILL, GO_RECT, GO_END}));
    EXPECT_EQ(corners(as<GoClip>(objects[0]).clipShape), (std::vector<int32_t>{10, 1430, 0, 1440}));
}

TEST_F(SavedStateTest, RestoreQueuesTheClipItChanges)
{
    struct Case {
        const char *name;
        Metafile records;
        Types types;
    };
    Metafile noClip;
    save(noClip).record(fn::SETBKMODE, {1});
    restore(noClip);
    // Fresh source: the saved rectangle is all zeros, so the restore turns clipping off.
    Metafile clipOff;
    save(clipOff);
    clip(clipOff, 1, 1, 5, 5);
    restore(clipOff);
    Metafile unchanged;
    clip(unchanged, 1, 1, 5, 5);
    save(unchanged);
    restore(unchanged);
    const Case cases[] = {
        {"no_clip", noClip, {}},
        {"clip_off", clipOff, {GO_CLIP, GO_FILL, GO_CLIP}},
        {"clip_unchanged", unchanged, {GO_CLIP, GO_FILL}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.rectangle(0, 0, 1, 1).raw(c.records.records());
        Types expected{GO_FILL, GO_RECT};
        expected.insert(expected.end(), c.types.begin(), c.types.end());
        expected.push_back(GO_END);
        const std::vector<Object> objects = pullPicture(services, m);
        EXPECT_EQ(typesOf(objects), expected);
        if (expected.size() == 6) {
            const GoClip &off = as<GoClip>(objects[4]);
            EXPECT_EQ(off.clipMode, uint32_t{WMF_CLIP_NONE});
            EXPECT_EQ(off.clipShape, nullptr);
        }
    }
}

// The clip stays active after a restore turned it off: a later restore that changes the
// rectangle queues a clip object again.
TEST_F(SavedStateTest, ClipStaysActiveAcrossRestores)
{
    Metafile m;
    m.rectangle(0, 0, 1, 1);
    save(m);
    clip(m, 1, 1, 5, 5);
    restore(m); // back to no clip
    clip(m, 2, 2, 6, 6);
    save(m);
    clip(m, 3, 3, 7, 7);
    restore(m); // back to the second rectangle
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_CLIP, GO_FILL, GO_CLIP, GO_CLIP,
                                       GO_CLIP, GO_FILL, GO_CLIP, GO_END}));
    EXPECT_EQ(corners(as<GoClip>(objects[8]).clipShape), (std::vector<int32_t>{6, 1434, 2, 1438}));
}

// Three snapshots with pen colours 1, 2 and 3 (number 1 at the bottom), pen colour 4 in force;
// the restore under test, then further restores of the newest until one fails. The pen colours
// of the fills after each restore show the snapshot it brought back and what stayed below it.
TEST_F(SavedStateTest, RestoreBringsBackTheSnapshotItsLevelNames)
{
    struct Case {
        const char *name;
        Params level;
        std::vector<uint32_t> colors;
    };
    const Case cases[] = {
        {"newest", Params().s16(-1), {4, 3, 2, 1}},
        {"second_newest", Params().s16(-2), {4, 2, 1}},
        {"oldest_counted_back", Params().s16(-3), {4, 1}},
        {"beyond_the_depth", Params().s16(-4), {4}},
        {"first", Params().s16(1), {4, 1}},
        {"second", Params().s16(2), {4, 2, 1}},
        {"the_depth", Params().s16(3), {4, 3, 2, 1}},
        {"above_the_depth", Params().s16(4), {4}},
        {"zero", Params().s16(0), {4}},
        {"far_below", Params().s16(-32768), {4}},
        {"far_above", Params().s16(32767), {4}},
        // Too short to carry a level: the newest, as always.
        {"no_level", Params(), {4, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.pen(0, 1, 1, 0, 0).pen(0, 1, 2, 0, 0).pen(0, 1, 3, 0, 0).pen(0, 1, 4, 0, 0);
        for (int pen = 0; pen < 3; ++pen)
            save(m.select(pen));
        m.select(3).rectangle(0, 0, 1, 1);
        m.record(fn::RESTOREDC, c.level).rectangle(0, 0, 1, 1);
        for (int further = 0; further < 3; ++further)
            restore(m).rectangle(0, 0, 1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        std::vector<uint32_t> colors;
        for (const GoFill *fill : objectsOf<GoFill>(objects, GO_FILL))
            colors.push_back(rgb(fill->lineColor) >> 16);
        EXPECT_EQ(colors, c.colors);
        // The restore that finds no snapshot ends the picture.
        EXPECT_EQ(typeOf(objects.back()), 0);
    }
}

// The clip of the snapshot a level names comes back, and is what the host is told: the
// snapshots in between are passed over.
TEST_F(SavedStateTest, RestoreOfAnOlderLevelQueuesItsClip)
{
    Metafile m;
    m.rectangle(0, 0, 1, 1);
    clip(m, 2, 2, 6, 6);
    save(m); // number 1: the first rectangle
    clip(m, 3, 3, 7, 7);
    save(m);
    clip(m, 4, 4, 8, 8);
    save(m);
    restore(m, 1);
    restore(m); // nothing left
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects),
              (Types{GO_FILL, GO_RECT, GO_CLIP, GO_CLIP, GO_CLIP, GO_FILL, GO_CLIP, 0}));
    EXPECT_EQ(corners(as<GoClip>(objects[6]).clipShape), (std::vector<int32_t>{6, 1434, 2, 1438}));
}

// A restore in front of the first drawing record that finds no snapshot makes opening fail.
TEST_F(SavedStateTest, RestoreOfNoSnapshotFailsThePrescan)
{
    struct Case {
        const char *name;
        int saves;
        int level;
        bool opens;
    };
    const Case cases[] = {
        {"without_save", 0, -1, false},   {"zero", 1, 0, false},
        {"above_the_depth", 1, 2, false}, {"beyond_the_depth", 1, -2, false},
        {"the_depth", 2, 2, true},        {"oldest_counted_back", 2, -2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        for (int n = 0; n < c.saves; ++n)
            save(m);
        restore(m, c.level);
        m.rectangle(0, 0, 1, 1).eof();
        Session session(services, m.bare());
        EXPECT_EQ(session.open(), c.opens);
    }
}

// Snapshots outlive a rewind: those pushed in one pass are popped in the next.
TEST_F(SavedStateTest, SnapshotsSurviveARewind)
{
    Metafile m;
    save(m);
    save(m);
    m.rectangle(0, 0, 1, 1);
    restore(m);
    restore(m);
    restore(m);
    restore(m);
    m.eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    // The first pass stops before its restores: its two snapshots stay.
    EXPECT_EQ(session.pullTypes(2), (Types{GO_FILL, GO_RECT}));
    ASSERT_EQ(session.rewind(1), 1);
    // The prescan pushes two more, so all four restores succeed.
    EXPECT_EQ(session.pullTypes(), (Types{GO_FILL, GO_RECT, GO_END}));
    ASSERT_EQ(session.rewind(1), 1);
    // Now only the two of this prescan are there.
    EXPECT_EQ(session.pullTypes(), (Types{GO_FILL, GO_RECT, 0}));
}

// A restore several levels down releases every snapshot it passes over, whichever allocation
// fails.
TEST_F(SavedStateTest, EveryAllocationFailureOfALevelledRestoreIsReleased)
{
    Metafile m;
    m.pen(0, 1, 1, 0, 0).pen(0, 1, 2, 0, 0).select(0);
    save(m).select(1);
    save(m).rectangle(0, 0, 1, 1);
    clip(m, 1, 1, 5, 5);
    save(m);
    clip(m, 2, 2, 6, 6);
    save(m);
    restore(m, 2).rectangle(0, 0, 1, 1);
    restore(m, -1).rectangle(0, 0, 1, 1);
    m.eof();
    sweepAllocationFailures(services, m.bare());
}

} // namespace
} // namespace wmftest
