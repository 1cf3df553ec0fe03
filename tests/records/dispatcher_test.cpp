// The dispatcher and the prescan: which records end, stop or fail a picture, the end of the
// picture and what comes after it, rewinds, and malformed record sizes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using DispatcherTest = HostTest;
using Types = std::vector<int32_t>;
// The first rectangle of each picture, then how the picture ends.
const Types kEnd{GO_FILL, GO_RECT, GO_END};
const Types kFailure{GO_FILL, GO_RECT, 0};

TEST_F(DispatcherTest, UnknownRecordsAreSkipped)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10);
    for (int i = 0; i < 50; ++i)
        m.record(fn::REALIZEPALETTE, {1, 2, 3});
    // A function at or above 0x8000 matches no record, whatever its low byte.
    m.record(0x8213, {1, 2}).record(fn::SELECTCLIPREGION, {0}).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), kEnd);
}

TEST_F(DispatcherTest, EveryDrawingRecordStopsThePrescan)
{
    const uint16_t drawing[] = {
        fn::INVERTREGION, fn::PAINTREGION, fn::LINETO,     fn::MOVETO,        fn::FILLREGION,
        fn::POLYGON,      fn::POLYLINE,    fn::ELLIPSE,    fn::RECTANGLE,     fn::TEXTOUT,
        fn::POLYPOLYGON,  fn::ROUNDRECT,   fn::PATBLT,     fn::ARC,           fn::PIE,
        fn::CHORD,        fn::DIBBITBLT,   fn::EXTTEXTOUT, fn::DIBSTRETCHBLT, fn::STRETCHDIB,
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](uint16_t function) {
        Metafile m;
        // A malformed record after the first drawing record: only the dispatcher meets it.
        m.record(function, {0, 0, 0, 0}).recordWithSize(1, fn::SETMAPMODE, {}).eof();
        Session session(services, m.bare());
        ASSERT_TRUE(session.open());
        EXPECT_EQ(session.pullTypes().back(), 0);
    };
    for (uint16_t function : drawing) {
        SCOPED_TRACE(function);
        check(function);
    }
}

TEST_F(DispatcherTest, MalformedRecordSizes)
{
    struct Case {
        const char *name;
        uint32_t sizeWords;
        uint16_t function;
        bool beforeDrawing;
        Types pulled; // {-1}: the open fails
    };
    const Case cases[] = {
        {"state_size_0_in_prescan", 0, fn::SETMAPMODE, true, {-1}},
        {"unknown_size_2_in_prescan", 2, fn::REALIZEPALETTE, true, {-1}},
        // A META_EOF is not read, whatever its size: here it ends an empty picture.
        {"eof_size_2_in_prescan", 2, fn::EOF_RECORD, true, {GO_END}},
        {"state_size_0", 0, fn::SETMAPMODE, false, kFailure},
        {"drawing_size_1", 1, fn::RECTANGLE, false, kFailure},
        {"eof_size_2", 2, fn::EOF_RECORD, false, kEnd},
        {"eof_size_0", 0, fn::EOF_RECORD, false, kEnd},
        // 0x80000003 words wrap to no parameter bytes in 32-bit arithmetic.
        {"size_wrapping_to_3",
         0x80000003u,
         fn::REALIZEPALETTE,
         false,
         {GO_FILL, GO_RECT, GO_RECT, GO_END}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        if (!c.beforeDrawing)
            m.rectangle(0, 0, 10, 10);
        m.recordWithSize(c.sizeWords, c.function, {});
        m.rectangle(0, 0, 5, 5).eof();
        Session session(services, m.bare());
        if (!session.open()) {
            EXPECT_EQ(c.pulled, Types{-1});
            continue;
        }
        EXPECT_EQ(session.pullTypes(), c.pulled);
    }
}

// Nothing behind a record shorter than its own header can be found: the call that meets it
// fails (a META_EOF ends the picture instead), every later call hands out a GO_END of its own,
// and a rewind reads the picture again up to the same record.
TEST_F(DispatcherTest, UndersizedRecordEndsThePicture)
{
    struct Case {
        const char *name;
        uint32_t sizeWords;
        uint16_t function;
        Types pulled;
    };
    const Case cases[] = {
        {"state_size_0", 0, fn::SETMAPMODE, kFailure},
        {"drawing_size_2", 2, fn::RECTANGLE, kFailure},
        {"unknown_size_1", 1, fn::REALIZEPALETTE, kFailure},
        // 0x7FFFFFFF words come to -2 bytes in 32-bit arithmetic.
        {"size_wrapping_below_header", 0x7FFFFFFFu, fn::REALIZEPALETTE, kFailure},
        // Unlike a whole META_EOF, it is not read on behind.
        {"eof_size_2", 2, fn::EOF_RECORD, kEnd},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m;
        m.rectangle(0, 0, 10, 10).recordWithSize(c.sizeWords, c.function, {});
        m.rectangle(0, 0, 5, 5).eof();
        Session session(services, m.bare());
        ASSERT_TRUE(session.open());
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            EXPECT_EQ(session.pullTypes(), c.pulled);
            // Held together: the host reports an object handed out twice when they go.
            std::vector<Object> ends;
            for (int call = 0; call < 3; ++call)
                ends.push_back(session.next());
            EXPECT_EQ(typesOf(ends), (Types{GO_END, GO_END, GO_END}));
            ASSERT_EQ(session.rewind(1), 1);
        }
        session.shutDown();
        sweepAllocationFailures(services, m.bare(), c.pulled.back() == 0);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Records that reach META_EOF without drawing make an empty picture: what the prescan queued,
// then GO_END, on every pass.
TEST_F(DispatcherTest, PictureWithoutDrawingRecordsIsEmpty)
{
    struct Case {
        const char *name;
        Metafile records; // in front of META_EOF
        Types pulled;
    };
    Metafile state;
    state.setMapMode(8).setWindowExt(200, 100).setWindowOrg(5, 5).pen(1, 2, 255, 0, 0).select(0);
    state.record(fn::SAVEDC, {}).record(fn::RESTOREDC, {-1});
    Metafile skipped;
    skipped.record(fn::REALIZEPALETTE, {1, 2, 3}).record(fn::SELECTCLIPREGION, {0});
    Metafile patterns;
    const Params pattern = Params().s16(5).s16(0).bytes(dibBytes(patternDib()));
    patterns.record(fn::DIBCREATEPATTERNBRUSH, pattern).brush(0, 1, 2, 3);
    patterns.record(fn::DIBCREATEPATTERNBRUSH, pattern).select(2);
    const Case cases[] = {
        {"nothing_but_eof", Metafile(), Types{GO_END}},
        {"state_records", state, Types{GO_END}},
        {"skipped_records", skipped, Types{GO_END}},
        {"pattern_brushes", patterns, Types{GO_PATTERN, GO_PATTERN, GO_END}},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m = c.records;
        const Bytes data = m.eof().bare();
        Session session(services, data);
        ASSERT_TRUE(session.open());
        EXPECT_EQ(session.pullTypes(), c.pulled);
        // Behind the META_EOF the data ends.
        EXPECT_EQ(session.pullTypes(), Types{GO_END});
        ASSERT_EQ(session.rewind(1), 1);
        EXPECT_EQ(session.pullTypes(), c.pulled);
        session.shutDown();
        sweepAllocationFailures(services, data);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Objects still waiting when the host stops pulling, whether one waits in the source (a shape
// behind its GO_FILL) or more wait in the host's queue behind it (a text behind its GO_FONT and
// GO_FILL, its clip and three runs): a shutdown frees them, a rewind frees them and hands out
// the picture again from its start, in the same order.
TEST_F(DispatcherTest, WaitingObjectsAtShutdownAndRewind)
{
    struct Case {
        const char *name;
        Metafile records;
        Types pulled;
    };
    Metafile runs;
    Params ext;
    ext.s16(0).s16(0).s16(6).u16(4).s16(0).s16(0).s16(100).s16(100);
    for (char c : std::string("ab cd "))
        ext.u8(uint8_t(c));
    for (int advance : {10, 10, 30, 10, 10, 30})
        ext.s16(advance);
    runs.font(20, 10).select(0).record(fn::EXTTEXTOUT, ext).rectangle(0, 0, 5, 5);
    const Case cases[] = {
        {"shape_behind_its_fill", minimalPicture(), kEnd},
        {"runs_behind_font_fill_and_clip", runs,
         Types{GO_FONT, GO_FILL, GO_TEXT_CLIP, GO_TEXT, GO_TEXT, GO_TEXT, GO_RECT, GO_END}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = c.records;
        const Bytes data = m.eof().bare();
        {
            Session session(services, data);
            ASSERT_TRUE(session.open());
            ASSERT_EQ(session.pullTypes(), c.pulled);
        }
        for (size_t pulled = 1; pulled + 1 < c.pulled.size(); ++pulled) {
            SCOPED_TRACE(pulled);
            Session stopped(services, data);
            ASSERT_TRUE(stopped.open());
            EXPECT_EQ(stopped.pullTypes(pulled),
                      Types(c.pulled.begin(), c.pulled.begin() + long(pulled)));
            stopped.shutDown();
            EXPECT_EQ(services.liveBlocks(), 0u) << services.leakReport();

            Session rewound(services, data);
            ASSERT_TRUE(rewound.open());
            rewound.pullTypes(pulled);
            ASSERT_EQ(rewound.rewind(1), 1);
            EXPECT_EQ(rewound.pullTypes(), c.pulled);
        }
        sweepAllocationFailures(services, data);
    }
}

TEST_F(DispatcherTest, CallsAfterTheEndKeepEnding)
{
    Session session(services, minimalPicture().bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), kEnd);
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(session.pullTypes(), Types{GO_END});
}

TEST_F(DispatcherTest, RecordsAfterEofAreReadOn)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10).eof().rectangle(1, 1, 2, 2).recordWithSize(0, 0x0103, {});
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), kEnd);
    EXPECT_EQ(session.pullTypes(), (Types{GO_RECT, 0}));
    // An empty picture alike.
    Metafile empty;
    empty.eof().rectangle(1, 1, 2, 2).eof();
    Session emptySession(services, empty.bare());
    ASSERT_TRUE(emptySession.open());
    EXPECT_EQ(emptySession.pullTypes(), Types{GO_END});
    EXPECT_EQ(emptySession.pullTypes(), kEnd);
}

TEST_F(DispatcherTest, FirstDrawingRecordMayBeAMove)
{
    Metafile m;
    m.record(fn::MOVETO, {5, 5}).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), Types{GO_END});
}

TEST_F(DispatcherTest, RewindRestartsAndOnlyModeOneIsDefined)
{
    Session session(services, minimalPicture().bare());
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.pullTypes(), kEnd);
    EXPECT_EQ(session.rewind(0), 0);
    EXPECT_EQ(session.rewind(2), 0);
    EXPECT_EQ(session.rewind(1), 1);
    EXPECT_EQ(session.pullTypes(), kEnd);
    // A rewind in the middle of the picture, with the shape still waiting.
    EXPECT_EQ(session.rewind(1), 1);
    EXPECT_EQ(wmfhost::objectType(session.next().get()), GO_FILL);
    EXPECT_EQ(session.rewind(1), 1);
    EXPECT_EQ(session.pullTypes(), kEnd);
}

TEST_F(DispatcherTest, RewindFailsWhenItsSeekFails)
{
    wmfhost::StreamSwitches switches;
    switches.failSeeksAfter = 1;
    Session session(services, minimalPicture().bare(), switches);
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.rewind(1), 0);
}

} // namespace
} // namespace wmftest
