// The pattern table: one entry per pattern brush ever created, appended in order. A lookup
// searches from the newest entry down, so that an object index reused after a deletion finds
// the pattern of the brush that holds it now.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// The position of the newest pattern recorded for the object index, or -1.
inline int32_t findPattern(const WMFsrc *src, int32_t objectIndex)
{
    const PatternTable &t = src->patterns;
    for (int32_t i = t.patternCount - 1; i >= 0; --i)
        if (t.patterns[i].objectIndex == objectIndex)
            return i;
    return -1;
}

} // namespace wmfsrc
