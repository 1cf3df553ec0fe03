// Opening and closing a source: containers, the header check, the picture size, the stream
// calls each outcome makes, and every allocation of a failing open released.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace wmftest {
namespace {

using SourceTest = HostTest;

// The plug-in's own address of an entry. A Windows program that calls the DLL through its
// import library without dllimport takes the address of its local call stub instead.
template <class Entry> Entry entryAddress(Entry linked, const char *name)
{
#ifdef _WIN32
    (void)linked;
    // GetModuleHandleA finds the DLL that the program has already loaded and takes no reference on
    // it. The cast goes through void * because GetProcAddress returns a general function pointer
    // type, and a direct cast to an unrelated one draws compiler warnings.
    return reinterpret_cast<Entry>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("wmfsrc.dll"), name)));
#else
    (void)name;
    return linked;
#endif
}

struct ContainerCase {
    const char *name;
    Bytes data;
};

// Every row holds the same drawing records, so the test can expect one object list for all of
// them. Only the wrapping and the header differ.
std::vector<ContainerCase> containers()
{
    const Metafile picture = minimalPicture();
    const PlaceableBox box{0, 0, 1440, 720, 720};
    return {
        {"bare", picture.bare()},
        {"placeable", picture.placeable(box)},
        {"eps_bare", epsWrap(picture.bare())},
        {"eps_placeable", epsWrap(picture.placeable(box))},
        {"disk_type_version_1", picture.bare(MetaHeader{2, 9, 0x0100})},
    };
}

using EveryContainerOpensEndsRewindsAndCloses = CaseTest<SourceTest, ContainerCase>;

TEST_P(EveryContainerOpensEndsRewindsAndCloses, Case)
{
    const ContainerCase &c = GetParam();
    // The session uses the fixture's services and is destroyed before them, so the fixture still
    // sees the blocks of a session that did not give everything back.
    Session session(services, c.data);
    ASSERT_TRUE(session.open());
    const WMFsrcHeader &h = session.header();
    EXPECT_EQ(h.magic, uint32_t{WMF_SOURCE_MAGIC});
    EXPECT_EQ(h.stream, session.stream().table());
    // The header points at the caller's own PictureInfo, not at a copy, so the caller must keep it
    // in place while the source is open.
    EXPECT_EQ(h.picInfo, &session.info());
    EXPECT_EQ(h.getObject, entryAddress(&getWMFobject, "getWMFobject"));
    EXPECT_EQ(h.shutDown, entryAddress(&shutDownWMFsrc, "shutDownWMFsrc"));
    EXPECT_NE(h.rewind, nullptr);
    EXPECT_EQ(h.reserved[0], 0u);
    EXPECT_EQ(h.reserved[1], 0u);
    EXPECT_EQ(h.services, services.table());
    EXPECT_EQ(h.servicesData, 0x5A5A1234u);

    // The fill comes before the rectangle it applies to, and GO_END closes the list.
    const std::vector<int32_t> picture{GO_FILL, GO_RECT, GO_END};
    EXPECT_EQ(session.pullTypes(), picture);
    // A rewind that works returns 1. Pulling the same list again shows that the reading position
    // and the drawing state are both back at the start.
    EXPECT_EQ(session.rewind(1), 1);
    EXPECT_EQ(session.pullTypes(), picture);
    session.shutDown();
    EXPECT_EQ(session.stream().counts().closes, 1);
}

INSTANTIATE_TEST_SUITE_P(SourceTest, EveryContainerOpensEndsRewindsAndCloses,
                         ::testing::ValuesIn(containers()), caseName<ContainerCase>);

TEST_F(SourceTest, PictureInfoCarriesSizeAndHostConstants)
{
    Session session(services, minimalPicture().bare());
    // A marker set before opening. The last check of this test finds it unchanged only if opening
    // leaves this field alone.
    session.info().hostData00[0] = 0xDEADBEEF;
    ASSERT_TRUE(session.open());
    const PictureInfo &info = session.info();
    EXPECT_EQ(info.hostWord08, 20u);
    EXPECT_EQ(info.hostWord10, 1u);
    EXPECT_EQ(info.hostWord58, 4u);
    EXPECT_EQ(info.hostWord60, 1u);
    EXPECT_EQ(info.originX, 0);
    EXPECT_EQ(info.originY, 0);
    // No mapping record: the reset extents of 1440 device units.
    EXPECT_EQ(info.pixelWidth, 1440);
    EXPECT_EQ(info.pixelHeight, 1440);
    // Without a placeable box the size in inches comes from the pixels at 96 to the inch: 1440 /
    // 96 = 15.
    EXPECT_DOUBLE_EQ(info.widthInches, 15.0);
    EXPECT_DOUBLE_EQ(info.heightInches, 15.0);
    EXPECT_EQ(info.hostData00[0], 0xDEADBEEF) << "a field of the host's was written";
}

// The expected sizes are signed, because a negative unit count carries through to the inches.
struct PlaceableBoxGivesInchesWhenItCanCase {
    const char *name;
    PlaceableBox box;
    double width, height;
};

std::vector<PlaceableBoxGivesInchesWhenItCanCase> placeableBoxGivesInchesWhenItCanCases()
{
    return {
        {"box_and_units", {0, 0, 1440, 720, 720}, 2.0, 1.0},
        {"reversed_box", {1440, 720, 0, 0, 720}, 2.0, 1.0},
        {"negative_units", {0, 0, 1440, 720, -720}, -2.0, -1.0},
        {"empty_width", {100, 0, 100, 720, 720}, 15.0, 15.0},
        {"empty_height", {0, 50, 1440, 50, 720}, 15.0, 15.0},
        // Without units, the inches are those of the box's window at 96 device units to the inch.
        {"no_units", {0, 0, 1440, 720, 0}, 15.0, 7.5},
    };
}

using PlaceableBoxGivesInchesWhenItCan = CaseTest<SourceTest, PlaceableBoxGivesInchesWhenItCanCase>;

TEST_P(PlaceableBoxGivesInchesWhenItCan, Case)
{
    const PlaceableBoxGivesInchesWhenItCanCase &c = GetParam();
    Session session(services, minimalPicture().placeable(c.box));
    ASSERT_TRUE(session.open());
    EXPECT_DOUBLE_EQ(session.info().widthInches, c.width);
    EXPECT_DOUBLE_EQ(session.info().heightInches, c.height);
    // The box changes the inches only; the pixel size still comes from the records.
    EXPECT_EQ(session.info().pixelWidth, 1440);
}

INSTANTIATE_TEST_SUITE_P(SourceTest, PlaceableBoxGivesInchesWhenItCan,
                         ::testing::ValuesIn(placeableBoxGivesInchesWhenItCanCases()),
                         caseName<PlaceableBoxGivesInchesWhenItCanCase>);

// Records that reach META_EOF without drawing: the picture opens, sized as the prescan leaves
// it, and is empty.
TEST_F(SourceTest, PictureWithoutDrawingRecordsOpensEmpty)
{
    Metafile m;
    // The viewport extents set the size, and their sign is dropped: 960 / 96 = 10 inches and 480 /
    // 96 = 5. The window extents of 100 do not show in it.
    m.setMapMode(8).setWindowExt(100, 100).setViewportExt(-960, 480).setWindowOrg(0, 0).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.info().pixelWidth, 960);
    EXPECT_EQ(session.info().pixelHeight, 480);
    EXPECT_DOUBLE_EQ(session.info().widthInches, 10.0);
    EXPECT_DOUBLE_EQ(session.info().heightInches, 5.0);
    EXPECT_EQ(session.pullTypes(), std::vector<int32_t>{GO_END});
}

struct RejectCase {
    const char *name;
    Bytes data;
    wmfhost::StreamSwitches switches;
    int closes; // streamClose calls the failed open makes
};

// Takes its own copy, so the caller's bytes stay whole for the next row. The size must not exceed
// the data's, since resize would then append zeros instead of cutting.
Bytes truncated(Bytes data, size_t size)
{
    data.resize(size);
    return data;
}

std::vector<RejectCase> rejections()
{
    const Metafile picture = minimalPicture();
    const Bytes bare = picture.bare();
    const Bytes placeable = picture.placeable({0, 0, 100, 100, 96});
    // This one gets no eof(), so the data runs out after a record that draws nothing.
    Metafile endOfData;
    endOfData.setWindowExt(100, 100);
    wmfhost::StreamSwitches failOpen;
    failOpen.failOpen = true;
    wmfhost::StreamSwitches failSeeks;
    // An allowance of 0 makes the very first seek fail.
    failSeeks.failSeeksAfter = 0;
    // The cuts fall just inside a structure: 17 is one byte short of the 18-byte header, 12 lies
    // within the 22-byte placeable header, and 30 is 8 bytes into the header behind it. Offset
    // 0x80000000 is one more than an int32_t can hold. Only the row whose open fails expects no
    // close, as there is nothing to close.
    return {
        {"version_0200", picture.bare(MetaHeader{1, 9, 0x0200}), {}, 1},
        {"header_size_10", picture.bare(MetaHeader{1, 10, 0x0300}), {}, 1},
        {"type_3", picture.bare(MetaHeader{3, 9, 0x0300}), {}, 1},
        {"type_0", picture.bare(MetaHeader{0, 9, 0x0300}), {}, 1},
        {"empty_stream", {}, {}, 1},
        {"three_bytes", truncated(bare, 3), {}, 1},
        {"header_cut_short", truncated(bare, 17), {}, 1},
        {"placeable_cut_in_box", truncated(placeable, 12), {}, 1},
        {"placeable_cut_in_header", truncated(placeable, 30), {}, 1},
        {"eps_cut_in_header", truncated(epsWrap(bare), 15), {}, 1},
        {"eps_offset_0", epsWrap(bare, 0, -1), {}, 1},
        {"eps_length_0", epsWrap(bare, -1, 0), {}, 1},
        {"eps_offset_past_end", epsWrap(bare, 100000, -1), {}, 1},
        {"eps_offset_unreachable", epsWrap(bare, 0x80000000LL, -1), {}, 1},
        {"eps_seek_fails", epsWrap(bare), failSeeks, 1},
        {"rewind_seek_fails", bare, failSeeks, 1},
        {"data_ends_before_drawing", endOfData.bare(), {}, 1},
        {"open_fails", bare, failOpen, 0},
    };
}

TEST_F(SourceTest, RejectedInputReturnsNullAndClosesOnlyWhatWasOpened)
{
    for (const RejectCase &c : rejections()) {
        SCOPED_TRACE(c.name);
        Session session(services, c.data, c.switches);
        EXPECT_FALSE(session.open());
        EXPECT_EQ(session.stream().counts().closes, c.closes);
        // Checked while the session still exists, so the failed open itself must have released
        // everything, and a leak is reported under the row that caused it.
        EXPECT_EQ(services.liveBlocks(), 0u) << services.leakReport();
    }
}

TEST_F(SourceTest, NoServicesTableMeansNothingHappens)
{
    wmfhost::MemoryStream stream(minimalPicture().bare());
    PictureInfo info{};
    // Called directly, without a Session, so that no services table is passed on. The call must
    // give up before it touches the stream, hence no opens and no reads below.
    EXPECT_EQ(startSrcWMF(stream.table(), &info), nullptr);
    EXPECT_EQ(stream.counts().opens, 0);
    EXPECT_EQ(stream.counts().reads, 0);
    EXPECT_EQ(services.allocationCount(), 0u);
}

TEST_F(SourceTest, StreamsWithoutOpenOrClose)
{
    // These switches leave null pointers in the stream's table, so opening and shutting down must
    // both skip the missing call.
    wmfhost::StreamSwitches switches;
    switches.noOpen = true;
    switches.noClose = true;
    Session session(services, minimalPicture().bare(), switches);
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), (std::vector<int32_t>{GO_FILL, GO_RECT, GO_END}));
    session.shutDown();
}

TEST_F(SourceTest, OpenAndCloseAreCalledOnce)
{
    Session session(services, minimalPicture().bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.stream().counts().opens, 1);
    // A successful open keeps the stream for the later pulls; only shutDown closes it.
    EXPECT_EQ(session.stream().counts().closes, 0);
    session.shutDown();
    EXPECT_EQ(session.stream().counts().closes, 1);
}

// Each allocation of opening and pulling fails in turn: the call fails, and what it made is
// released, with the stream closed when it was opened.
TEST_F(SourceTest, EveryAllocationFailureIsReleased)
{
    // Both wrappers at once, so the sweep also passes through the container handling before it
    // reaches the records.
    const Bytes data = epsWrap(minimalPicture().placeable({0, 0, 10, 10, 96}));
    sweepAllocationFailures(services, data);
}

} // namespace
} // namespace wmftest
