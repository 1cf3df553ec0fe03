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

// Halves away from zero, the same on both sides of 0: for signed offsets, which roundHalfUp
// would pull towards +infinity by a whole unit at every negative integer (-2.0 gives -1).
constexpr int32_t roundHalfAway(double v)
{
    return v < 0 ? -roundHalfUp(-v) : roundHalfUp(v);
}

} // namespace wmfsrc

namespace wmfsrc {

// a + b and a - b held at the ends of the 32-bit range: origins accumulate from record after
// record and must not wrap.
constexpr int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
constexpr int32_t addSaturated(int32_t a, int32_t b) { return saturate(int64_t{a} + b); }
// Every point drawn passes through here: one test when the difference fits.
constexpr int32_t subSaturated(int32_t a, int32_t b)
{
    int32_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b > 0 ? INT32_MIN : INT32_MAX;
    return difference;
}

} // namespace wmfsrc
