// The allocator of a tracked host: blocks from malloc, each recorded by address with its kind,
// size and the attempt that made it; the blocks freed since, so that a double free is told from
// a stray pointer; the counts, and the misuse of the table it was told of or found. With a
// budget, every live block's bytes count against it.
#pragma once

#include "host/memory_budget.h"
#include "host/object_model.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace wmfhost {

struct Block {
    BlockKind kind;
    size_t size;
    uint64_t sequence; // the allocation attempt that made it
};

class Tracker {
public:
    Tracker() = default;
    // Frees whatever is still live.
    ~Tracker();
    Tracker(const Tracker &) = delete;
    Tracker &operator=(const Tracker &) = delete;

    // A recorded block of size bytes, zero-filled unless it is plain memory from memAlloc, which
    // gets a fixed non-zero fill so that a reader relying on zeroes shows the same way each run.
    void *allocate(BlockKind kind, size_t size, bool zeroed, uint64_t sequence);
    // Frees a block that owns() accepted.
    void release(void *block);
    // Resizes a block that owns() accepted, keeping its kind; null with the block untouched on
    // failure.
    void *resize(void *block, size_t size, uint64_t sequence);

    // Whether block is live and of the kind the slot takes; records what is wrong otherwise.
    bool owns(const void *block, BlockKind kind, const char *slot);
    // Whether entry is one of the entries of a live scan list; records it otherwise.
    bool holdsScanEntry(const ScanEntry *entry);
    // Records an error, formatted as by vprintf.
    [[gnu::format(printf, 2, 0)]] void addError(const char *format, va_list args);

    // Blocks made from now on count against the budget, which outlives the tracker.
    void chargeTo(MemoryBudget *budget) { budget_ = budget; }
    // Blocks not made because the budget could not hold them.
    uint64_t refusals() const { return refusals_; }

    size_t liveBlocks() const { return live_.size(); }
    size_t liveBytes() const { return liveBytes_; }
    size_t peakBytes() const { return peakBytes_; }
    BlockCounts made() const { return made_; }
    size_t errors() const { return errors_.size(); }
    // One line per live block, in allocation order, then one per error, in the order they
    // happened.
    std::string report() const;

private:
    bool record(void *block, BlockKind kind, size_t size, uint64_t sequence);
    bool take(size_t bytes);
    void give(size_t bytes);
    [[gnu::format(printf, 2, 3)]] void error(const char *format, ...);

    std::map<uintptr_t, Block> live_; // ordered, so that an inner address finds its block
    std::unordered_map<uintptr_t, Block> freed_; // tells a double free from a stray pointer
    size_t liveBytes_ = 0;
    size_t peakBytes_ = 0;
    BlockCounts made_;
    std::vector<std::string> errors_;
    MemoryBudget *budget_ = nullptr;
    uint64_t refusals_ = 0;
};

} // namespace wmfhost
