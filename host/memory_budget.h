// A budget of bytes that everything holding memory for one picture shares: the host's blocks,
// and what its user keeps beside them (an image, its bitmaps, its fonts). A holder takes bytes
// before it holds them and gives them back when it lets them go; bytes that would pass the limit
// are not taken, and the holder does without them.
#pragma once

#include <cstdint>

namespace wmfhost {

class MemoryBudget {
public:
    explicit MemoryBudget(uint64_t limit = UINT64_MAX) : limit_(limit) {}
    MemoryBudget(const MemoryBudget &) = delete;
    MemoryBudget &operator=(const MemoryBudget &) = delete;

    // Takes the bytes, or nothing when they pass what is left.
    bool take(uint64_t bytes)
    {
        if (bytes > left())
            return false;
        taken_ += bytes;
        peak_ = taken_ > peak_ ? taken_ : peak_;
        return true;
    }
    void give(uint64_t bytes) { taken_ -= bytes < taken_ ? bytes : taken_; }

    uint64_t limit() const { return limit_; }
    uint64_t taken() const { return taken_; }
    uint64_t left() const { return limit_ - taken_; }
    // The most bytes taken at once.
    uint64_t peak() const { return peak_; }

private:
    uint64_t limit_;
    uint64_t taken_ = 0;
    uint64_t peak_ = 0;
};

} // namespace wmfhost
