// Tests of the reference host itself: the services the reader's tests rely on to catch leaks,
// double frees and unhandled allocation failures, and the streams that feed it.
#include "host/memory_budget.h"
#include "host/object_json.h"
#include "host/services.h"
#include "host/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using wmfhost::Services;

// Every test ends with nothing live and no misuse recorded, unless it provokes misuse itself.
class HostTest : public ::testing::Test {
protected:
    // Runs after each test body while services still exists. An empty report means both that no
    // block is live and that no misuse was recorded.
    void TearDown() override
    {
        if (expectClean) {
            EXPECT_EQ(services.leakReport(), "");
        }
    }

    // The type decides how large a block newObject hands out, so it must be the one that belongs
    // to Layout. The result is not checked for null.
    template <class Layout> Layout *make(int32_t type)
    {
        return reinterpret_cast<Layout *>(h->newObject(h, type));
    }

    // Must stay ahead of h, whose initialiser calls services.table(); members are initialised in
    // the order of their declaration.
    Services services;
    HostServices *h = services.table();
    // A test that provokes misuse sets this to false and then has to check for live blocks itself.
    bool expectClean = true;
};

// An image as the reader would hand it to copyImage: rows come from here, one call at a time.
struct TestRows {
    // All the rows exist even when fewer are deliverable, so the count of rows left that a reader
    // returns is that of the full image.
    std::vector<std::vector<uint8_t>> rows;
    size_t deliverable; // rows delivered before the reader gives up with -1
    size_t delivered = 0;
    // Counts the calls that give up as well as those that deliver.
    int calls = 0;
};

// Returns how many rows are left after this one, or -1 once the deliverable rows are used up. With
// three deliverable rows the calls return 2, 1, 0 and then -1.
int32_t readTestRow(ImageFields *image, uint8_t *row)
{
    auto *source = static_cast<TestRows *>(image->reader);
    ++source->calls;
    if (source->delivered >= source->deliverable) {
        std::memset(row, 0xEE, image->rowBytes); // what a reader may leave in a row it gave up on
        return -1;
    }
    const std::vector<uint8_t> &next = source->rows[source->delivered++];
    // Copies as many bytes as the stored row has, so a row must not be longer than the image's
    // rowBytes.
    std::memcpy(row, next.data(), next.size());
    return int32_t(source->rows.size() - source->delivered);
}

// A 4x3 palette image whose reader is the caller's TestRows.
GoImage *makeTestImage(HostServices *h, TestRows &rows)
{
    // The image keeps the address of rows, so the caller's TestRows must outlive every read from
    // it.
    auto *image = reinterpret_cast<GoImage *>(h->newObject(h, GO_IMAGE));
    ImageFields &f = image->image;
    // The values are given by position and have to follow the declaration order of ImageFields.
    // Most are not zero, so a copy that skipped one of those would differ.
    f = ImageFields{1,       2, 5,           6,     1,        6, 4, 3, 8, 4, 1, WMF_COLOR_PALETTE,
                    nullptr, 0, readTestRow, &rows, {7, 8, 9}};
    // The table belongs to the image from here on and goes when the image is freed.
    f.colorTable = h->newColorTable(h, 2);
    f.colorTable->entry[0] = ColorEntry{1, 2, 3};
    f.colorTable->entry[1] = ColorEntry{250, 251, 252};
    return image;
}

// With deliverable 1 the first call returns a row and the second returns -1, although two more
// rows exist.
TestRows threeRows(size_t deliverable)
{
    return TestRows{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, deliverable};
}

TEST_F(HostTest, QueueKeepsInsertOrderAndDropsTheHandleWhenEmpty)
{
    // The types only serve to tell the objects apart; the queue is checked by address.
    GraphicObject *a = h->newObject(h, GO_RECT), *b = h->newObject(h, GO_PEN),
                  *c = h->newObject(h, GO_END);
    ObjectQueue *queue = nullptr;
    EXPECT_EQ(h->queueRemove(h, &queue, 0), nullptr);
    // Index -1 appends and 0 inserts at the front, so the queue grows from a to a, b and then to
    // c, a, b. The first insert creates the queue behind the null handle.
    ASSERT_NE(h->queueInsert(h, &queue, a, -1), 0);
    ASSERT_NE(queue, nullptr);
    ASSERT_NE(h->queueInsert(h, &queue, b, -1), 0);
    ASSERT_NE(h->queueInsert(h, &queue, c, 0), 0);

    // The handle stays set while an object is left and turns null with the removal of the last
    // one.
    for (GraphicObject *expected : {c, a, b}) {
        EXPECT_NE(queue, nullptr);
        EXPECT_EQ(h->queueRemove(h, &queue, 0), expected);
    }
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(h->queueRemove(h, &queue, 0), nullptr);
    // Removing an object hands it back to the caller, so each one has to be freed here.
    for (GraphicObject *object : {a, b, c})
        h->freeObject(h, object);
}

TEST_F(HostTest, QueueFreeDestroysTheQueuedObjectsWithTheirBlocks)
{
    auto *line = make<GoPolyline>(GO_POLYLINE);
    line->points = h->newPointList(h, 2);
    auto *clip = make<GoClip>(GO_CLIP);
    // The clip mode is still the zero that newObject left, so the rectangle must be released
    // because the pointer is set, whatever the mode says.
    clip->clipShape = make<GoRect>(GO_RECT);
    ObjectQueue *queue = nullptr;
    ASSERT_NE(h->queueInsert(h, &queue, &line->object, -1), 0);
    ASSERT_NE(h->queueInsert(h, &queue, &clip->object, -1), 0);

    // Nothing is freed by hand after this. The objects, the point list and the clip's rectangle
    // must all go with the queue, or TearDown reports them.
    h->queueFree(h, &queue);
    EXPECT_EQ(queue, nullptr);
    // On a handle that is already null the call does nothing and records no misuse.
    h->queueFree(h, &queue);
}

TEST_F(HostTest, FreeObjectReleasesEveryBlockTheObjectRefersTo)
{
    static int readersOwnState; // a GO_IMAGE's reader is the reader's: freeing it would be an error
    struct Case {
        const char *name;
        // A plain function pointer, so the builders cannot capture anything and get the host
        // passed in.
        GraphicObject *(*build)(HostServices *h);
    };
    const Case cases[] = {
        {"clip with its rect",
         [](HostServices *h) {
             auto *clip = reinterpret_cast<GoClip *>(h->newObject(h, GO_CLIP));
             clip->clipMode = WMF_CLIP_RECT;
             clip->clipShape = reinterpret_cast<GoRect *>(h->newObject(h, GO_RECT));
             return &clip->object;
         }},
        {"polyline with points",
         [](HostServices *h) {
             auto *line = reinterpret_cast<GoPolyline *>(h->newObject(h, GO_POLYLINE));
             line->points = h->newPointList(h, 3);
             return &line->object;
         }},
        {"polygon with points",
         [](HostServices *h) {
             auto *polygon = reinterpret_cast<GoPolygon *>(h->newObject(h, GO_POLYGON));
             // A list of no points is still a block of its own that has to be released.
             polygon->points = h->newPointList(h, 0);
             return &polygon->object;
         }},
        {"region with scans and spans",
         [](HostServices *h) {
             auto *region = reinterpret_cast<GoRegion *>(h->newObject(h, GO_REGION));
             region->scans = h->newScanList(h, 2);
             // Only the second entry gets spans, so freeing has to cope with an entry that has
             // some and with one that never had any.
             for (int32_t i = 0; i < 9; ++i)
                 h->addScanSpan(h, &region->scans->entry[1], i, i + 1);
             return &region->object;
         }},
        {"text with its run",
         [](HostServices *h) {
             auto *text = reinterpret_cast<GoText *>(h->newObject(h, GO_TEXT));
             text->text = static_cast<char *>(h->memAlloc(h, 6));
             return &text->object;
         }},
        {"text clip with its points",
         [](HostServices *h) {
             auto *clip = reinterpret_cast<GoTextClip *>(h->newObject(h, GO_TEXT_CLIP));
             clip->clipPoints = static_cast<DevicePoint *>(h->memCalloc(h, 2, sizeof(DevicePoint)));
             return &clip->object;
         }},
        {"font with its descriptor",
         [](HostServices *h) {
             auto *font = reinterpret_cast<GoFont *>(h->newObject(h, GO_FONT));
             font->fontDesc = static_cast<FontDesc *>(h->memCalloc(h, 1, sizeof(FontDesc)));
             return &font->object;
         }},
        {"image with colour table, reader kept",
         [](HostServices *h) {
             auto *image = reinterpret_cast<GoImage *>(h->newObject(h, GO_IMAGE));
             image->image.colorTable = h->newColorTable(h, 16);
             image->image.reader = &readersOwnState;
             return &image->object;
         }},
        {"objects without blocks",
         [](HostServices *h) {
             return h->newObject(h, GO_CLIP); // mode 0: no clip shape
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GraphicObject *object = c.build(h);
        // Shows that the builder really allocated something; otherwise the empty report below
        // would prove nothing.
        EXPECT_GT(services.liveBlocks(), 0u);
        h->freeObject(h, object);
        EXPECT_EQ(services.leakReport(), "");
    }
}

TEST_F(HostTest, ScanSpansKeepTheirOrderAcrossGrowthAndStayInsideTheList)
{
    ScanList *scans = h->newScanList(h, 2);
    ASSERT_EQ(wmfhost::scanCount(scans), 2);
    std::vector<std::pair<int32_t, int32_t>> given;
    // The spans overlap and their starts run downwards (0 to 0, -1 to 3, -2 to 6), so a list that
    // sorted or merged them would not match.
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_NE(h->addScanSpan(h, &scans->entry[0], -i, 3 * i), 0);
        given.emplace_back(-i, 3 * i);
    }
    EXPECT_EQ(wmfhost::scanSpans(&scans->entry[0]), given);
    EXPECT_TRUE(wmfhost::scanSpans(&scans->entry[1]).empty());

    // The next call is misuse on purpose, which TearDown would reject, so the live blocks are
    // checked at the end of this test instead.
    expectClean = false;
    // The entry's address lies just behind the list. The call must return 0 and count an error
    // without writing there.
    EXPECT_EQ(h->addScanSpan(h, &scans->entry[2], 0, 1), 0); // one past the last entry
    EXPECT_EQ(services.errors(), 1u);
    // The refused call has left the list intact, so it can be freed as usual.
    h->freeScanList(h, scans);
    EXPECT_EQ(services.liveBlocks(), 0u);
}

TEST_F(HostTest, TrackerReportsLeaksAndMisuseWithoutCarryingItOut)
{
    expectClean = false;
    void *block = h->memAlloc(h, 24); // allocation #1
    h->memFree(h, block);
    h->memFree(h, block); // the C library would abort on this if it were passed on
    PointList *points = h->newPointList(h, 2);             // #2
    void *plain = h->memAlloc(h, 8);                       // #3
    // A block may only go back through the slot that matches its kind. Both calls here are
    // refused, so the two blocks stay live.
    h->memFree(h, points);                                 // wrong slot
    h->freeObject(h, static_cast<GraphicObject *>(plain)); // wrong slot
    int local;
    h->memFree(h, &local);
    EXPECT_EQ(h->newObject(h, 99), nullptr);

    // One each for the second free, the two wrong slots, the address of a local variable and the
    // unknown type.
    EXPECT_EQ(services.errors(), 5u);
    EXPECT_EQ(services.liveBlocks(), 2u);
    // The point list is a 4-byte count and two points of 8 bytes, 20 in all, and the plain block
    // adds 8.
    EXPECT_EQ(services.liveBytes(), 4u + 2 * 8 + 8);
    const std::string report = services.leakReport();
    // Each line is searched for on its own, so the order within the report does not matter. The
    // line about the local variable is matched only by its end, as the full line is not known
    // beforehand.
    for (const char *line :
         {"leaked point list (20 bytes, allocation #2)\n",
          "leaked memory block (8 bytes, allocation #3)\n",
          "memFree: memory block (24 bytes, allocation #1) already freed\n",
          "memFree: expects memory block, got point list (20 bytes, allocation #2)\n",
          "freeObject: expects object, got memory block (8 bytes, allocation #3)\n",
          "was never handed out\n", "newObject: unknown object type 99\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;

    // The refused frees left the blocks intact for the right slots.
    h->freePointList(h, points);
    h->memFree(h, plain);
    // The live counts are checked rather than the report, because this test has recorded misuse on
    // purpose.
    EXPECT_EQ(services.liveBlocks(), 0u);
    EXPECT_EQ(services.liveBytes(), 0u);
}

TEST_F(HostTest, NewObjectGivesAZeroedBlockOfTheLayoutWithItsTypeInTheHeader)
{
// Turns each row of WMF_OBJECT_TYPES into a pair of type and layout size, so a type added to that
// list is tested without a change here.
#define LAYOUT_ROW(type, value, layout) {type, sizeof(layout)},
    const std::pair<int32_t, size_t> layouts[] = {WMF_OBJECT_TYPES(LAYOUT_ROW)};
#undef LAYOUT_ROW
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](int32_t type, size_t size) {
        GraphicObject *object = h->newObject(h, type);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(wmfhost::objectType(object), type);
        // Holds only if nothing else is live, which is why each object is freed before the next
        // type is tried.
        EXPECT_EQ(services.liveBytes(), size);
        // The header is skipped because it holds the type. A layout that is nothing but the header
        // leaves two empty vectors, which are equal.
        const auto *fields = reinterpret_cast<const uint8_t *>(object) + sizeof(GraphicObject);
        EXPECT_EQ(std::vector<uint8_t>(fields, fields + size - sizeof(GraphicObject)),
                  std::vector<uint8_t>(size - sizeof(GraphicObject), 0));
        h->freeObject(h, object);
    };
    for (const auto &[type, size] : layouts) {
        SCOPED_TRACE(type);
        check(type, size);
    }
}

// Arms a failure at each attempt of a run of mixed allocations in turn: exactly that one fails,
// the others go through, and everything still comes back without a leak.
TEST(HostFaultInjection, TheNthAttemptOfAnyKindFails)
{
    // Everything one run changes, with a host of its own, so that a failure armed in one run
    // cannot reach the next. The services come first because h is initialised from them.
    struct Run {
        Services services;
        HostServices *h = services.table();
        // All three rows can be delivered, so a copyImage that fails does so for want of memory
        // and not because of its reader.
        TestRows rows = threeRows(3);
        char *block = nullptr;
        ScanList *scans = nullptr;
        GoImage *image = nullptr;
        GraphicObject *queued = nullptr;
        ObjectQueue *queue = nullptr;
        std::vector<void *> memory;
        std::vector<GraphicObject *> objects;
        PointList *points = nullptr;
        ScanList *moreScans = nullptr;
    };
    // A step returns whether its call succeeded and must make exactly one allocation attempt,
    // since the loop below takes the step's number for the attempt's number.
    struct Step {
        const char *name;
        bool (*run)(Run &r);
    };
    static const Step steps[] = {
        {"memAlloc",
         [](Run &r) { return r.memory.emplace_back(r.h->memAlloc(r.h, 16)) != nullptr; }},
        {"memCalloc",
         [](Run &r) { return r.memory.emplace_back(r.h->memCalloc(r.h, 2, 4)) != nullptr; }},
        {"memRealloc",
         [](Run &r) {
             // A failed call leaves the old block with the caller, so the pointer is replaced only
             // on success. Overwriting it with null would leak the block.
             void *grown = r.h->memRealloc(r.h, r.block, 64);
             if (grown)
                 r.block = static_cast<char *>(grown);
             return grown != nullptr;
         }},
        {"newObject",
         [](Run &r) { return r.objects.emplace_back(r.h->newObject(r.h, GO_PEN)) != nullptr; }},
        {"newPointList", [](Run &r) { return (r.points = r.h->newPointList(r.h, 3)) != nullptr; }},
        {"newColorTable",
         [](Run &r) {
             // The table goes into the image that copyImage copies later. When this step fails the
             // pointer is null, and copyImage must still succeed without a colour table.
             return (r.image->image.colorTable = r.h->newColorTable(r.h, 2)) != nullptr;
         }},
        {"newScanList", [](Run &r) { return (r.moreScans = r.h->newScanList(r.h, 1)) != nullptr; }},
        {"addScanSpan",
         [](Run &r) { return r.h->addScanSpan(r.h, &r.scans->entry[0], 1, 2) != 0; }},
        {"queueInsert", [](Run &r) { return r.h->queueInsert(r.h, &r.queue, r.queued, -1) != 0; }},
        {"copyImage",
         [](Run &r) {
             return r.objects.emplace_back(r.h->copyImage(r.h, &r.image->object)) != nullptr;
         }},
    };
    constexpr uint64_t stepCount = std::size(steps);

    // Attempts are counted from 1, so step i makes attempt i + 1.
    for (uint64_t failing = 1; failing <= stepCount; ++failing) {
        SCOPED_TRACE(steps[failing - 1].name);
        Run r;
        // What the steps work on is allocated before the failure is armed, so these calls do not
        // use up any of its count.
        r.block = static_cast<char *>(r.h->memAlloc(r.h, 4));
        // Four bytes, so that the terminating zero is copied too and the block can be compared as
        // a string later.
        std::memcpy(r.block, "abc", 4);
        r.scans = r.h->newScanList(r.h, 1);
        r.image = reinterpret_cast<GoImage *>(r.h->newObject(r.h, GO_IMAGE));
        r.image->image = ImageFields{0, 0, 0, 0,       0, 0,           4,       3, 8,
                                     4, 1, 1, nullptr, 0, readTestRow, &r.rows, {}};
        r.queued = r.h->newObject(r.h, GO_END);
        const uint64_t before = r.services.allocationCount();

        r.services.failAllocation(failing);
        // All steps run in every round, also those after the failure. With failing at 3 only
        // memRealloc returns false, and the steps before and after it succeed.
        for (uint64_t i = 0; i < stepCount; ++i)
            EXPECT_EQ(steps[i].run(r), i + 1 != failing) << steps[i].name;
        // The attempt that failed is counted too, so the difference is the number of steps in
        // every round.
        EXPECT_EQ(r.services.allocationCount() - before, stepCount);
        EXPECT_EQ(r.services.injectedFailures(), 1u);
        EXPECT_STREQ(r.block, "abc"); // a failed memRealloc keeps the block and its bytes

        // The vectors also hold the null of a failed step. Freeing null must do nothing, as the
        // report at the end would show it as misuse otherwise.
        for (void *block : r.memory)
            r.h->memFree(r.h, block);
        for (GraphicObject *object : r.objects)
            r.h->freeObject(r.h, object);
        // A failed insert leaves the handle null and the object with the caller. After a
        // successful one queueFree destroys the object, so freeing it here as well would be a
        // double free.
        if (!r.queue)
            r.h->freeObject(r.h, r.queued);
        r.h->queueFree(r.h, &r.queue);
        r.h->memFree(r.h, r.block);
        r.h->freePointList(r.h, r.points);
        r.h->freeScanList(r.h, r.scans);
        r.h->freeScanList(r.h, r.moreScans);
        r.h->freeObject(r.h, &r.image->object);
        EXPECT_EQ(r.services.leakReport(), "");
    }
}

TEST(HostFaultInjection, FailAllAfterLetsNThroughAndZeroDisarms)
{
    Services services;
    HostServices *h = services.table();
    services.failAllAllocationsAfter(2);
    void *first = h->memAlloc(h, 1), *second = h->memAlloc(h, 1);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    // The limit counts attempts of any kind: after two memory blocks, a point list and another
    // memory block both fail.
    EXPECT_EQ(h->newPointList(h, 1), nullptr);
    EXPECT_EQ(h->memAlloc(h, 1), nullptr);
    EXPECT_EQ(services.injectedFailures(), 2u);
    // Zero also ends the lasting failure set by failAllAllocationsAfter, not just a single armed
    // one.
    services.failAllocation(0);
    void *third = h->memAlloc(h, 1);
    EXPECT_NE(third, nullptr);
    for (void *block : {first, second, third})
        h->memFree(h, block);
    EXPECT_EQ(services.leakReport(), "");
}

TEST_F(HostTest, CopyImagePullsEveryRowDuringTheCallIntoASelfContainedCopy)
{
    // A reader that gives up after one row is called twice, once for the row and once for the -1,
    // and must not be asked again.
    struct Case {
        size_t deliverable;
        int expectedCalls;
        std::vector<uint8_t> expectedPixels;
    };
    // In the second case the reader fills the row it gives up on with 0xEE. The expected zeros
    // show that those bytes are thrown away and that the rows never delivered are cleared.
    const Case cases[] = {
        {3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {1, 2, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}}, // the reader gives up after one row
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        TestRows rows = threeRows(c.deliverable);
        GoImage *source = makeTestImage(h, rows);
        auto *copy = reinterpret_cast<GoImage *>(h->copyImage(h, &source->object));
        ASSERT_NE(copy, nullptr);
        // Checked straight after the call: every row has been fetched by then, so the copy needs
        // nothing more from the source's reader.
        EXPECT_EQ(rows.calls, c.expectedCalls);
        EXPECT_EQ(wmfhost::objectType(&copy->object), GO_IMAGE);

        const ImageFields &from = source->image, &to = copy->image;
        // Compares the fields in front of colorTable as raw bytes. The pointers behind them have
        // to differ, so they are checked one by one.
        EXPECT_EQ(std::memcmp(&from, &to, offsetof(ImageFields, colorTable)), 0);
        EXPECT_EQ(std::memcmp(from.unwritten50, to.unwritten50, sizeof to.unwritten50), 0);
        ASSERT_NE(to.colorTable, nullptr);
        // Source and copy each free their table, so a shared one would be freed twice.
        EXPECT_NE(to.colorTable, from.colorTable);
        EXPECT_EQ(wmfhost::colorCount(to.colorTable), 2);
        EXPECT_EQ(std::memcmp(to.colorTable->entry, from.colorTable->entry, 2 * sizeof(ColorEntry)),
                  0);
        EXPECT_NE(to.reader, from.reader);

        // The reader takes the copy over as a pattern would, then lets the copy go.
        auto *pattern = make<GoPattern>(GO_PATTERN);
        // The assignment copies the pointers and not what they refer to, so for a moment the
        // pattern and the copy hold the same table and the same reader storage.
        pattern->image = copy->image;
        // Both pointers must be cleared before the copy is freed, because freeing it would
        // otherwise take away the table and the rows that the pattern now uses.
        copy->image.colorTable = nullptr;
        copy->image.reader = nullptr;
        h->freeObject(h, &copy->object);
        // The source goes before any row of the pattern is read, so the pixels below can only come
        // from the copy's own storage.
        h->freeObject(h, &source->object);
        EXPECT_EQ(wmfhost::readAllRows(pattern->image), c.expectedPixels);
        // Once all rows are delivered nothing is written, so a null row is allowed here.
        EXPECT_EQ(pattern->image.readRow(&pattern->image, nullptr), -1); // all rows delivered
        // The pattern must release the table and the storage it took over; the empty report below
        // depends on it.
        h->freeObject(h, &pattern->object);
        EXPECT_EQ(services.leakReport(), "");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deliverable);
        check(c);
    }
}

TEST_F(HostTest, AFreedImageCopyTakesItsStorageAlong)
{
    TestRows rows = threeRows(3);
    GoImage *source = makeTestImage(h, rows);
    GraphicObject *copy = h->copyImage(h, &source->object);
    ASSERT_NE(copy, nullptr);
    // The copy is freed without being read or handed on, so its rows and its colour table have to
    // go with it. TearDown reports whatever is left.
    h->freeObject(h, copy);
    h->freeObject(h, &source->object);
}

TEST(HostTransform, ResetGivesIdentityAndPointsRoundHalvesAwayFromZeroAndSaturate)
{
    Services services;
    HostServices *h = services.table();
    Transform t;
    // Filled with a pattern that is not zero, so every element that reset fails to write shows up.
    std::memset(&t, 0x55, sizeof t);
    h->transformReset(&t);
    EXPECT_EQ(t.kind, 0);
    // Elements 0 and 4 are the scales of x and y. All others, the offsets in 6 and 7 included,
    // must be 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t.element[i], i == 0 || i == 4 ? 1.0 : 0.0) << i;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The result is the coordinate times its scale plus its offset, rounded: 10 * 3 - 0.75 = 29.25
    // gives 29.
    struct Case {
        int32_t x, y;
        double xScale, yScale, xOffset, yOffset;
        int32_t expectedX, expectedY;
    };
    // 5 * 0.5 = 2.5 becomes 3 and -2.5 becomes -3. The offset 0.49999999999999994 is the largest
    // double below one half, so rounding by adding 0.5 and cutting off would wrongly give 1.
    // INT32_MIN + 0.6 is still in range and rounds to INT32_MIN + 1. Products and infinities
    // beyond the range stop at its ends, and a NaN in the scale or in the offset gives 0.
    const Case cases[] = {
        {7, -7, 1, 1, 0, 0, 7, -7},
        {1, -1, 0.5, 0.5, 0, 0, 1, -1}, // halves away from zero
        {5, -5, 0.5, 0.5, 0, 0, 3, -3},
        {3, 3, 0.5, -0.5, 0, 0, 2, -2},
        {0, 0, 1, 1, 0.49999999999999994, -0.49999999999999994, 0, 0},
        {10, 10, 2, 3, 0.25, -0.75, 20, 29},
        {INT32_MAX, INT32_MIN, 2, 2, 0, 0, INT32_MAX, INT32_MIN},
        {INT32_MAX, INT32_MIN, 1, 1, 0.5, -0.5, INT32_MAX, INT32_MIN},
        {INT32_MAX, INT32_MIN, 1, 1, -1.5, 1.5, INT32_MAX - 1, INT32_MIN + 1},
        {INT32_MIN, INT32_MIN, 1, 1, 0.4, 0.6, INT32_MIN, INT32_MIN + 1}, // the last half unit
        {1, 1, 1e300, -1e300, 0, 0, INT32_MAX, INT32_MIN},
        {1, 1, nan, 1, 0, nan, 0, 0},
        {0, 0, 1, 1, INFINITY, -INFINITY, INT32_MAX, INT32_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << "," << c.y << " scale " << c.xScale << "," << c.yScale);
        // Resets before each case, so the elements that the case does not set are zero and x and y
        // do not mix.
        h->transformReset(&t);
        t.element[0] = c.xScale;
        t.element[4] = c.yScale;
        t.element[6] = c.xOffset;
        t.element[7] = c.yOffset;
        // The point is transformed in place, so each case needs a new one.
        int32_t point[2] = {c.x, c.y};
        h->transformPoint(point, &t);
        EXPECT_EQ(point[0], c.expectedX);
        EXPECT_EQ(point[1], c.expectedY);
    }
}

TEST(HostWithoutTracking, ServesTheSameWayButRecordsNothing)
{
    Services services(false);
    HostServices *h = services.table();
    auto *line = reinterpret_cast<GoPolyline *>(h->newObject(h, GO_POLYLINE));
    line->points = h->newPointList(h, 2);
    ObjectQueue *queue = nullptr;
    // Index 0 is valid on an empty queue as well and creates it, as -1 does.
    ASSERT_NE(h->queueInsert(h, &queue, &line->object, 0), 0);
    TestRows rows = threeRows(3);
    GoImage *source = makeTestImage(h, rows);
    GraphicObject *copy = h->copyImage(h, &source->object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rows.calls, 3);
    // Failures can still be armed without tracking, and the next attempt is the one that fails.
    services.failAllocation(1);
    EXPECT_EQ(h->memAlloc(h, 1), nullptr);

    h->queueFree(h, &queue);
    h->freeObject(h, copy);
    h->freeObject(h, &source->object);
    EXPECT_EQ(services.liveBlocks(), 0u);
    EXPECT_EQ(services.leakReport(), "");
    // The line, its points, the queue insert, the image, its colour table, the copy and the failed
    // memAlloc. The copy counts as one attempt although it has a table and rows of its own.
    EXPECT_EQ(services.allocationCount(), 7u);
}

// A host charged to a budget holds no more than it: a block the budget cannot hold fails as an
// allocation does when memory runs out, and what is freed is given back, so that the same block
// fits again. The untracked host takes its small blocks in chunks of 64 KiB, so a budget smaller
// than one chunk holds none of them.
TEST(HostBudget, FailsWhatPassesTheBudgetAndGivesBackWhatIsFreed)
{
    struct Case {
        bool tracking;
        uint64_t limit;
        bool smallFits;
    };
    const Case cases[] = {{true, 4000, true}, {false, 4000, false}, {false, 200u << 10, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tracking " << c.tracking << ", limit " << c.limit);
        wmfhost::MemoryBudget budget(c.limit);
        {
            Services services(c.tracking);
            services.chargeTo(&budget);
            HostServices *h = services.table();
            void *small = h->memAlloc(h, 16);
            EXPECT_EQ(small != nullptr, c.smallFits);
            void *big = h->memAlloc(h, uint32_t(c.limit));
            EXPECT_EQ(big, nullptr);
            EXPECT_LE(budget.taken(), c.limit);
            const uint32_t half = uint32_t((c.limit - budget.taken()) / 2);
            void *fits = h->memAlloc(h, half);
            ASSERT_NE(fits, nullptr);
            EXPECT_EQ(h->memRealloc(h, fits, uint32_t(c.limit)), nullptr);
            h->memFree(h, fits);
            fits = h->memAlloc(h, half);
            EXPECT_NE(fits, nullptr);
            h->memFree(h, fits);
            h->memFree(h, small);
            EXPECT_GE(services.budgetRefusals(), c.smallFits ? 2u : 3u);
            EXPECT_EQ(services.leakReport(), "");
        }
        EXPECT_EQ(budget.taken(), 0u);
        EXPECT_LE(budget.peak(), c.limit);
    }
}

// The line an image or a pattern is written as, rows and all, is the line objectJson makes of
// it, whether every row comes or the reader gives up early, with or without the rows; the rows
// of the written one never sit in memory together.
TEST_F(HostTest, WrittenLinesOfImagesAreTheLinesObjectJsonMakes)
{
    for (const bool pattern : {false, true})
        for (const size_t deliverable : {size_t(3), size_t(1), size_t(0)})
            for (const bool withRows : {true, false}) {
                SCOPED_TRACE(testing::Message() << "pattern " << pattern << ", deliverable "
                                                << deliverable << ", rows " << withRows);
                const wmfhost::JsonOptions options{withRows};
                TestRows made = threeRows(deliverable), written = threeRows(deliverable);
                auto object = [&](TestRows &rows) {
                    GoImage *image = makeTestImage(h, rows);
                    if (!pattern)
                        return &image->object;
                    auto *p = make<GoPattern>(GO_PATTERN);
                    p->patternIndex = 3;
                    p->image = image->image;
                    image->image.colorTable = nullptr;
                    h->freeObject(h, &image->object);
                    return &p->object;
                };
                GraphicObject *first = object(made), *second = object(written);
                const std::string line = wmfhost::objectJson(first, options) + "\n";
                char *text = nullptr;
                size_t size = 0;
                FILE *out = open_memstream(&text, &size);
                ASSERT_NE(out, nullptr);
                EXPECT_TRUE(wmfhost::writeObjectJson(second, options, out));
                fclose(out);
                EXPECT_EQ(std::string(text, size), line);
                free(text);
                EXPECT_EQ(written.calls, made.calls);
                // A pattern's reader is the host's own storage, which these rows are not.
                for (GraphicObject *o : {first, second}) {
                    if (pattern)
                        reinterpret_cast<GoPattern *>(o)->image.reader = nullptr;
                    h->freeObject(h, o);
                }
            }
}

// ---- Streams ---------------------------------------------------------------------------------

const std::vector<uint8_t> kEightBytes = {0, 1, 2, 3, 4, 5, 6, 7};

TEST(HostMemoryStream, SwitchesStripOrBreakTheOperations)
{
    wmfhost::MemoryStream plain(kEightBytes);
    EXPECT_NE(plain.table()->streamOpen, nullptr);
    EXPECT_NE(plain.table()->streamClose, nullptr);

    // A stripped operation is a null pointer in the table, so a user of the stream has to test for
    // it before the call.
    wmfhost::MemoryStream stripped(kEightBytes, {.noOpen = true, .noClose = true});
    EXPECT_EQ(stripped.table()->streamOpen, nullptr);
    EXPECT_EQ(stripped.table()->streamClose, nullptr);

    wmfhost::MemoryStream refusing(kEightBytes, {.failOpen = true});
    InputStream *t = refusing.table();
    EXPECT_EQ(t->streamOpen(t), 0);
    // An open that is refused is counted all the same.
    EXPECT_EQ(refusing.counts().opens, 1);
}

TEST(HostMemoryStream, ReadsDeliverUpToTheChunkAndShortOnlyAtTheEnd)
{
    struct Case {
        // Zero sets no limit. Any other value caps what a single read delivers.
        int32_t maxReadChunk;
        std::vector<int32_t> expectedReads; // reads of 5 bytes until one returns 0
    };
    // Eight bytes in reads of 5 arrive as 5 and 3. With a chunk of 3 they arrive as 3, 3 and 2,
    // and a chunk of 8 changes nothing because the reads are smaller. The 0 marks the end.
    const Case cases[] = {{0, {5, 3, 0}}, {3, {3, 3, 2, 0}}, {8, {5, 3, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.maxReadChunk);
        wmfhost::MemoryStream stream(kEightBytes, {.maxReadChunk = c.maxReadChunk});
        InputStream *t = stream.table();
        std::vector<uint8_t> got;
        std::vector<int32_t> reads;
        uint8_t buffer[5];
        do {
            reads.push_back(t->streamRead(t, buffer, 5));
            // Takes only the bytes this read delivered; the rest of the buffer may be left over
            // from the read before.
            got.insert(got.end(), buffer, buffer + reads.back());
        } while (reads.back() > 0);
        EXPECT_EQ(reads, c.expectedReads);
        EXPECT_EQ(got, kEightBytes);
        EXPECT_EQ(stream.position(), 8);
        EXPECT_EQ(t->streamRead(t, buffer, -1), 0);
    }
}

TEST(HostMemoryStream, SeeksLikeAFileAndFailAfterTheAllowance)
{
    wmfhost::MemoryStream stream(kEightBytes);
    InputStream *t = stream.table();
    uint8_t past;
    // As with a file, a seek past the end succeeds, and the read after it delivers nothing.
    EXPECT_NE(t->streamSeek(t, 9, WMF_SEEK_SET), 0);
    EXPECT_EQ(t->streamRead(t, &past, 1), 0);
    EXPECT_EQ(t->streamSeek(t, -1, WMF_SEEK_SET), 0);
    EXPECT_NE(t->streamSeek(t, 3, WMF_SEEK_SET), 0);
    // A forward seek counts from the current position: 3 + 5 = 8, which is the end of the data.
    EXPECT_NE(t->streamSeek(t, 5, WMF_SEEK_FORWARD), 0);
    EXPECT_EQ(t->streamTell(t), 8);
    // 8 + INT32_MAX does not fit an int32_t. The seek is refused and the position stays at 8.
    EXPECT_EQ(t->streamSeek(t, INT32_MAX, WMF_SEEK_FORWARD), 0);
    EXPECT_EQ(t->streamTell(t), 8);
    // The two refused seeks are counted as well.
    EXPECT_EQ(stream.counts().seeks, 5);
    EXPECT_EQ(stream.counts().tells, 2);

    wmfhost::MemoryStream limited(kEightBytes, {.failSeeksAfter = 1});
    t = limited.table();
    EXPECT_NE(t->streamSeek(t, 2, WMF_SEEK_SET), 0);
    EXPECT_EQ(t->streamSeek(t, 1, WMF_SEEK_FORWARD), 0);
    // The failed seek has not moved the position. Each byte of the data equals its own index, so
    // the next read must give 2.
    EXPECT_EQ(limited.position(), 2);
    uint8_t byte;
    EXPECT_EQ(t->streamRead(t, &byte, 1), 1);
    EXPECT_EQ(byte, 2);
}

TEST(HostFileStream, ReadsTheFileAndNamesTheReasonWhenItCannotOpen)
{
    // The name is the same in every run; opening with "wb" empties a file left over from an
    // earlier one.
    const std::string path = testing::TempDir() + "host_test_stream.bin";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kEightBytes.data(), 1, kEightBytes.size(), file);
    std::fclose(file);

    uint8_t buffer[8] = {};
    {
        wmfhost::FileStream stream(path, {.maxReadChunk = 6});
        ASSERT_TRUE(stream.ok()) << stream.error();
        InputStream *t = stream.table();
        ASSERT_NE(t->streamOpen(t), 0);
        // The chunk of 6 applies to files too, so a read of 8 comes back short although two more
        // bytes follow.
        EXPECT_EQ(t->streamRead(t, buffer, 8), 6);
        EXPECT_NE(t->streamSeek(t, 1, WMF_SEEK_SET), 0);
        EXPECT_NE(t->streamSeek(t, 2, WMF_SEEK_FORWARD), 0);
        EXPECT_EQ(t->streamTell(t), 3);
        // From position 3 five bytes are left, fewer than the chunk, so here it is the end of the
        // file that cuts the read short.
        EXPECT_EQ(t->streamRead(t, buffer, 8), 5);
        EXPECT_EQ(buffer[0], 3);
        EXPECT_EQ(t->streamRead(t, buffer, 8), 0);
    }
    // Closed first: Windows removes no file that is still open.
    ASSERT_EQ(std::remove(path.c_str()), 0);

    // The file was removed just above, so this path certainly does not exist.
    wmfhost::FileStream missing(path);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(path), std::string::npos);
    EXPECT_NE(missing.error().find(std::strerror(ENOENT)), std::string::npos) << missing.error();
    // The table exists even after a failed open. Its calls report failure through their return
    // values, so a caller that never asks ok() still gets 0.
    InputStream *t = missing.table();
    EXPECT_EQ(t->streamOpen(t), 0);
    EXPECT_EQ(t->streamRead(t, buffer, 8), 0);
}

} // namespace
