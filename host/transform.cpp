// The transform slots: the identity, and a point through the scale and offset of a transform,
// rounded to the nearest device unit.
#include "host/slots.h"

#include <cmath>

namespace wmfhost {

namespace {

// To the nearest integer, halves away from zero, held at the ends of the range; NaN gives 0.
// Within the range the truncated value and the remainder are exact, so this rounds as
// std::round does, without a call into the maths library for every coordinate.
[[gnu::noinline]] int32_t roundToInt32Slowly(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.5)
        return INT32_MAX;
    if (value <= -2147483648.5)
        return INT32_MIN;
    const int32_t whole = static_cast<int32_t>(value);
    const double remainder = value - whole;
    return whole + int32_t(remainder >= 0.5) - int32_t(remainder <= -0.5);
}

int32_t roundToInt32(double value)
{
    // One test for nearly every value: NaN and the last half unit below INT32_MIN go the
    // long way.
    if (std::fabs(value) < 2147483647.5) {
        const int32_t whole = static_cast<int32_t>(value);
        const double remainder = value - whole;
        return whole + int32_t(remainder >= 0.5) - int32_t(remainder <= -0.5);
    }
    return roundToInt32Slowly(value);
}

} // namespace

void Slots::transformReset(Transform *transform)
{
    transform->kind = 0;
    transform->reserved = 0;
    for (double &element : transform->element)
        element = 0.0;
    transform->element[0] = 1.0;
    transform->element[4] = 1.0;
}

void Slots::transformPoint(int32_t point[2], Transform *transform)
{
    const double *e = transform->element;
    point[0] = roundToInt32(point[0] * e[0] + e[6]);
    point[1] = roundToInt32(point[1] * e[4] + e[7]);
}

} // namespace wmfhost
