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

// Half a distance or a sum, rounded away from zero; computed in 64 bits, since mapped corners
// can lie anywhere in the 32-bit range.
constexpr int32_t halfRoundedUp(int64_t v)
{
    const int64_t half = ((v < 0 ? -v : v) + 1) / 2;
    return saturate(v < 0 ? -half : half);
}

// A semi-axis is at least 1. The centre keeps the sign of the corners' sum, so a box left of or
// below the origin stays there.
constexpr BoxGeometry boxGeometry(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    BoxGeometry g{};
    g.rx = halfRoundedUp(int64_t{x2} - x1);
    g.ry = halfRoundedUp(int64_t{y2} - y1);
    if (g.rx < 0)
        g.rx = -g.rx;
    if (g.ry < 0)
        g.ry = -g.ry;
    if (g.rx == 0)
        g.rx = 1;
    if (g.ry == 0)
        g.ry = 1;
    g.cx = halfRoundedUp(int64_t{x1} + x2);
    g.cy = halfRoundedUp(int64_t{y1} + y2);
    return g;
}

} // namespace wmfsrc
