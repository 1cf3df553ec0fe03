// Saved drawing states: the stack that META_SAVEDC pushes and META_RESTOREDC pops.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// One snapshot of the drawing state.
struct SavedState {
    DrawingState drawing;
    SavedState *next; // the next older snapshot, null at the bottom
    int32_t number;   // counted from the bottom of the stack, which is 1
};

// Pops and releases every snapshot.
void freeSavedStates(WMFsrc *src);

// META_SAVEDC: pushes a snapshot; Failed when it cannot be allocated.
Outcome saveDC(WMFsrc *src);

// META_RESTOREDC: restores the snapshot the record's level names, -n the n-th newest, a positive
// level the snapshot of that number, and releases it with every newer one; a record too short
// for the level restores the newest. A level that names no snapshot changes nothing and leaves
// the stack as it was. While a clip is active, a restore that changes the clip rectangle queues a
// GO_CLIP at the head of the pending queue. Failed when the record cannot be passed or the
// GO_CLIP cannot be made.
Outcome restoreDC(WMFsrc *src);

} // namespace wmfsrc
