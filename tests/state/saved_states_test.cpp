// Saved states and clipping: what a restore brings back, how many levels it pops, the clip
// objects of META_INTERSECTCLIPRECT and of restores, and the GO_FILL that follows a restore
// while a clip is active.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using SavedStateTest = HostTest;
using Types = std::vector<int32_t>;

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
    // A restore that finds no snapshot changes nothing: no fill, no clip, while a clip is
    // active too.
    Metafile noSnapshot;
    clip(noSnapshot, 1, 1, 5, 5);
    restore(noSnapshot);
    const Case cases[] = {
        {"no_clip", noClip, {}},
        {"clip_off", clipOff, {GO_CLIP, GO_FILL, GO_CLIP}},
        {"clip_unchanged", unchanged, {GO_CLIP, GO_FILL}},
        {"no_snapshot_while_clipped", noSnapshot, {GO_CLIP}},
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

// The red of the pen in force at each GO_RECT, by the GO_FILLs ahead of it.
std::vector<uint32_t> penAtEachRect(const std::vector<Object> &objects)
{
    std::vector<uint32_t> colors;
    uint32_t pen = 0;
    for (const Object &object : objects) {
        if (typeOf(object) == GO_FILL)
            pen = rgb(as<GoFill>(object).lineColor) >> 16;
        else if (typeOf(object) == GO_RECT)
            colors.push_back(pen);
    }
    return colors;
}

// Three snapshots with pen colours 1, 2 and 3 (number 1 at the bottom), pen colour 4 in force;
// a rectangle, the restore under test and a rectangle, then three restores of the newest, each
// followed by a rectangle. The pen of each rectangle shows the snapshot each restore brought
// back and what stayed below it; a restore that names no snapshot changes nothing, and the
// picture goes on.
TEST_F(SavedStateTest, RestoreBringsBackTheSnapshotItsLevelNames)
{
    struct Case {
        const char *name;
        Params level;
        std::vector<uint32_t> colors;
    };
    const std::vector<uint32_t> nothingRestored = {4, 4, 3, 2, 1};
    const Case cases[] = {
        {"newest", Params().s16(-1), {4, 3, 2, 1, 1}},
        {"second_newest", Params().s16(-2), {4, 2, 1, 1, 1}},
        {"oldest_counted_back", Params().s16(-3), {4, 1, 1, 1, 1}},
        {"beyond_the_depth", Params().s16(-4), nothingRestored},
        {"first", Params().s16(1), {4, 1, 1, 1, 1}},
        {"second", Params().s16(2), {4, 2, 1, 1, 1}},
        {"the_depth", Params().s16(3), {4, 3, 2, 1, 1}},
        {"above_the_depth", Params().s16(4), nothingRestored},
        {"zero", Params().s16(0), nothingRestored},
        {"far_below", Params().s16(-32768), nothingRestored},
        {"far_above", Params().s16(32767), nothingRestored},
        // Too short to carry a level: the newest, as always.
        {"no_level", Params(), {4, 3, 2, 1, 1}},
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
        EXPECT_EQ(penAtEachRect(objects), c.colors);
        EXPECT_EQ(typeOf(objects.back()), GO_END);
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
    restore(m); // nothing left: nothing changes, and no fill is due
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects),
              (Types{GO_FILL, GO_RECT, GO_CLIP, GO_CLIP, GO_CLIP, GO_FILL, GO_CLIP, GO_END}));
    EXPECT_EQ(corners(as<GoClip>(objects[6]).clipShape), (std::vector<int32_t>{6, 1434, 2, 1438}));
}

// A restore in front of the first drawing record that finds no snapshot changes nothing: the
// picture opens with the pen selected before it, and the snapshot a later restore finds is
// the one saved before it.
TEST_F(SavedStateTest, RestoreOfNoSnapshotInThePrescanChangesNothing)
{
    struct Case {
        const char *name;
        int saves;
        int level;
        std::vector<uint32_t> colors;
    };
    const Case cases[] = {
        {"without_save", 0, -1, {2, 2}},   {"zero", 1, 0, {2, 1}},
        {"above_the_depth", 1, 2, {2, 1}}, {"beyond_the_depth", 1, -2, {2, 1}},
        {"the_depth", 2, 2, {1, 1}},       {"oldest_counted_back", 2, -2, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.pen(0, 1, 1, 0, 0).pen(0, 1, 2, 0, 0).select(0);
        for (int n = 0; n < c.saves; ++n)
            save(m);
        m.select(1);
        restore(m, c.level);
        m.rectangle(0, 0, 1, 1);
        restore(m).rectangle(0, 0, 1, 1).eof();
        Session session(services, m.bare());
        ASSERT_TRUE(session.open());
        const std::vector<Object> objects = session.pullObjects();
        EXPECT_EQ(penAtEachRect(objects), c.colors);
        EXPECT_EQ(typeOf(objects.back()), GO_END);
    }
}

// Snapshots last one pass: a rewind releases those a pass left on the stack, so the restores of
// the next pass find only what its own saves pushed, and the stack does not grow from rewind to
// rewind. Pen 1 is saved, then pen 2; the restores after the rectangles bring back the newest
// snapshot each, until none is left.
TEST_F(SavedStateTest, SnapshotsLastOnePass)
{
    Metafile m;
    m.pen(0, 1, 1, 0, 0).pen(0, 1, 2, 0, 0).select(0);
    save(m).select(1);
    save(m).rectangle(0, 0, 1, 1);
    for (int n = 0; n < 4; ++n)
        restore(m).rectangle(0, 0, 1, 1);
    m.eof();
    const std::vector<uint32_t> pens{2, 2, 1, 1, 1};
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    const size_t opened = services.liveBlocks();
    EXPECT_EQ(penAtEachRect(session.pullObjects()), pens);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // Each pass stops before its restores, with its two snapshots on the stack.
        ASSERT_EQ(session.rewind(1), 1);
        EXPECT_EQ(services.liveBlocks(), opened);
        EXPECT_EQ(session.pullTypes(2), (Types{GO_FILL, GO_RECT}));
    }
    ASSERT_EQ(session.rewind(1), 1);
    EXPECT_EQ(services.liveBlocks(), opened);
    EXPECT_EQ(penAtEachRect(session.pullObjects()), pens);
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
