// The current position, in device units: where META_MOVETO and META_LINETO leave it and where
// text aligned to it starts and moves it on. Lines and text, two folders of the layer above,
// both move it, so it lives here and is written through these.
#pragma once

#include <stdint.h>

#include "base/context.h"

namespace wmfsrc {

inline void setCurrentPosition(WMFsrc *src, int32_t x, int32_t y)
{
    src->curPosX = x;
    src->curPosY = y;
}

// A fresh picture starts at the device origin.
inline void resetCurrentPosition(WMFsrc *src)
{
    setCurrentPosition(src, 0, 0);
}

} // namespace wmfsrc
