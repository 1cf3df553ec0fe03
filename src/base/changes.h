// The change flags of the attribute objects: which of GO_PEN, GO_FILL and GO_FONT no longer
// describe the current state and go out again before the next shape or text that needs them.
// They live in the base layer, below every layer whose records change what those objects carry,
// so that each raises them through markChanged rather than writing them, and the attribute
// objects, which carry the state, clear them through clearChanged once they have.
#pragma once

#include <stdint.h>

#include "base/context.h"

namespace wmfsrc {

enum Change : uint32_t {
    kPenChanged = 1,
    kFillChanged = 2,
    kFontChanged = 4,
    kEveryChange = kPenChanged | kFillChanged | kFontChanged,
};

inline void markChanged(WMFsrc *src, uint32_t changes)
{
    ChangeFlags &c = src->changes;
    if (changes & kPenChanged)
        c.penDirty = 1;
    if (changes & kFillChanged)
        c.fillDirty = 1;
    if (changes & kFontChanged)
        c.fontDirty = 1;
}

inline void clearChanged(WMFsrc *src, uint32_t changes)
{
    ChangeFlags &c = src->changes;
    if (changes & kPenChanged)
        c.penDirty = 0;
    if (changes & kFillChanged)
        c.fillDirty = 0;
    if (changes & kFontChanged)
        c.fontDirty = 0;
}

} // namespace wmfsrc
