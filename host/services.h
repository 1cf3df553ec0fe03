// The reference host's HostServices: memory, graphic objects, the object queue, point lists,
// colour tables, scan lists, image copies and transforms, with allocation tracking and fault
// injection so that tests can hold the reader to every ownership rule of the interface.
#pragma once

#include "wmfsrc/host.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wmfhost {

class MemoryBudget;
class Tracker;
class Pool;
struct Slots;

// Blocks handed out by kind: every block made, moved blocks counted once.
struct BlockCounts {
    uint64_t memory = 0;  // memAlloc, memCalloc, and memRealloc of no block
    uint64_t objects = 0; // newObject, and the image made by copyImage
    uint64_t pointLists = 0;
    uint64_t colorTables = 0;
    uint64_t scanLists = 0;
    uint64_t scanSpans = 0;
    uint64_t queues = 0;
    uint64_t imageStorage = 0;
};

// The services table with the host's state behind it. The reader only ever sees table(); each
// slot finds its Services again through from(), which is why the table is the first member and
// the class stays standard-layout (every data member private, none of library type).
class Services {
public:
    // With tracking off nothing is recorded: no live-block or error bookkeeping, misuse is not
    // detected, small blocks come from free lists by size class (every small object a block of
    // one size) and the slots called for every object take a short path, so that a benchmark's
    // host costs little per object. Counting and fault injection stay.
    explicit Services(bool tracking = true);
    // Releases whatever is still live, so that a leak shows in leakReport() and not twice.
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    HostServices *table() { return &table_; }
    static Services &from(HostServices *table) { return *reinterpret_cast<Services *>(table); }

    // Allocation attempts of any kind so far; the n-th attempt has sequence number n.
    uint64_t allocationCount() const { return attempts_; }
    size_t liveBlocks() const;
    size_t liveBytes() const;
    // The most bytes live at once since construction.
    size_t peakBytes() const;
    // The blocks made since construction, with tracking on; all zero with it off.
    BlockCounts blocksMade() const;
    // Double frees, frees of blocks never handed out, blocks passed to the wrong slot, unknown
    // object types and other misuse of the table.
    size_t errors() const;
    // Empty when nothing is live and nothing went wrong; otherwise one line per live block (in
    // allocation order) and per error (in the order they happened).
    std::string leakReport() const;

    // What the host takes from the system for its blocks from now on counts against the budget,
    // which must outlive the host: with tracking every live block's bytes, without it each chunk
    // of small blocks and each big block. A block the budget cannot hold is not made, and the
    // slot fails as it does when memory runs out.
    void chargeTo(MemoryBudget *budget);
    // The blocks the budget could not hold.
    uint64_t budgetRefusals() const;

    // The n-th attempt from now fails (1 = the very next); 0 stops all injected failures. Each
    // call replaces the previous plan.
    void failAllocation(uint64_t n);
    // The next n attempts succeed and every one after them fails.
    void failAllAllocationsAfter(uint64_t n);
    uint64_t injectedFailures() const { return injected_; }

private:
    friend struct Slots;

    HostServices table_;
    Tracker *tracker_;                  // null with tracking off
    Pool *pool_;                        // with tracking off only
    ObjectQueue *spareQueue_ = nullptr; // an emptied queue an untracked host keeps for the next
    uint64_t attempts_ = 0;
    uint64_t failAt_ = 0;                // the attempt that fails once, 0 for none
    uint64_t failFrom_ = 0;              // the first of the attempts that all fail, 0 for none
    uint64_t firstFailure_ = UINT64_MAX; // no attempt before this one can fail
    uint64_t injected_ = 0;
};

// The first word of the host's header in every object that newObject made ("HOBJ").
inline constexpr uint32_t kObjectMagic = 0x4A424F48;

// The type code newObject stored in the object's header; 0 for null or a block without the
// host's header.
inline int32_t objectType(const GraphicObject *object)
{
    if (!object || object->hostHeader[0] != kObjectMagic)
        return 0;
    return int32_t(object->hostHeader[1]);
}

// Entries of a colour table from newColorTable, scans of a scan list from newScanList.
int32_t colorCount(const ColorTable *table);
int32_t scanCount(const ScanList *list);

// The (left, right) intervals given to addScanSpan for this entry, in the order given.
std::vector<std::pair<int32_t, int32_t>> scanSpans(const ScanEntry *entry);

// Pulls the image's rows through its readRow: height rows of rowBytes bytes, in delivery order;
// rows the reader no longer delivers are zero bytes. The reader is consumed.
std::vector<uint8_t> readAllRows(ImageFields &image);

} // namespace wmfhost
