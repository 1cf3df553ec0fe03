// The tracked host's allocator: malloc'd blocks recorded by address, ownership checks with the
// message each misuse gets, and the leak report.
#include "host/tracker.h"

#include "host/object_queue.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wmfhost {

namespace {

// Also fills the bytes that a memory block gains in resize.
constexpr uint8_t kUnsetByte = 0xA5; // memAlloc's bytes until the reader writes them

// Returns a reference so that record can increment the counter in place. A kind without a case
// here would be counted as memory.
uint64_t &countOf(BlockCounts &counts, BlockKind kind)
{
    switch (kind) {
    case BlockKind::Memory:
        return counts.memory;
    case BlockKind::Object:
        return counts.objects;
    case BlockKind::PointList:
        return counts.pointLists;
    case BlockKind::ColorTable:
        return counts.colorTables;
    case BlockKind::ScanList:
        return counts.scanLists;
    case BlockKind::ScanSpans:
        return counts.scanSpans;
    case BlockKind::Queue:
        return counts.queues;
    case BlockKind::ImageStorage:
        return counts.imageStorage;
    }
    return counts.memory;
}

const char *kindName(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Memory:
        return "memory block";
    case BlockKind::Object:
        return "object";
    case BlockKind::PointList:
        return "point list";
    case BlockKind::ColorTable:
        return "colour table";
    case BlockKind::ScanList:
        return "scan list";
    case BlockKind::ScanSpans:
        return "scan spans";
    case BlockKind::Queue:
        return "object queue";
    case BlockKind::ImageStorage:
        return "image storage";
    }
    return "block";
}

// Holds the text by value, so describe needs no heap while an error is being recorded. The text
// lasts until the end of the full expression that calls describe.
struct Description {
    char text[96];
};

Description describe(const Block &block)
{
    Description d;
    std::snprintf(d.text, sizeof d.text, "%s (%zu bytes, allocation #%llu)", kindName(block.kind),
                  block.size, static_cast<unsigned long long>(block.sequence));
    return d;
}

} // namespace

Tracker::~Tracker()
{
    for (const auto &[key, block] : live_) {
        void *storage = reinterpret_cast<void *>(key);
        if (block.kind == BlockKind::Queue)
            static_cast<ObjectQueue *>(storage)->~ObjectQueue();
        std::free(storage);
        give(block.size);
    }
}

bool Tracker::take(size_t bytes)
{
    if (!budget_ || budget_->take(bytes))
        return true;
    ++refusals_;
    return false;
}

void Tracker::give(size_t bytes)
{
    if (budget_)
        budget_->give(bytes);
}

void *Tracker::allocate(BlockKind kind, size_t size, bool zeroed, uint64_t sequence)
{
    if (!take(size))
        return nullptr;
    void *block = zeroed ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
    if (!block || !record(block, kind, size, sequence)) {
        std::free(block);
        give(size);
        return nullptr;
    }
    if (!zeroed)
        std::memset(block, kUnsetByte, size);
    return block;
}

bool Tracker::record(void *block, BlockKind kind, size_t size, uint64_t sequence)
{
    const auto key = reinterpret_cast<uintptr_t>(block);
    try {
        // The one step that can throw comes first, so a failure leaves the counts and totals
        // unchanged.
        live_.emplace(key, Block{kind, size, sequence});
    } catch (const std::bad_alloc &) {
        return false;
    }
    // malloc may reuse an address freed earlier; dropping the old entry keeps an address from
    // standing in both maps.
    freed_.erase(key);
    liveBytes_ += size;
    peakBytes_ = std::max(peakBytes_, liveBytes_);
    ++countOf(made_, kind);
    return true;
}

void Tracker::release(void *block)
{
    const auto key = reinterpret_cast<uintptr_t>(block);
    auto it = live_.find(key);
    liveBytes_ -= it->second.size;
    give(it->second.size);
    try {
        freed_.insert_or_assign(key, it->second);
    } catch (const std::bad_alloc &) {
    }
    live_.erase(it);
    std::free(block);
}

void *Tracker::resize(void *block, size_t size, uint64_t sequence)
{
    // The record is taken out first and put back whatever happens; moving a map node
    // allocates nothing.
    std::map<uintptr_t, Block>::node_type node = live_.extract(reinterpret_cast<uintptr_t>(block));
    const size_t was = node.mapped().size;
    if (size > was && !take(size - was)) {
        live_.insert(std::move(node));
        return nullptr;
    }
    void *moved = std::realloc(block, size ? size : 1);
    if (!moved) {
        live_.insert(std::move(node));
        give(size > was ? size - was : 0);
        return nullptr;
    }
    if (size < was)
        give(was - size);
    const Block old = node.mapped();
    const uintptr_t oldKey = node.key();
    const auto newKey = reinterpret_cast<uintptr_t>(moved);
    if (old.kind == BlockKind::Memory && size > old.size)
        std::memset(static_cast<uint8_t *>(moved) + old.size, kUnsetByte, size - old.size);
    if (newKey != oldKey) {
        try {
            freed_.insert_or_assign(oldKey, old);
        } catch (const std::bad_alloc &) {
        }
        freed_.erase(newKey);
    }
    node.key() = newKey;
    node.mapped() = Block{old.kind, size, sequence};
    live_.insert(std::move(node));
    liveBytes_ = liveBytes_ - old.size + size;
    peakBytes_ = std::max(peakBytes_, liveBytes_);
    return moved;
}

// A live block is looked up first, then a freed one. Null gets no special treatment and is
// recorded as never handed out, so callers that allow null must test for it beforehand.
bool Tracker::owns(const void *block, BlockKind kind, const char *slot)
{
    const auto key = reinterpret_cast<uintptr_t>(block);
    if (auto it = live_.find(key); it != live_.end()) {
        if (it->second.kind == kind)
            return true;
        error("%s: expects %s, got %s", slot, kindName(kind), describe(it->second).text);
    } else if (auto gone = freed_.find(key); gone != freed_.end()) {
        error("%s: %s already freed", slot, describe(gone->second).text);
    } else {
        error("%s: %p was never handed out", slot, block);
    }
    return false;
}

bool Tracker::holdsScanEntry(const ScanEntry *entry)
{
    const auto address = reinterpret_cast<uintptr_t>(entry);
    // Stepping back from the first block above the address gives the last one that starts at or
    // below it, the only block that can contain it.
    auto it = live_.upper_bound(address);
    if (it != live_.begin()) {
        --it;
        const uintptr_t first = it->first + offsetof(ScanList, entry);
        // The address >= first test must precede the subtractions, which would wrap around
        // otherwise. With a 4-byte header and 20-byte entries, a list of three takes 64 bytes:
        // offset 24 gives 20 and passes, offset 34 gives 30 and falls between entries, offset 64
        // gives 60 and lies past the end.
        if (it->second.kind == BlockKind::ScanList && address >= first &&
            (address - first) % sizeof(ScanEntry) == 0 &&
            address - first < it->second.size - offsetof(ScanList, entry))
            return true;
    }
    error("addScanSpan: %p is not an entry of a live scan list", static_cast<const void *>(entry));
    return false;
}

void Tracker::addError(const char *format, va_list args)
{
    // Messages are cut at 255 characters. One that cannot be stored is dropped, so no exception
    // reaches the slot that reported it.
    char message[256];
    std::vsnprintf(message, sizeof message, format, args);
    try {
        errors_.emplace_back(message);
    } catch (const std::bad_alloc &) {
    }
}

void Tracker::error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    addError(format, args);
    va_end(args);
}

std::string Tracker::report() const
{
    std::vector<Block> blocks;
    for (const auto &[key, block] : live_)
        blocks.push_back(block);
    // live_ is ordered by address, hence the sort; blocks with equal sequences stay in address
    // order. The text is empty when nothing is live and no error was recorded.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block &a, const Block &b) { return a.sequence < b.sequence; });
    std::string text;
    for (const Block &block : blocks)
        text += std::string("leaked ") + describe(block).text + "\n";
    for (const std::string &error : errors_)
        text += error + "\n";
    return text;
}

} // namespace wmfhost
