// The record reader, seen through what the host receives: record sizes, escaped headers,
// records beyond the buffer, data that ends inside a record or a header.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using ReaderTest = HostTest;
using Types = std::vector<int32_t>;
// The first rectangle of each picture, then how the picture ends.
const Types kEnd{GO_FILL, GO_RECT, GO_END};
const Types kFailure{GO_FILL, GO_RECT, 0};

// A record the reader does not handle, carrying n parameter bytes.
Metafile &unknownRecord(Metafile &m, size_t n)
{
    return m.record(fn::SETPALENTRIES, Bytes(n, 0xAB));
}

Types pullAfterOpen(wmfhost::Services &services, const Bytes &data,
                    wmfhost::StreamSwitches switches = {})
{
    Session session(services, data, switches);
    if (!session.open())
        return {-1};
    return session.pullTypes();
}

TEST_F(ReaderTest, DataEndingInsideAHeaderEndsThePicture)
{
    for (size_t cut = 1; cut <= 5; ++cut) {
        SCOPED_TRACE(cut);
        Metafile m;
        m.rectangle(0, 0, 10, 10);
        Bytes data = m.bare();
        const Bytes header = {0x05, 0x00, 0x00, 0x00, 0x0B, 0x04};
        data.insert(data.end(), header.begin(), header.begin() + static_cast<long>(cut));
        EXPECT_EQ(pullAfterOpen(services, data), kEnd);
    }
}

// Before any drawing record, the end of the data is no picture, but a META_EOF of the file's
// is an empty one: the reader's own end record must not pass for the file's.
TEST_F(ReaderTest, DataEndingBeforeAnyDrawingIsRefused)
{
    const Bytes end = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
    for (size_t cut = 0; cut <= end.size(); ++cut) {
        SCOPED_TRACE(cut);
        Metafile m;
        m.setWindowExt(100, 100).raw(Bytes(end.begin(), end.begin() + static_cast<long>(cut)));
        EXPECT_EQ(pullAfterOpen(services, m.bare()), cut == end.size() ? Types{GO_END} : Types{-1});
    }
    // A META_EOF whose header the first fill of the buffer cuts in two, and none at all behind
    // a record that runs past the data.
    Metafile across;
    unknownRecord(across, 32767 - 3 - 6).eof();
    EXPECT_EQ(pullAfterOpen(services, across.bare()), Types{GO_END});
    Metafile cutShort;
    cutShort.recordWithSize(100, fn::SETPALENTRIES, Bytes(20, 0));
    EXPECT_EQ(pullAfterOpen(services, cutShort.bare()), Types{-1});
}

TEST_F(ReaderTest, DataEndingInsideARecordEndsThePicture)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10).recordWithSize(100, fn::SETPALENTRIES, Bytes(20, 0));
    EXPECT_EQ(pullAfterOpen(services, m.bare()), kEnd);
}

TEST_F(ReaderTest, RecordsBeyondTheBufferAreSkippedBySeeking)
{
    for (size_t n : {32766u, 32768u, 40000u, 70000u}) {
        SCOPED_TRACE(n);
        Metafile m;
        m.rectangle(0, 0, 10, 10);
        unknownRecord(m, n).rectangle(0, 0, 5, 5);
        unknownRecord(m, 10).eof();
        EXPECT_EQ(pullAfterOpen(services, m.bare()), (Types{GO_FILL, GO_RECT, GO_RECT, GO_END}));
    }
}

TEST_F(ReaderTest, FailingSkipSeekFailsTheCall)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10);
    unknownRecord(m, 40000).eof();
    wmfhost::StreamSwitches switches;
    switches.failSeeksAfter = 1;  // the rewind's seek succeeds
    EXPECT_EQ(pullAfterOpen(services, m.bare(), switches), kFailure);
}

// The buffer's first fill (32767 bytes) ends exactly behind a record: its skip is a seek of no
// bytes and a refill, and the next record is read whole. Records are whole words, so an escaped
// header (7 bytes) is what lets a record end at an odd offset.
TEST_F(ReaderTest, RecordEndingAtTheEndOfTheBufferedData)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10);
    unknownRecord(m, 470);
    m.escapedRecord(fn::SETPALENTRIES, Bytes(2 * (0x3F0A - 3), 0));
    ASSERT_EQ(m.records().size(), 32767u);
    // A malformed record behind it: found only when the position is exact.
    m.recordWithSize(2, fn::SETMAPMODE, {}).eof();
    EXPECT_EQ(pullAfterOpen(services, m.bare()), kFailure);
}

// 5C 6E 01 00 00 is the size 0x10A words in the escaped form: 526 parameter bytes.
TEST_F(ReaderTest, EscapedHeaderSizes)
{
    Bytes params(526, 0);
    // A record that a misreading of the header would find inside the parameters.
    params[0] = 3;
    Metafile m;
    m.rectangle(0, 0, 10, 10).escapedRecord(fn::LINETO, params);
    // Reached only when the escaped record is consumed by its exact size.
    m.recordWithSize(2, fn::SETMAPMODE, {}).eof();
    EXPECT_EQ(pullAfterOpen(services, m.bare()),
              (Types{GO_FILL, GO_RECT, GO_PEN, GO_POLYLINE, 0}));
}

// The prescan steps back over 7 bytes in front of an escaped drawing record.
TEST_F(ReaderTest, EscapedFirstDrawingRecord)
{
    Metafile m;
    m.escapedRecord(fn::RECTANGLE, Bytes(526, 0));
    m.recordWithSize(2, fn::SETMAPMODE, {}).eof();
    EXPECT_EQ(pullAfterOpen(services, m.bare()), kFailure);
}

TEST_F(ReaderTest, ShortReadsNeverBreakTheReader)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10);
    unknownRecord(m, 300).rectangle(1, 1, 2, 2);
    unknownRecord(m, 40000).eof();
    for (int32_t chunk : {18, 19, 64, 1000}) {
        SCOPED_TRACE(chunk);
        wmfhost::StreamSwitches switches;
        switches.maxReadChunk = chunk;
        const Types types = pullAfterOpen(services, m.bare(), switches);
        EXPECT_TRUE(types.back() == GO_END || types.back() == 0 || types.back() == -1);
    }
}

} // namespace
} // namespace wmftest
