// Regions: GO_REGION objects with their scans, the records that cannot build one, and the
// brush that META_FILLREGION switches in.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using RegionTest = HostTest;
using Types = std::vector<int32_t>;

// The two regions take indices 0 and 1 in order of creation. Both use the brush already in force,
// so a single GO_FILL precedes them; the scans are then compared field by field.
TEST_F(RegionTest, RegionScans)
{
    Metafile m;
    m.record(fn::CREATEREGION, regionParams({{0, 5, 1, 2}, {5, 10, 1, 2, 4, 6}}, {1, 0, 6, 10}));
    m.record(fn::CREATEREGION, regionParams({}));
    m.record(fn::PAINTREGION, {0}).record(fn::INVERTREGION, {1});
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_REGION, GO_REGION, GO_END}));
    const GoRegion &r = as<GoRegion>(objects[1]);
    EXPECT_EQ(r.regionOp, uint32_t{WMF_REGION_PAINT});
    // Bounds went in as left 1, top 0, right 6, bottom 10. With no mapping records x stays as it
    // is and y is counted down from 1440: 1440 - 0 = 1440 and 1440 - 10 = 1430, so top is the
    // larger number.
    EXPECT_EQ(std::vector<int32_t>({r.boundLeft, r.boundTop, r.boundRight, r.boundBottom}),
              std::vector<int32_t>({1, 1440, 6, 1430}));
    EXPECT_EQ(r.regionHeader[2], 6);
    EXPECT_EQ(r.regionHeader[10], 2) << "the stored scan count, as stored";
    // Must hold before the entries are indexed below.
    ASSERT_EQ(wmfhost::scanCount(r.scans), 2);
    EXPECT_EQ(r.scans->entry[0].top, 1440);
    EXPECT_EQ(r.scans->entry[0].bottom, 1435);
    using Spans = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(wmfhost::scanSpans(&r.scans->entry[0]), (Spans{{1, 2}}));
    EXPECT_EQ(wmfhost::scanSpans(&r.scans->entry[1]), (Spans{{1, 2}, {4, 6}}));
    // A region without scans still yields an object, with a scan count of 0, rather than a failed
    // call.
    const GoRegion &empty = as<GoRegion>(objects[2]);
    EXPECT_EQ(empty.regionOp, uint32_t{WMF_REGION_INVERT});
    EXPECT_EQ(wmfhost::scanCount(empty.scans), 0);
}

TEST_F(RegionTest, ScanWalkStopsAndFails)
{
    // A count of 0 ends the walk, whatever follows.
    Params stops = regionParams({{0, 5, 1, 2}});
    stops.s16(0).s16(99).s16(99);
    // The last scan runs past the data.
    Params past = regionParams({{0, 5, 1, 2}});
    // This scan announces 8 values, but only two more follow. The complete scan in front of it
    // does not rescue the region: the call ends in 0 instead of handing out one scan.
    past.s16(8).s16(0).s16(1);
    Metafile m;
    m.record(fn::CREATEREGION, stops).record(fn::CREATEREGION, past);
    m.record(fn::PAINTREGION, {0}).record(fn::PAINTREGION, {1});
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_REGION, 0}));
    // One scan, so the two 99s behind the zero count were not taken for another.
    EXPECT_EQ(wmfhost::scanCount(as<GoRegion>(objects[1]).scans), 1);
}

// Every case must end the pull with 0, whether its index is empty, holds too little data or holds
// an object of another kind.
TEST_F(RegionTest, RegionsThatCannotBeBuilt)
{
    struct Case {
        const char *name;
        Metafile records;
    };
    Metafile deleted;
    deleted.record(fn::CREATEREGION, regionParams({})).deleteObject(0).record(fn::PAINTREGION, {0});
    Metafile shortRegion;
    shortRegion.record(fn::CREATEREGION, Params().zeros(20)).record(fn::INVERTREGION, {0});
    Metafile notARegion;
    notARegion.pen(0, 1, 0, 0, 0).record(fn::PAINTREGION, {0});
    Metafile pattern;
    patternBrush(pattern).record(fn::PAINTREGION, {0});
    const Case cases[] = {
        {"deleted", deleted},
        {"shorter_than_its_header", shortRegion},
        {"a_pen", notARegion},
        {"a_pattern_brush", pattern},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        // The rectangle stops the prescan, so the open succeeds and the case's records are met
        // while pulling.
        m.rectangle(0, 0, 1, 1).raw(c.records.records());
        EXPECT_EQ(typesOf(pullPicture(services, m)).back(), 0);
    }
}

// A brush never selected is switched in for the region alone.
TEST_F(RegionTest, FillRegionSwitchesTheBrush)
{
    Metafile m;
    m.record(fn::CREATEREGION, regionParams({}));
    m.brush(0, 1, 2, 3); // 1, never selected
    m.brush(0, 4, 5, 6); // 2, current
    m.select(2).rectangle(0, 0, 1, 1);
    // The region's index comes first, then the brush's. The rectangle behind it needs no GO_FILL
    // of its own, because the region record has already put brush 2 back.
    m.record(fn::FILLREGION, {0, 1}).rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects),
              (Types{GO_FILL, GO_RECT, GO_FILL, GO_REGION, GO_FILL, GO_RECT, GO_END}));
    EXPECT_EQ(rgb(as<GoFill>(objects[2]).fillColor), 0x010203u);
    EXPECT_EQ(as<GoRegion>(objects[3]).regionOp, uint32_t{WMF_REGION_FILL});
    EXPECT_EQ(rgb(as<GoFill>(objects[4]).fillColor), 0x040506u);
}

// Having been selected once is enough to change the outcome: brush 1 is no longer current, yet no
// GO_FILL surrounds the region and its operation is PAINT instead of FILL.
TEST_F(RegionTest, FillRegionWithASelectedBrushPaints)
{
    Metafile m;
    m.record(fn::CREATEREGION, regionParams({}));
    m.brush(0, 1, 2, 3).brush(0, 4, 5, 6).select(1).select(2).rectangle(0, 0, 1, 1);
    m.record(fn::FILLREGION, {0, 1});
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_REGION, GO_END}));
    EXPECT_EQ(as<GoRegion>(objects[2]).regionOp, uint32_t{WMF_REGION_PAINT});
}

TEST_F(RegionTest, FillRegionWithAPatternBrush)
{
    Metafile m;
    m.record(fn::CREATEREGION, regionParams({}));
    m.rectangle(0, 0, 1, 1);
    patternBrush(m); // index 1, pattern 0
    // Deleting frees index 1 for the next brush, while pattern numbers go on counting. The fill
    // must therefore name pattern 1, not the deleted brush's pattern 0.
    m.deleteObject(1);
    patternBrush(m); // index 1 again, pattern 1
    m.record(fn::FILLREGION, {0, 1});
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_RECT, GO_PATTERN, GO_PATTERN, GO_FILL, GO_REGION,
                                       GO_FILL, GO_END}));
    EXPECT_EQ(as<GoFill>(objects[4]).fillStyle, uint32_t{WMF_FILL_PATTERN});
    EXPECT_EQ(as<GoFill>(objects[4]).patternIndex, 1);
    // No brush was ever selected, so the fill put back is the solid one that the rectangle used.
    // It follows the region at once, though no shape comes after it.
    EXPECT_EQ(as<GoFill>(objects[6]).fillStyle, uint32_t{WMF_FILL_SOLID});
}

// A region that cannot be built leaves no brush switch behind.
TEST_F(RegionTest, FailedFillRegionLeavesTheBrush)
{
    Metafile m;
    m.brush(0, 1, 2, 3).brush(0, 4, 5, 6).select(1).rectangle(0, 0, 1, 1);
    // Index 7 holds nothing, so the call fails, although brush 0 exists and was never selected and
    // would otherwise be switched in.
    m.record(fn::FILLREGION, {7, 0}).rectangle(0, 0, 1, 1);
    m.eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), (Types{GO_FILL, GO_RECT, 0}));
    // Pulling resumes behind the failed record. A GO_RECT without a GO_FILL in front shows that
    // brush 1 is still in force.
    const std::vector<Object> rest = session.pullObjects();
    ASSERT_EQ(typesOf(rest), (Types{GO_RECT, GO_END}));
}

TEST_F(RegionTest, EveryAllocationFailureIsReleased)
{
    Metafile m;
    patternBrush(m);
    m.record(fn::CREATEREGION, regionParams({{0, 5, 1, 2}, {5, 10, 1, 2, 4, 6}}));
    m.brush(0, 1, 2, 3);
    m.select(0).rectangle(0, 0, 1, 1);
    patternBrush(m);
    // Index 1 is the region, 2 a solid brush and 3 a pattern brush, neither of them selected, so
    // both fills switch brushes while pattern brush 0 is current.
    m.record(fn::PAINTREGION, {1}).record(fn::FILLREGION, {1, 2}).record(fn::FILLREGION, {1, 3});
    m.eof();
    sweepAllocationFailures(services, m.bare());
}

} // namespace
} // namespace wmftest
