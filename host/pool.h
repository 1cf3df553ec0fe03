// The allocator of an untracked host. Small blocks come from free lists by size class, carved
// from chunks that live as long as the host; big ones from malloc. A header in front of every
// block says which, and how big a big one is. With a budget, what it takes from malloc (each
// chunk, each big block with its header) is taken from the budget first, and a block the budget
// cannot hold is not made. The calls made for every object are here, inline; the rest in
// pool.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/memory_budget.h"

namespace wmfhost {

class Pool {
public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = 32; // blocks of up to 512 bytes

    Pool() = default;
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    // A freed block of the size's class, or null when there is none to hand.
    void *reuse(size_t size)
    {
        const size_t sizeClass = classOf(size);
        if (sizeClass >= kClasses)
            return nullptr;
        void *reused = freeList_[sizeClass];
        if (reused)
            freeList_[sizeClass] = *static_cast<void **>(reused);
        return reused;
    }

    void *allocate(size_t size, bool zeroed)
    {
        const size_t sizeClass = classOf(size);
        if (sizeClass < kClasses) {
            if (void *reused = freeList_[sizeClass]) {
                freeList_[sizeClass] = *static_cast<void **>(reused);
                if (zeroed)
                    std::memset(reused, 0, size);
                return reused;
            }
        }
        return allocateSlowly(size, zeroed);
    }

    void release(void *block)
    {
        Header &h = headerOf(block);
        if (h.sizeClass == kBig) {
            if (budget_)
                budget_->give(kHeader + h.size);
            std::free(&h);
            return;
        }
        recycle(block);
    }

    static bool isSmall(void *block) { return headerOf(block).sizeClass != kBig; }

    // Puts a small block back on its free list.
    void recycle(void *block)
    {
        const uint32_t sizeClass = headerOf(block).sizeClass;
        *static_cast<void **>(block) = freeList_[sizeClass];
        freeList_[sizeClass] = block;
    }

    void *resize(void *block, size_t size);

    // What is taken from malloc from now on counts against the budget, which outlives the pool.
    void chargeTo(MemoryBudget *budget) { budget_ = budget; }
    // Blocks not made because the budget could not hold them.
    uint64_t refusals() const { return refusals_; }

private:
    static constexpr size_t kHeader = 16; // keeps the blocks 16-byte aligned
    static constexpr size_t kChunk = size_t(64) << 10;
    static constexpr uint32_t kBig = kClasses;

    struct Header {
        uint32_t sizeClass;
        uint32_t unused;
        uint64_t size;
    };
    static_assert(sizeof(Header) == kHeader);

    static Header &headerOf(void *block)
    {
        return *reinterpret_cast<Header *>(static_cast<uint8_t *>(block) - kHeader);
    }
    static constexpr size_t classOf(size_t size) { return size ? (size - 1) / kGranule : 0; }

    void *allocateSlowly(size_t size, bool zeroed);
    bool take(size_t bytes);

    MemoryBudget *budget_ = nullptr;
    uint64_t refusals_ = 0;
    void *freeList_[kClasses] = {};
    std::vector<void *> chunks_;
    uint8_t *carve_ = nullptr;
    size_t carveLeft_ = 0;
};

} // namespace wmfhost
