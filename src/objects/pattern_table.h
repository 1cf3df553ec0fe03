// The pattern table as the brushes see it: one entry per pattern brush ever created, appended
// in order, of which a pass sees its own. A lookup searches from the newest entry down, so that
// an object index reused after a deletion finds the pattern of the brush that holds it now, and
// stops at the pass's first entry, so that a pass finds what the first pass found.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// The number within the pass of the newest pattern recorded for the object index in this pass,
// or -1.
inline int32_t findPattern(const WMFsrc *src, int32_t objectIndex)
{
    const PatternTable &t = src->patterns;
    for (int32_t i = t.patternCount - 1; i >= t.passFirst; --i)
        if (t.patterns[i].objectIndex == objectIndex)
            return i - t.passFirst;
    return -1;
}

// The table position of the pass's pattern of that number, which is the pattern's number for the
// host; -1 when the pass has made no pattern of that number (yet).
inline int32_t patternPosition(const WMFsrc *src, int32_t number)
{
    const PatternTable &t = src->patterns;
    return number >= 0 && number < t.patternCount - t.passFirst ? t.passFirst + number : -1;
}

} // namespace wmfsrc
