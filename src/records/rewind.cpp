// The rewind and the prescan. The prescan applies the state records in front of the first
// drawing record, so that the mapping, objects and attributes in force when drawing begins
// are known before the host receives anything (the picture size among them), then steps back
// in front of that record for the first getWMFobject call. A picture whose records reach
// META_EOF without drawing anything is empty, not invalid: the prescan steps back in front of
// the META_EOF instead.
#include "records/rewind.h"

#include "base/changes.h"
#include "base/reader.h"
#include "bitmaps/dib.h"
#include "common/host_api.h"
#include "objects/attribute_objects.h"
#include "objects/object_table.h"
#include "objects/selection.h"
#include "records/dispatch_table.h"
#include "shapes/poly_polygon.h"
#include "state/attributes.h"
#include "state/current_position.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

// Each subsystem resets its own state, in this order. The saved states, the clip and the
// pattern table outlive a rewind.
void resetDrawingState(WMFsrc *src)
{
    resetObjectTable(src);
    src->pending.release(src->host());
    resetMapping(src);
    resetCurrentPosition(src);
    resetAttributes(src);
    resetPolyPolygon(src);
    detachRows(src);
    resetCurrentObjects(src);
    resetOverrides(src);
    // Every attribute object goes out afresh before what it governs.
    markChanged(src, kEveryChange);
}

// Steps back in front of the record whose header was just read.
void stepBack(WMFsrc *src)
{
    unreadRecordHeader(src);
    beginDrawing(src);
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
