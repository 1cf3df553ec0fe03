// The bounds-checked cursor through which every record parameter is read. Each read says
// whether it succeeded; a read past the end fails and leaves the cursor where it was, so no
// handler can see bytes beyond its record. A nested structure gets a sub-cursor limited to its
// own bytes, and a structure of fixed size a view whose field offsets are checked against that
// size when the code is compiled. Sizes that come from the file as a count times an entry size
// go through one checked multiply.
//
// The loose readers at the top serve the cursor, its views, and the fast loops that run inside a
// span the cursor handed out (point lists, advances, colour tables, pixel rows): those loops
// index nothing beyond the span's own count.
#pragma once

#include <stdint.h>

namespace wmfsrc {

struct Color {
    uint8_t red, green, blue;
};

// A colour reference as the records store it: red, green, blue, then a byte that says what they
// mean. With kColorRefPaletteIndex the first two bytes are an index into the selected palette;
// with any other value the three bytes are the colour.
struct ColorRef {
    uint8_t red, green, blue, kind;
};

constexpr uint8_t kColorRefPaletteIndex = 1;

constexpr ColorRef colorRefOf(Color color)
{
    return ColorRef{color.red, color.green, color.blue, 0};
}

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

// count × size, false when the product does not fit in 32 bits: tested before the product is
// used, never after.
constexpr bool checkedMultiply(uint32_t count, uint32_t size, uint32_t &product)
{
    return !__builtin_mul_overflow(count, size, &product);
}

// N bytes that a cursor has checked, read by fixed offsets as the format lays them out. Each
// offset is checked against N when the code is compiled, so a fixed group costs one test at
// run time, the cursor's.
class RecordCursor;

template <uint32_t N> class FixedFields {
public:
    FixedFields() = default;
    // The whole of an array of exactly N bytes, such as a header read straight from the stream;
    // any other bytes come through RecordCursor::fixed.
    explicit FixedFields(const uint8_t (&bytes)[N]) : bytes_(bytes) {}

    template <uint32_t At> uint8_t byteAt() const
    {
        static_assert(At + 1 <= N, "field past the end of its structure");
        return bytes_[At];
    }
    template <uint32_t At> int32_t shortAt() const
    {
        static_assert(At + 2 <= N, "field past the end of its structure");
        return readShort(bytes_ + At);
    }
    template <uint32_t At> uint32_t ushortAt() const
    {
        static_assert(At + 2 <= N, "field past the end of its structure");
        return readUShort(bytes_ + At);
    }
    template <uint32_t At> uint32_t longAt() const
    {
        static_assert(At + 4 <= N, "field past the end of its structure");
        return readLong(bytes_ + At);
    }
    // Red, green and blue stored in that order (a colour reference).
    template <uint32_t At> Color colorAt() const
    {
        static_assert(At + 3 <= N, "field past the end of its structure");
        return Color{bytes_[At], bytes_[At + 1], bytes_[At + 2]};
    }
    // Red, green, blue and the byte that says what they mean (a colour reference).
    template <uint32_t At> ColorRef colorRefAt() const
    {
        static_assert(At + 4 <= N, "field past the end of its structure");
        return ColorRef{bytes_[At], bytes_[At + 1], bytes_[At + 2], bytes_[At + 3]};
    }
    // The Length bytes at At, for a loop that stays inside them.
    template <uint32_t At, uint32_t Length> const uint8_t *bytesAt() const
    {
        static_assert(At + Length <= N, "field past the end of its structure");
        return bytes_ + At;
    }

private:
    friend class RecordCursor;
    explicit FixedFields(const uint8_t *bytes) : bytes_(bytes) {}

    const uint8_t *bytes_ = nullptr;
};

class RecordCursor {
public:
    RecordCursor() = default;
    RecordCursor(const uint8_t *data, uint32_t size) : pos_(data), end_(data + size) {}

    uint32_t left() const { return static_cast<uint32_t>(end_ - pos_); }
    // The span of the bytes left, [position(), position() + left()).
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
    // The next count entries of size bytes each, consumed; null when fewer are left or their
    // size passes 32 bits.
    const uint8_t *takeArray(uint32_t count, uint32_t size)
    {
        uint32_t bytes = 0;
        return checkedMultiply(count, size, bytes) ? take(bytes) : nullptr;
    }
    bool skip(uint32_t n)
    {
        if (left() < n)
            return false;
        pos_ += n;
        return true;
    }

    // The reads test what is left, not the pointer take gives, so that a read costs one test.
    bool readByte(uint8_t &value)
    {
        if (left() < 1)
            return false;
        value = *pos_++;
        return true;
    }
    // Signed 16-bit, the form of nearly every record field.
    bool readShort(int32_t &value)
    {
        if (left() < 2)
            return false;
        value = wmfsrc::readShort(pos_);
        pos_ += 2;
        return true;
    }
    bool readUShort(uint32_t &value)
    {
        if (left() < 2)
            return false;
        value = wmfsrc::readUShort(pos_);
        pos_ += 2;
        return true;
    }
    // Unsigned 32-bit, low word first: sizes, raster operations, bitmap header fields.
    bool readLong(uint32_t &value)
    {
        if (left() < 4)
            return false;
        value = wmfsrc::readLong(pos_);
        pos_ += 4;
        return true;
    }
    // Red, green and blue in that order; a colour reference's fourth byte is the caller's.
    bool readColor(Color &value)
    {
        if (left() < 3)
            return false;
        value = Color{pos_[0], pos_[1], pos_[2]};
        pos_ += 3;
        return true;
    }
    // A cursor over the next n bytes, which this cursor steps over.
    bool sub(uint32_t n, RecordCursor &out)
    {
        if (left() < n)
            return false;
        out = RecordCursor(pos_, n);
        pos_ += n;
        return true;
    }
    // The same over count entries of size bytes each.
    bool subArray(uint32_t count, uint32_t size, RecordCursor &out)
    {
        uint32_t bytes = 0;
        return checkedMultiply(count, size, bytes) && sub(bytes, out);
    }
    // A view of the next N bytes, which this cursor steps over.
    template <uint32_t N> bool fixed(FixedFields<N> &out)
    {
        if (left() < N)
            return false;
        out = FixedFields<N>(pos_);
        pos_ += N;
        return true;
    }

private:
    const uint8_t *pos_ = nullptr;
    const uint8_t *end_ = nullptr;
};

} // namespace wmfsrc
