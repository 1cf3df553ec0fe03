// Saved drawing states. The stack outlives a rewind: snapshots pushed and not popped in one
// pass over the picture are still there for the next. Each snapshot carries its number counted
// from the bottom, so the top's number is the depth and a restore never counts the stack.
#include "state/saved_states.h"

#include <string.h>

#include "common/gdi_codes.h"
#include "common/scope_guard.h"
#include "records/reader.h"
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
    if (bufferRecordBytes(src, 2))
        RecordCursor(src->records.readPtr, 2).readShort(level);
    return skipRecord(src) != 0;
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

int32_t saveDC(WMFsrc *src)
{
    if (!skipRecord(src))
        return 0;
    SavedState *s = src->host().allocate<SavedState>();
    if (!s)
        return 0;
    memset(s, 0, sizeof *s);
    const Attributes &a = src->attributes;
    const CurrentObjects &c = src->current;
    const Mapping &m = src->mapping;
    s->textColor = a.textColor;
    s->textAlign = a.textAlign;
    s->fontHeight = c.fontHeight;
    s->fontWidth = c.fontWidth;
    s->font = c.font;
    s->escapement = c.escapement;
    s->logFont = c.logFont;
    s->penStyle = c.penStyle;
    s->penWidth = c.penWidth;
    s->penColor = c.penColor;
    s->brushStyle = c.brushStyle;
    s->brushColor = c.brushColor;
    s->brushHatch = c.brushHatch;
    s->bkColor = a.bkColor;
    s->bkMode = a.bkMode;
    s->rasterOp = a.rasterOp;
    s->transform = m.transform;
    s->viewportOrgX = m.viewportOrgX;
    s->viewportOrgY = m.viewportOrgY;
    s->viewportExtX = m.viewportExtX;
    s->viewportExtY = m.viewportExtY;
    s->scaledViewportExtX = m.scaledViewportExtX;
    s->scaledViewportExtY = m.scaledViewportExtY;
    s->windowOrgX = m.windowOrgX;
    s->windowOrgY = m.windowOrgY;
    s->windowExtX = m.windowExtX;
    s->windowExtY = m.windowExtY;
    s->mapMode = m.mapMode;
    s->windowExtSet = m.windowExtSet;
    s->viewportExtSet = m.viewportExtSet;
    s->viewportScaled = m.viewportScaled;
    s->extChanged = m.extChanged;
    memcpy(s->clipRect, src->clip.clipRect, sizeof s->clipRect);
    s->number = src->savedStates ? src->savedStates->number + 1 : 1;
    s->next = src->savedStates;
    src->savedStates = s;
    return 1;
}

int32_t restoreDC(WMFsrc *src)
{
    int32_t level;
    if (!takeRestoreLevel(src, level))
        return 0;
    const int32_t number = snapshotNumber(src->savedStates, level);
    if (number == 0)
        return 0;
    // The snapshots saved after the restored one go with it.
    while (src->savedStates->number > number)
        releaseNewest(src);
    SavedState *s = src->savedStates;
    const Host host = src->host();
    src->savedStates = s->next;
    ScopeGuard releaseSnapshot([&] { host.memFree(s); });

    Attributes &a = src->attributes;
    CurrentObjects &c = src->current;
    Mapping &m = src->mapping;
    a.textColor = s->textColor;
    a.textAlign = s->textAlign;
    c.fontHeight = s->fontHeight;
    c.fontWidth = s->fontWidth;
    c.font = s->font;
    c.escapement = s->escapement;
    c.logFont = s->logFont;
    src->dirty.fontDirty = 1;
    c.penStyle = s->penStyle;
    c.penWidth = s->penWidth;
    c.penColor = s->penColor;
    src->dirty.penDirty = 1;
    c.brushStyle = s->brushStyle;
    c.brushColor = s->brushColor;
    c.brushHatch = s->brushHatch;
    src->dirty.fillDirty = 1;
    a.bkColor = s->bkColor;
    a.bkMode = s->bkMode;
    a.rasterOp = s->rasterOp;
    m.mapMode = s->mapMode;
    m.windowExtX = s->windowExtX;
    m.windowExtY = s->windowExtY;
    m.windowOrgX = s->windowOrgX;
    m.windowOrgY = s->windowOrgY;
    m.viewportExtX = s->viewportExtX;
    m.viewportExtY = s->viewportExtY;
    m.scaledViewportExtX = s->scaledViewportExtX;
    m.scaledViewportExtY = s->scaledViewportExtY;
    m.viewportOrgX = s->viewportOrgX;
    m.viewportOrgY = s->viewportOrgY;
    m.windowExtSet = s->windowExtSet;
    m.viewportExtSet = s->viewportExtSet;
    m.viewportScaled = s->viewportScaled;
    m.extChanged = s->extChanged;
    m.transform = s->transform;
    a.updateCurPos = (a.textAlign & kTextAlignUpdateCP) ? 1 : 0;

    ClipState &clip = src->clip;
    const bool changed = memcmp(s->clipRect, clip.clipRect, sizeof clip.clipRect) != 0;
    memcpy(clip.clipRect, s->clipRect, sizeof clip.clipRect);
    if (!changed || clip.clipActive != 1)
        return 1;
    GoClip *clipObject = makeRestoredClipObject(src, clip.clipRect);
    if (!clipObject)
        return 0;
    if (!src->pending.insertFirst(host, &clipObject->object)) {
        host.freeObject(clipObject);
        return 0;
    }
    return 1;
}

} // namespace wmfsrc
