// The reference host's services: the table wired to the tracked slots or, for an untracked
// host, to the pooled fast paths; the counts and the plan of injected failures; the memory
// slots.
#include "host/slots.h"

#include "host/object_queue.h"

#include <cstdarg>
#include <type_traits>

namespace wmfhost {

static_assert(std::is_standard_layout_v<Services>, "slots recover Services from the table");

// ---- Bookkeeping ----------------------------------------------------------------------------

void Slots::error(Services &s, const char *format, ...)
{
    if (!s.tracker_)
        return;
    va_list args;
    va_start(args, format);
    s.tracker_->addError(format, args);
    va_end(args);
}

bool Slots::plannedAttempt(Services &s, uint64_t n)
{
    if ((s.failAt_ != 0 && n == s.failAt_) || (s.failFrom_ != 0 && n >= s.failFrom_)) {
        ++s.injected_;
        return false;
    }
    return true;
}

void *Slots::obtainArray(Services &s, BlockKind kind, int32_t n, size_t each)
{
    constexpr size_t header = sizeof(uint32_t);
    if (n < 0 || size_t(n) > (SIZE_MAX - header) / each)
        return nullptr;
    void *block = obtain(s, kind, header + size_t(n) * each);
    if (block)
        *static_cast<uint32_t *>(block) = uint32_t(n);
    return block;
}

// ---- Memory ---------------------------------------------------------------------------------

void *Slots::memAlloc(HostServices *table, uint32_t size)
{
    Services &s = of(table);
    return attempt(s) ? obtain(s, BlockKind::Memory, size, false) : nullptr;
}

// The slots that the untracked host falls back on are kept out of line, so that its fast
// paths need no stack frame.
[[gnu::noinline]] void *Slots::memCalloc(HostServices *table, uint32_t count, uint32_t size)
{
    Services &s = of(table);
    if (!attempt(s))
        return nullptr;
    const uint64_t total = uint64_t(count) * size;
    return total <= SIZE_MAX ? obtain(s, BlockKind::Memory, size_t(total)) : nullptr;
}

void *Slots::memRealloc(HostServices *table, void *block, uint32_t size)
{
    Services &s = of(table);
    if (!block)
        return memAlloc(table, size);
    if (!owns(s, block, BlockKind::Memory, "memRealloc") || !attempt(s))
        return nullptr;
    return resize(s, block, size);
}

void Slots::memFree(HostServices *table, void *block)
{
    release(of(table), block, BlockKind::Memory, "memFree");
}

// ---- Untracked: the memory slots called for every object -------------------------------------
// With nothing recorded there is nothing to check a block against, so these go straight to the
// pool; for a reader that keeps the rules they answer exactly as the slots above. They call
// nothing on their fast paths, so that they need no stack frame; whatever else may happen is
// left to a function of its own.

void *Slots::pooledMemAlloc(HostServices *table, uint32_t size)
{
    Services &s = of(table);
    if (attemptSucceeds(s)) {
        if (void *reused = s.pool_->reuse(size)) {
            ++s.attempts_;
            return reused;
        }
    }
    return pooledMemAllocSlowly(s, size);
}

[[gnu::noinline]] void *Slots::pooledMemAllocSlowly(Services &s, uint32_t size)
{
    return attempt(s) ? s.pool_->allocate(size, false) : nullptr;
}

void *Slots::pooledMemCalloc(HostServices *table, uint32_t count, uint32_t size)
{
    Services &s = of(table);
    const uint64_t total = uint64_t(count) * size;
    if (attemptSucceeds(s) && total <= Pool::kClasses * Pool::kGranule) {
        if (void *reused = s.pool_->reuse(size_t(total))) {
            ++s.attempts_;
            std::memset(reused, 0, size_t(total));
            return reused;
        }
    }
    return memCalloc(table, count, size);
}

void Slots::pooledMemFree(HostServices *table, void *block)
{
    if (block)
        of(table).pool_->release(block);
}

// ---- The services ---------------------------------------------------------------------------

Services::Services(bool tracking)
    : table_{}, tracker_(tracking ? new Tracker : nullptr), pool_(tracking ? nullptr : new Pool)
{
    table_.memAlloc = Slots::memAlloc;
    table_.memCalloc = Slots::memCalloc;
    table_.memRealloc = Slots::memRealloc;
    table_.memFree = Slots::memFree;
    table_.newObject = Slots::newObject;
    table_.freeObject = Slots::freeObject;
    table_.queueInsert = Slots::queueInsert;
    table_.queueRemove = Slots::queueRemove;
    table_.queueFree = Slots::queueFree;
    table_.newColorTable = Slots::newColorTable;
    table_.newPointList = Slots::newPointList;
    table_.freePointList = Slots::freePointList;
    table_.newScanList = Slots::newScanList;
    table_.addScanSpan = Slots::addScanSpan;
    table_.freeScanList = Slots::freeScanList;
    table_.copyImage = Slots::copyImage;
    table_.transformReset = Slots::transformReset;
    table_.transformPoint = Slots::transformPoint;
    if (!tracking) {
        table_.memAlloc = Slots::pooledMemAlloc;
        table_.memCalloc = Slots::pooledMemCalloc;
        table_.memFree = Slots::pooledMemFree;
        table_.newObject = Slots::pooledNewObject;
        table_.freeObject = Slots::pooledFreeObject;
        table_.queueInsert = Slots::pooledQueueInsert;
        table_.queueRemove = Slots::pooledQueueRemove;
        table_.newPointList = Slots::pooledNewPointList;
        table_.freePointList = Slots::pooledFreePointList;
    }
}

Services::~Services()
{
    if (spareQueue_)
        spareQueue_->~ObjectQueue();
    delete pool_;
    delete tracker_;
}

size_t Services::liveBlocks() const
{
    return tracker_ ? tracker_->liveBlocks() : 0;
}
size_t Services::liveBytes() const
{
    return tracker_ ? tracker_->liveBytes() : 0;
}
size_t Services::peakBytes() const
{
    return tracker_ ? tracker_->peakBytes() : 0;
}
BlockCounts Services::blocksMade() const
{
    return tracker_ ? tracker_->made() : BlockCounts{};
}
size_t Services::errors() const
{
    return tracker_ ? tracker_->errors() : 0;
}
std::string Services::leakReport() const
{
    return tracker_ ? tracker_->report() : std::string();
}

void Services::chargeTo(MemoryBudget *budget)
{
    if (tracker_)
        tracker_->chargeTo(budget);
    else
        pool_->chargeTo(budget);
}

uint64_t Services::budgetRefusals() const
{
    return tracker_ ? tracker_->refusals() : pool_->refusals();
}

void Services::failAllocation(uint64_t n)
{
    failAt_ = n != 0 ? attempts_ + n : 0;
    failFrom_ = 0;
    firstFailure_ = n != 0 ? failAt_ : UINT64_MAX;
}

void Services::failAllAllocationsAfter(uint64_t n)
{
    failAt_ = 0;
    failFrom_ = attempts_ + n + 1;
    firstFailure_ = failFrom_;
}

} // namespace wmfhost
