// Saved drawing states. The stack outlives a rewind: snapshots pushed and not popped in one
// pass over the picture are still there for the next.
#include "state/saved_states.h"

namespace wmfsrc {

void freeSavedStates(WMFsrc *src)
{
    const Host host = src->host();
    while (SavedState *top = src->savedStates) {
        src->savedStates = top->next;
        host.memFree(top);
    }
}

} // namespace wmfsrc
