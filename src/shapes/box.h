// The geometry of a bounding box: the centre and semi-axes of the ellipse it holds, in integer
// arithmetic on the mapped corners. Shared by ellipses, arcs, pies and chords.
#pragma once

#include <stdint.h>

#include "common/arith.h"

namespace wmfsrc {

struct BoxGeometry {
    int32_t cx, cy, rx, ry;
    bool circle() const { return rx == ry; }
};

// Half a sum, rounded away from zero; computed in 64 bits, since mapped corners can lie anywhere
// in the 32-bit range.
constexpr int32_t halfRoundedUp(int64_t v)
{
    const int64_t half = ((v < 0 ? -v : v) + 1) / 2;
    return saturate(v < 0 ? -half : half);
}

// Half a distance, rounded up: at most 2^31, which is held at INT32_MAX, so that no semi-axis is
// negative and none has to be negated.
constexpr int32_t halfDistance(int64_t v)
{
    return saturate(((v < 0 ? -v : v) + 1) / 2);
}

// A semi-axis is at least 1. The centre keeps the sign of the corners' sum, so a box left of or
// below the origin stays there.
constexpr BoxGeometry boxGeometry(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    BoxGeometry g{};
    g.rx = halfDistance(int64_t{x2} - x1);
    g.ry = halfDistance(int64_t{y2} - y1);
    if (g.rx == 0)
        g.rx = 1;
    if (g.ry == 0)
        g.ry = 1;
    g.cx = halfRoundedUp(int64_t{x1} + x2);
    g.cy = halfRoundedUp(int64_t{y1} + y2);
    return g;
}

// The corners at the ends of the range, either way round: the widest box has the largest
// semi-axes, never a negative one.
static_assert(boxGeometry(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN).rx == INT32_MAX);
static_assert(boxGeometry(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX).ry == INT32_MAX);

} // namespace wmfsrc
