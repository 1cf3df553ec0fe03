// The rewind and the prescan. The prescan applies the state records in front of the first
// drawing record, so that the mapping, objects and attributes in force when drawing begins
// are known before the host receives anything (the picture size among them), then steps back
// in front of that record for the first getWMFobject call. A picture whose records reach
// META_EOF without drawing anything is empty, not invalid: the prescan steps back in front of
// the META_EOF instead.
#include "records/rewind.h"

#include "base/reader.h"
#include "common/host_api.h"
#include "objects/object_table.h"
#include "objects/selection.h"
#include "records/dispatch_table.h"
#include "state/attributes.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

void resetDrawingState(WMFsrc *src)
{
    freeObjectTable(src);
    src->pending.release(src->host());
    resetMapping(src);
    src->curPosX = src->curPosY = 0;
    resetAttributes(src);
    src->polyPolygon.polyPolygonLeft = 0;
    src->dibReader.rowsDone = -1;
    resetCurrentObjects(src);
    src->dirty.penDirty = src->dirty.fillDirty = src->dirty.fontDirty = 1;
    src->objects.freeSlots = 0;
}

// Steps back in front of the record whose header was just read.
void stepBack(WMFsrc *src)
{
    unreadRecordHeader(src);
    src->frame.drawingStarted = 1;
}

enum class PrescanStep {
    Next,     // on to the next record
    HandOver, // getWMFobject takes over: the first drawing record, or the META_EOF of a
              // picture without any
    Failed,
};

// One record of the prescan.
PrescanStep prescanRecord(WMFsrc *src)
{
    readRecordHeader(src);
    const RecordKind *kind = findRecordKind(src->records.recordFunction);
    const Prescan action = kind ? kind->prescan : Prescan::Skip;
    // A record shorter than its own header is malformed; nothing may read it. A META_EOF is
    // not read, whatever its size, as in getWMFobject.
    if (src->records.recordLeft < 0 && action != Prescan::End)
        return PrescanStep::Failed;
    switch (action) {
    case Prescan::End:
        // The reader's own META_EOF: the data ran out before the picture began.
        if (src->records.dataEnded)
            return PrescanStep::Failed;
        // An empty picture: the first call reads the META_EOF again and ends it.
        stepBack(src);
        return PrescanStep::HandOver;
    case Prescan::Stop:
        stepBack(src);
        return PrescanStep::HandOver;
    case Prescan::Apply:
        return kind->state(src) == Outcome::Done ? PrescanStep::Next : PrescanStep::Failed;
    case Prescan::Queue: {
        const Host host = src->host();
        GraphicObject *object;
        if (kind->draw(src, &object) == Outcome::Failed)
            return PrescanStep::Failed;
        // Every pattern made before the first drawing record reaches the host, in order.
        if (object && !src->pending.insertLast(host, object)) {
            host.freeObject(object);
            return PrescanStep::Failed;
        }
        return PrescanStep::Next;
    }
    case Prescan::Skip:
        break;
    }
    return skipRecord(src) ? PrescanStep::Next : PrescanStep::Failed;
}

} // namespace

int32_t rewindWMFsrc(WMFsrc *src, int32_t mode)
{
    if (mode != kRewindRestart) {
        freeObjectTable(src);
        return kRewindFailed;
    }
    resetDrawingState(src);
    if (!Stream(src->header.stream).seekTo(src->records.firstRecordPos)) {
        freeObjectTable(src);
        return kRewindFailed;
    }
    loadBuffer(src);
    for (;;) {
        switch (prescanRecord(src)) {
        case PrescanStep::Next:
            break;
        case PrescanStep::HandOver:
            return kRewound;
        case PrescanStep::Failed:
            freeObjectTable(src);
            return kRewindFailed;
        }
    }
}

} // namespace wmfsrc
