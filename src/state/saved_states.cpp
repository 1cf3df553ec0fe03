// Saved drawing states. The stack outlives a rewind: snapshots pushed and not popped in one
// pass over the picture are still there for the next. Each snapshot carries its number counted
// from the bottom, so the top's number is the depth and a restore never counts the stack.
#include "state/saved_states.h"

#include <string.h>

#include "base/changes.h"
#include "base/reader.h"
#include "common/scope_guard.h"
#include "state/clip_state.h"

namespace wmfsrc {

namespace {

// A restore whose record is too short to carry a level brings back the newest snapshot.
constexpr int32_t kNewestLevel = -1;

void releaseNewest(WMFsrc *src)
{
    SavedState *top = src->savedStates;
    src->savedStates = top->next;
    src->host().memFree(top);
}

// The level of a META_RESTOREDC, its first parameter, with the record passed. False when the
// record cannot be passed.
bool takeRestoreLevel(WMFsrc *src, int32_t &level)
{
    level = kNewestLevel;
    RecordCursor cursor;
    if (takeRecord(src, cursor)) {
        cursor.readShort(level);
        return true;
    }
    // Larger than the buffer, or cut short by the end of the data.
    RecordCursor start;
    if (peekRecordBytes(src, 2, start))
        start.readShort(level);
    return skipRecord(src);
}

// The number of the snapshot a level names: -n counts back from the newest, a positive level is
// the number itself. 0 when the level names no snapshot on the stack.
int32_t snapshotNumber(const SavedState *top, int32_t level)
{
    const int32_t depth = top ? top->number : 0;
    const int32_t number = level < 0 ? depth + level + 1 : level;
    return number >= 1 && number <= depth ? number : 0;
}

} // namespace

void freeSavedStates(WMFsrc *src)
{
    while (src->savedStates)
        releaseNewest(src);
}

Outcome saveDC(WMFsrc *src)
{
    if (!skipRecord(src))
        return failed();
    SavedState *s = src->host().allocate<SavedState>();
    if (!s)
        return failed();
    memset(s, 0, sizeof *s);
    // Every part named: a part added to DrawingState and left out here fails the build
    // (-Wmissing-field-initializers).
    s->drawing = DrawingState{src->attributes, src->current, src->mapping, src->clip};
    s->number = src->savedStates ? src->savedStates->number + 1 : 1;
    s->next = src->savedStates;
    src->savedStates = s;
    return Outcome::Done;
}

Outcome restoreDC(WMFsrc *src)
{
    int32_t level;
    if (!takeRestoreLevel(src, level))
        return failed();
    // A level that names no snapshot (0, beyond the stack, or any level on an empty stack)
    // restores nothing, as GDI's restore fails and its player reads on.
    const int32_t number = snapshotNumber(src->savedStates, level);
    if (number == 0)
        return Outcome::Done;
    // The snapshots saved after the restored one go with it.
    while (src->savedStates->number > number)
        releaseNewest(src);
    SavedState *s = src->savedStates;
    const Host host = src->host();
    src->savedStates = s->next;
    ScopeGuard releaseSnapshot([&] { host.memFree(s); });

    // Every part named: a part added to DrawingState and not restored here fails the build.
    const auto &[attributes, current, mapping, clip] = s->drawing;
    src->attributes = attributes;
    src->current = current;
    src->mapping = mapping;
    markChanged(src, kEveryChange);

    const bool changed = memcmp(clip.clipRect, src->clip.clipRect, sizeof clip.clipRect) != 0;
    src->clip = clip;
    if (!changed || src->clipActive != 1)
        return Outcome::Done;
    GoClip *clipObject = makeRestoredClipObject(src, src->clip.clipRect);
    if (!clipObject)
        return failed();
    if (!src->pending.insertFirst(host, &clipObject->object)) {
        host.freeObject(clipObject);
        return failed();
    }
    return Outcome::Done;
}

} // namespace wmfsrc
