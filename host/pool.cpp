// The untracked host's allocator off its fast paths: new blocks carved from chunks or taken
// from malloc, and resizing.
#include "host/pool.h"

#include <algorithm>
#include <new>

namespace wmfhost {

Pool::~Pool()
{
    for (void *chunk : chunks_)
        std::free(chunk);
    if (budget_)
        budget_->give(chunks_.size() * kChunk);
}

bool Pool::take(size_t bytes)
{
    if (!budget_ || budget_->take(bytes))
        return true;
    ++refusals_;
    return false;
}

void *Pool::allocateSlowly(size_t size, bool zeroed)
{
    const size_t sizeClass = classOf(size);
    uint8_t *block;
    if (sizeClass >= kClasses) {
        if (size > SIZE_MAX - kHeader || !take(kHeader + size))
            return nullptr;
        auto *raw = static_cast<uint8_t *>(zeroed ? std::calloc(1, kHeader + size)
                                                  : std::malloc(kHeader + size));
        if (!raw) {
            if (budget_)
                budget_->give(kHeader + size);
            return nullptr;
        }
        block = raw + kHeader;
        headerOf(block) = Header{kBig, 0, size};
        return block;
    }
    if (void *reused = freeList_[sizeClass]) {
        freeList_[sizeClass] = *static_cast<void **>(reused);
        block = static_cast<uint8_t *>(reused);
    } else {
        const size_t need = kHeader + (sizeClass + 1) * kGranule;
        if (carveLeft_ < need) {
            if (!take(kChunk))
                return nullptr;
            void *chunk = std::malloc(kChunk);
            try {
                if (chunk)
                    chunks_.push_back(chunk);
            } catch (const std::bad_alloc &) {
                std::free(chunk);
                chunk = nullptr;
            }
            if (!chunk) {
                if (budget_)
                    budget_->give(kChunk);
                return nullptr;
            }
            carve_ = static_cast<uint8_t *>(chunk);
            carveLeft_ = kChunk;
        }
        block = carve_ + kHeader;
        carve_ += need;
        carveLeft_ -= need;
        headerOf(block) = Header{uint32_t(sizeClass), 0, 0};
    }
    if (zeroed)
        std::memset(block, 0, size);
    return block;
}

void *Pool::resize(void *block, size_t size)
{
    Header &h = headerOf(block);
    if (h.sizeClass == kBig && classOf(size) >= kClasses) {
        const size_t was = size_t(h.size);
        if (size > SIZE_MAX - kHeader || (size > was && !take(size - was)))
            return nullptr;
        auto *raw = static_cast<uint8_t *>(std::realloc(&h, kHeader + size));
        if (!raw) {
            if (budget_ && size > was)
                budget_->give(size - was);
            return nullptr;
        }
        if (budget_ && size < was)
            budget_->give(was - size);
        reinterpret_cast<Header *>(raw)->size = size;
        return raw + kHeader;
    }
    if (h.sizeClass != kBig && classOf(size) == h.sizeClass)
        return block;
    const size_t capacity = h.sizeClass == kBig ? size_t(h.size) : (h.sizeClass + 1) * kGranule;
    void *moved = allocate(size, false);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(capacity, size));
    release(block);
    return moved;
}

} // namespace wmfhost
