// The record reader, seen through what the host receives: record sizes, escaped headers,
// records beyond the buffer, data that ends inside a record or a header. And the record cursor
// on its own, where the interface cannot reach its edges: reads at the end of a record, a
// sub-cursor's bounds, sizes whose product passes 32 bits.
#include <gtest/gtest.h>

#include "src/common/cursor.h"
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
    return m.record(fn::REALIZEPALETTE, Bytes(n, 0xAB));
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
    cutShort.recordWithSize(100, fn::REALIZEPALETTE, Bytes(20, 0));
    EXPECT_EQ(pullAfterOpen(services, cutShort.bare()), Types{-1});
}

TEST_F(ReaderTest, DataEndingInsideARecordEndsThePicture)
{
    Metafile m;
    m.rectangle(0, 0, 10, 10).recordWithSize(100, fn::REALIZEPALETTE, Bytes(20, 0));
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
    switches.failSeeksAfter = 1; // the rewind's seek succeeds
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
    m.escapedRecord(fn::REALIZEPALETTE, Bytes(2 * (0x3F0A - 3), 0));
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
    EXPECT_EQ(pullAfterOpen(services, m.bare()), (Types{GO_FILL, GO_RECT, GO_PEN, GO_POLYLINE, 0}));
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

// Each read at the end of a record of ten bytes, after `skip` bytes: it succeeds only when the
// bytes it needs are left, and a failed read consumes nothing.
TEST(RecordCursorTest, ReadsAtTheEndOfARecord)
{
    const uint8_t record[10] = {0, 1, 2, 3, 4, 5, 0xF6, 0xFF, 0x78, 0x9A};
    struct Case {
        uint32_t skip;
        uint32_t needs;
        bool (*read)(wmfsrc::RecordCursor &, uint32_t &value);
        uint32_t expected;
    };
    auto readLong = [](wmfsrc::RecordCursor &c, uint32_t &v) { return c.readLong(v); };
    auto readShort = [](wmfsrc::RecordCursor &c, uint32_t &v) {
        int32_t s = 0;
        const bool read = c.readShort(s);
        v = static_cast<uint32_t>(s);
        return read;
    };
    auto readByte = [](wmfsrc::RecordCursor &c, uint32_t &v) {
        uint8_t b = 0;
        const bool read = c.readByte(b);
        v = b;
        return read;
    };
    const Case cases[] = {
        {6, 4, readLong, 0x9A78FFF6u}, // the last four bytes, low word first
        {7, 4, readLong, 0},           // three left
        {9, 4, readLong, 0},
        {10, 4, readLong, 0},
        {8, 2, readShort, 0xFFFF9A78u}, // sign-extended
        {9, 2, readShort, 0},
        {9, 1, readByte, 0x9A},
        {10, 1, readByte, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "skip " << c.skip << ", needs " << c.needs);
        wmfsrc::RecordCursor cursor(record, sizeof record);
        ASSERT_TRUE(cursor.skip(c.skip));
        uint32_t value = 0;
        const bool fits = c.skip + c.needs <= sizeof record;
        EXPECT_EQ(c.read(cursor, value), fits);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(cursor.left(), fits ? sizeof record - c.skip - c.needs : sizeof record - c.skip);
    }
}

// A sub-cursor holds exactly its own bytes: reads stop at its end though the record goes on,
// and the record's cursor steps over it whole or not at all.
TEST(RecordCursorTest, SubCursorBounds)
{
    const uint8_t record[12] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    struct Case {
        uint32_t skip, subBytes;
        bool made;
        uint32_t shortsInside;
    };
    const Case cases[] = {
        {0, 4, true, 2},  {2, 5, true, 2}, // an odd size: the last byte is no whole field
        {4, 8, true, 4},                   // up to the record's end
        {4, 9, false, 0},                  // one byte past it
        {12, 0, true, 0}, {12, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "skip " << c.skip << ", sub " << c.subBytes);
        wmfsrc::RecordCursor cursor(record, sizeof record);
        ASSERT_TRUE(cursor.skip(c.skip));
        wmfsrc::RecordCursor sub;
        ASSERT_EQ(cursor.sub(c.subBytes, sub), c.made);
        EXPECT_EQ(cursor.left(), sizeof record - c.skip - (c.made ? c.subBytes : 0));
        if (!c.made)
            continue;
        uint32_t shorts = 0;
        int32_t value = 0;
        while (sub.readShort(value)) {
            EXPECT_EQ(value, static_cast<int32_t>(c.skip / 2 + shorts + 1));
            ++shorts;
        }
        EXPECT_EQ(shorts, c.shortsInside);
        EXPECT_EQ(sub.left(), c.subBytes % 2);
        wmfsrc::FixedFields<4> fields;
        EXPECT_EQ(sub.fixed(fields), sub.left() >= 4);
    }
}

// count × size as a size from the file: a product past 32 bits fails, and an array whose size
// would wrap round to a few bytes is refused, never taken as those few.
TEST(RecordCursorTest, CheckedMultiplyOverflow)
{
    struct Case {
        uint32_t count, size;
        bool fits;
        uint32_t product;
    };
    const Case cases[] = {
        {0, 4, true, 0},
        {0xFFFFFFFFu, 0, true, 0},
        {0xFFFFFFFFu, 1, true, 0xFFFFFFFFu},
        {0x3FFFFFFFu, 4, true, 0xFFFFFFFCu},
        {0x40000000u, 4, false, 0}, // 2^32 exactly
        {0x40000001u, 4, false, 0}, // wraps to 4
        {0x55555556u, 3, false, 0}, // wraps to 2
        {0x10000u, 0x10000u, false, 0},
    };
    const uint8_t record[8] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " x " << c.size);
        uint32_t product = 0;
        EXPECT_EQ(wmfsrc::checkedMultiply(c.count, c.size, product), c.fits);
        if (c.fits) {
            EXPECT_EQ(product, c.product);
        }
        const bool held = c.fits && c.product <= sizeof record;
        wmfsrc::RecordCursor cursor(record, sizeof record);
        EXPECT_EQ(cursor.takeArray(c.count, c.size) != nullptr, held);
        wmfsrc::RecordCursor sub;
        wmfsrc::RecordCursor again(record, sizeof record);
        EXPECT_EQ(again.subArray(c.count, c.size, sub), held);
        EXPECT_EQ(again.left(), held ? sizeof record - c.product : sizeof record);
    }
}

} // namespace
} // namespace wmftest
