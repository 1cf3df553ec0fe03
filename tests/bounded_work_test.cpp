// Bounded work on hostile metafiles: for each crafted worst case, the memory the reader holds
// at once, the allocations it asks for, the bytes it reads and the objects it hands out stay
// within a small constant times the input's size, and pulling ends. On an ordinary picture, the
// only blocks that grow with the records are the objects handed out and what they hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using BoundedWorkTest = HostTest;

// Per byte of input, at most (a snapshot of the drawing state is some 300 bytes for a 6-byte
// META_SAVEDC; a parameter copy costs its bytes and an entry).
constexpr double kPeakBytesPerInputByte = 64;
constexpr double kAllocationsPerInputByte = 1;
constexpr double kReadBytesPerInputByte = 3;
constexpr uint64_t kFixedBytes = 64 << 10;
constexpr int kCallsPerFailure = 16;

Metafile &repeat(Metafile &m, int times, uint16_t function, const Params &params)
{
    for (int i = 0; i < times; ++i)
        m.record(function, params);
    return m;
}

struct Case {
    const char *name;
    Bytes data;
};

std::vector<Case> worstCases()
{
    std::vector<Case> cases;
    {
        Metafile m;
        repeat(m, 50000, fn::SAVEDC, {});
        m.rectangle(0, 0, 1, 1);
        repeat(m, 50000, fn::SAVEDC, {});
        repeat(m, 100000, fn::RESTOREDC, Params().s16(-1));
        cases.push_back({"deep_save_stack", m.eof().bare()});
    }
    {
        Metafile m;
        for (int i = 0; i < 60000; ++i)
            m.pen(0, 1, uint8_t(i), 0, 0);
        m.rectangle(0, 0, 1, 1);
        for (int i = 0; i < 60000; i += 7)
            m.select(i).deleteObject(i).brush(0, 1, 1, 1).select(i).rectangle(0, 0, 1, 1);
        cases.push_back({"many_objects", m.eof().bare()});
    }
    {
        Metafile m;
        m.rectangle(0, 0, 1, 1);
        // Counts and sizes far beyond what the records hold.
        m.record(fn::POLYLINE, Params().s16(32767).s16(1).s16(1));
        m.record(fn::POLYPOLYGON, Params().s16(32767).s16(32767).s16(32767));
        m.record(fn::TEXTOUT, Params().s16(32767).s16(0));
        m.record(fn::EXTTEXTOUT, Params().s16(0).s16(0).s16(32767).u16(6).zeros(8));
        Dib tall;
        tall.width = 1;
        tall.height = 0x7FFFFFFF;
        tall.palette = {{0, 0, 0}, {255, 255, 255}};
        m.record(
            fn::STRETCHDIB,
            Params().u32(0).u16(0).s16(0).s16(0).s16(0).s16(0).s16(1).s16(1).s16(0).s16(0).bytes(
                dibBytes(tall)));
        m.record(fn::DIBCREATEPATTERNBRUSH, Params().s16(5).s16(0).bytes(dibBytes(tall)));
        m.record(fn::CREATEREGION, Params().zeros(10).s16(32767).zeros(10).s16(32767));
        m.record(fn::PAINTREGION, {0});
        cases.push_back({"huge_declared_sizes", m.eof().bare()});
    }
    {
        Metafile m;
        m.rectangle(0, 0, 1, 1);
        for (int i = 0; i < 1000; ++i)
            m.recordWithSize(uint32_t(i % 3), fn::SETMAPMODE, {});
        cases.push_back({"zero_size_records", m.eof().bare()});
    }
    {
        Metafile m;
        m.rectangle(0, 0, 1, 1);
        for (int i = 0; i < 1000; ++i)
            m.recordWithSize(i % 2 ? 0x7FFFFFF0u : 0x3FFFFFF0u, fn::POLYGON, Bytes(8, 1))
                .rectangle(0, 0, 2, 2);
        cases.push_back({"records_larger_than_the_file", m.eof().bare()});
    }
    {
        Metafile m;
        for (int i = 0; i < 100000; ++i)
            m.record(fn::REALIZEPALETTE, {});
        m.rectangle(0, 0, 1, 1);
        for (int i = 0; i < 100000; ++i)
            m.record(fn::REALIZEPALETTE, {});
        cases.push_back({"many_records_nothing_drawn", m.eof().bare()});
    }
    return cases;
}

TEST_F(BoundedWorkTest, WorkAndMemoryFollowTheInputSize)
{
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        wmfhost::Services counted;
        const double size = double(c.data.size());
        uint64_t objects = 0, calls = 0;
        {
            Session session(counted, c.data);
            ASSERT_TRUE(session.open());
            // A host that keeps calling past failures, as the converter does.
            int failures = 0;
            for (;;) {
                ++calls;
                Object object = session.next();
                if (!object) {
                    if (++failures >= kCallsPerFailure)
                        break;
                    continue;
                }
                failures = 0;
                ++objects;
                if (typeOf(object) == GO_END)
                    break;
            }
            EXPECT_LE(double(session.stream().counts().bytesRead), kReadBytesPerInputByte * size);
        }
        EXPECT_LE(double(counted.peakBytes()), kPeakBytesPerInputByte * size + kFixedBytes);
        EXPECT_LE(double(counted.allocationCount()), kAllocationsPerInputByte * size + 100);
        EXPECT_LE(double(objects), size / 6 + 10);
        EXPECT_LE(double(calls), size / 6 * kCallsPerFailure + 100);
        EXPECT_EQ(counted.leakReport(), "");
    };
    for (const Case &c : worstCases()) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// What the reader allocates for a picture, less what it allocates for an almost empty one.
struct Growth {
    int64_t objectsMade = 0, memory = 0, pointLists = 0, queues = 0;         // blocks made
    int64_t objects = 0, polylines = 0, texts = 0, fonts = 0, textClips = 0; // handed out
};

Growth pictureGrowth(int rounds)
{
    // Each round: a brush and a font stored and selected, a polyline, a TEXTOUT and an
    // extended text of three runs clipped to a rectangle; both objects are deleted again.
    const auto picture = [](int n) {
        Metafile m;
        m.pen(0, 1, 0, 0, 0).select(0); // the object table's first blocks, in every picture
        for (int i = 0; i < n; ++i) {
            m.brush(0, uint8_t(i), 0, 0).select(1).font(20, 10).select(2);
            Params line;
            line.s16(5);
            for (int p = 0; p < 5; ++p)
                line.s16(p * 10 + i).s16(p);
            m.record(fn::POLYLINE, line);
            m.record(fn::TEXTOUT, Params().s16(3).u8('a').u8('b').u8('c').u8(0).s16(5).s16(i));
            Params ext;
            ext.s16(0).s16(i).s16(6).u16(4).s16(0).s16(0).s16(100).s16(100);
            for (char c : std::string("ab cd "))
                ext.u8(uint8_t(c));
            for (int advance : {10, 10, 30, 10, 10, 30})
                ext.s16(advance);
            m.record(fn::EXTTEXTOUT, ext).deleteObject(1).deleteObject(2);
        }
        return m;
    };
    Growth growth;
    for (int n : {rounds, 0}) {
        const int64_t sign = n == rounds ? 1 : -1;
        wmfhost::Services counted;
        const std::vector<Object> objects = pullPicture(counted, picture(n));
        const wmfhost::BlockCounts made = counted.blocksMade();
        growth.objectsMade += sign * int64_t(made.objects);
        growth.memory += sign * int64_t(made.memory);
        growth.pointLists += sign * int64_t(made.pointLists);
        growth.queues += sign * int64_t(made.queues);
        growth.objects += sign * int64_t(objects.size());
        growth.polylines += sign * int64_t(objectsOf<GoPolyline>(objects, GO_POLYLINE).size());
        growth.texts += sign * int64_t(objectsOf<GoText>(objects, GO_TEXT).size());
        growth.fonts += sign * int64_t(objectsOf<GoFont>(objects, GO_FONT).size());
        growth.textClips += sign * int64_t(objectsOf<GoTextClip>(objects, GO_TEXT_CLIP).size());
    }
    return growth;
}

// Every block the reader asks for as the records go by is an object it hands out or a block
// that one of them holds: a point list for each polyline, the bytes of each run, the face of
// each GO_FONT and the corners of each GO_TEXT_CLIP; a stored brush or font stays in its table
// entry. A host queue is made only where more than one object waits at once: for the runs of an
// extended text, not for a shape or text behind its GO_PEN, GO_FILL or GO_FONT. Nothing else
// grows with the records.
TEST(AllocationTest, OnlyObjectsAndTheBlocksTheyHoldGrowWithTheRecords)
{
    const int rounds = 10;
    const Growth g = pictureGrowth(rounds);
    EXPECT_EQ(g.polylines, rounds);
    EXPECT_EQ(g.texts, 4 * rounds);
    EXPECT_EQ(g.textClips, rounds);
    EXPECT_GE(g.fonts, rounds);
    EXPECT_EQ(g.objectsMade, g.objects);
    EXPECT_EQ(g.pointLists, g.polylines);
    EXPECT_EQ(g.memory, g.texts + g.fonts + g.textClips);
    EXPECT_EQ(g.queues, rounds);
}

} // namespace
} // namespace wmftest
