// The bounds-checked cursor through which every record parameter is read. Each read says
// whether it succeeded; a read past the end fails and leaves the cursor where it was, so no
// handler can see bytes beyond its record. A nested structure gets a sub-cursor limited to its
// own bytes.
#pragma once

#include <stdint.h>

namespace wmfsrc {

struct Color {
    uint8_t red, green, blue;
};

// The signed 16-bit value stored low byte first at p.
inline int32_t readShort(const uint8_t *p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline uint32_t readUShort(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}

inline uint32_t readLong(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

class RecordCursor {
public:
    RecordCursor() = default;
    RecordCursor(const uint8_t *data, uint32_t size) : pos_(data), end_(data + size) {}

    uint32_t left() const { return static_cast<uint32_t>(end_ - pos_); }
    const uint8_t *position() const { return pos_; }

    // The next n bytes, consumed; null when fewer are left.
    const uint8_t *take(uint32_t n)
    {
        if (n > left())
            return nullptr;
        const uint8_t *p = pos_;
        pos_ += n;
        return p;
    }
    bool skip(uint32_t n) { return take(n) != nullptr; }

    // Signed 16-bit, the form of nearly every record field.
    bool readShort(int32_t &value)
    {
        const uint8_t *p = take(2);
        if (!p)
            return false;
        value = wmfsrc::readShort(p);
        return true;
    }
    bool readUShort(uint32_t &value)
    {
        const uint8_t *p = take(2);
        if (!p)
            return false;
        value = wmfsrc::readUShort(p);
        return true;
    }
    // A cursor over the next n bytes, which this cursor steps over.
    bool sub(uint32_t n, RecordCursor &out)
    {
        const uint8_t *p = take(n);
        if (!p)
            return false;
        out = RecordCursor(p, n);
        return true;
    }

private:
    const uint8_t *pos_ = nullptr;
    const uint8_t *end_ = nullptr;
};

} // namespace wmfsrc
