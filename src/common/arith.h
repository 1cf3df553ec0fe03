// Integer helpers for values that come from the file: absolute values that cannot overflow and
// the rounding of computed doubles, both defined for every input.
#pragma once

#include <stdint.h>

namespace wmfsrc {

// |v|, with the one value whose magnitude does not fit held at INT32_MAX.
constexpr int32_t absValue(int32_t v)
{
    if (v == INT32_MIN)
        return INT32_MAX;
    return v < 0 ? -v : v;
}

// Adds 0.5 and truncates toward zero: 2.5 gives 3, -2.7 gives -2, -2.5 gives -2. Values beyond
// the 32-bit range are held at its ends, and NaN gives 0.
constexpr int32_t roundHalfUp(double v)
{
    const double shifted = v + 0.5;
    if (!(shifted == shifted))
        return 0;
    if (shifted >= 2147483647.0)
        return INT32_MAX;
    if (shifted <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(shifted);
}

// from moved by v rounded half away from zero, the same on both sides of 0 (roundHalfUp would
// pull a negative offset towards +infinity by a whole unit at every negative half), with the
// offset and the sum held in the 32-bit range; NaN moves nothing.
constexpr int32_t addRounded(int32_t from, double v)
{
    if (!(v == v))
        return from;
    v = v < 0 ? v - 0.5 : v + 0.5;
    v = v > 2147483647.0 ? 2147483647.0 : v < -2147483648.0 ? -2147483648.0 : v;
    const int64_t sum = int64_t{from} + static_cast<int32_t>(v);
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

} // namespace wmfsrc

namespace wmfsrc {

// a + b and a - b held at the ends of the 32-bit range: origins accumulate from record after
// record and must not wrap.
constexpr int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
constexpr int32_t addSaturated(int32_t a, int32_t b)
{
    return saturate(int64_t{a} + b);
}
// Every point drawn passes through here: one test when the difference fits.
constexpr int32_t subSaturated(int32_t a, int32_t b)
{
    int32_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b > 0 ? INT32_MIN : INT32_MAX;
    return difference;
}

} // namespace wmfsrc
