// The dispatcher behind getWMFobject: each call hands out exactly one object.
//
// A call resumes from the state kept in the WMFsrc, in this order:
//   1. Draining: objects wait in `pending` (the shape behind the attribute object that governs
//      it, further text runs, clip objects): the first is handed out, nothing else happens. The
//      first one waits in the source itself, the ones behind it in the host's queue.
//   2. Outlines: a poly-polygon still has outlines to hand out: the next one goes out, with a
//      GO_PEN ahead of it when the pen changed.
//   3. Leftover: the previous record was not consumed to its end (image rows the host did not
//      read, or a handler that failed): its rest is skipped, and the image's row reader is
//      detached, so it delivers nothing more.
//   4. Reading: records are read one after another; a state record changes the drawing state
//      and the next one is read in the same call, until a record yields an object. The
//      record's handling in the record table says which attribute object goes first. A
//      drawing record that yields nothing (a blit that changes nothing) has its rest skipped
//      at once, and reading goes on.
// After GO_END a further call reads on behind META_EOF; at the end of the data the reader
// yields a synthetic META_EOF again. A picture without drawing records starts at its META_EOF.
// A record shorter than its own header cannot be passed, as nothing behind it can be found:
// the call that meets it fails (or ends the picture, for a META_EOF), and from then on
// `undersizedRecordMet` has every call after draining hand out a fresh GO_END, until a rewind
// reads the picture again from its start.
#include "base/reader.h"
#include "bitmaps/bitmap_records.h"
#include "bitmaps/dib.h"
#include "common/host_api.h"
#include "objects/attribute_objects.h"
#include "records/dispatch_table.h"
#include "shapes/poly_polygon.h"

namespace wmfsrc {

namespace {

// Hands out the attribute object ahead of the shape, which waits first in `pending`.
template <class MakeAttribute>
GraphicObject *precede(WMFsrc *src, GraphicObject *shape, MakeAttribute makeAttribute)
{
    const Host host = src->host();
    if (!src->pending.insertFirst(host, shape)) {
        host.freeObject(shape);
        return nullptr;
    }
    auto *attribute = makeAttribute(src);
    return attribute ? &attribute->object : nullptr;
}

GraphicObject *penPath(WMFsrc *src, GraphicObject *shape)
{
    if (!shape || !src->changes.penDirty)
        return shape;
    return precede(src, shape, makePenObject);
}

GraphicObject *fillPath(WMFsrc *src, GraphicObject *shape)
{
    if (!shape || !src->changes.fillDirty)
        return shape;
    return precede(src, shape, makeFillObject);
}

GraphicObject *fontPath(WMFsrc *src, GraphicObject *text)
{
    if (!text || !src->changes.fontDirty)
        return text;
    return precede(src, text, makeFontObject);
}

// The host receives GO_FONT, GO_FILL, then the text and what its handler queued behind it.
GraphicObject *textFillPath(WMFsrc *src, GraphicObject *text)
{
    if (!text || (!src->changes.fontDirty && !src->changes.fillDirty))
        return text;
    const Host host = src->host();
    if (!src->pending.insertFirst(host, text)) {
        host.freeObject(text);
        return nullptr;
    }
    GoFill *fill = src->changes.fillDirty ? makeFillObject(src) : nullptr;
    if (!src->changes.fontDirty)
        return fill ? &fill->object : nullptr;
    if (fill && !src->pending.insertFirst(host, &fill->object)) {
        host.freeObject(fill);
        return nullptr;
    }
    GoFont *font = makeFontObject(src);
    return font ? &font->object : nullptr;
}

// Skips what the previous record left unread.
bool skipLeftover(WMFsrc *src)
{
    RecordStream &r = src->records;
    if (r.recordLeft > 0 && (r.recordLeft & 1)) {
        if (bufferedBytes(src) == 0)
            refillBuffer(src);
        if (bufferedBytes(src) > 0)
            consumeRecordBytes(src, 1);
    }
    if (!skipRecord(src))
        return false;
    detachRows(src);
    return true;
}

GraphicObject *emit(WMFsrc *src, Handling handling, GraphicObject *object)
{
    switch (handling) {
    case Handling::PenPath:
        return penPath(src, object);
    case Handling::FillPath:
        return fillPath(src, object);
    case Handling::FontPath:
        return fontPath(src, object);
    case Handling::TextFillPath:
        return textFillPath(src, object);
    default:
        return object;
    }
}

// A fresh GO_END, the host's like every object handed out.
GraphicObject *endObject(WMFsrc *src)
{
    GoEnd *end = src->host().newObject<GoEnd>();
    return end ? &end->object : nullptr;
}

enum class Step { NextRecord, Done };

// Acts on the record whose header was just read: Done with *result set (null on failure), or
// NextRecord when the record only changed state or was skipped.
Step dispatchRecord(WMFsrc *src, GraphicObject **result)
{
    const RecordKind *kind = findRecordKind(src->records.recordFunction);
    Handling handling = kind ? kind->handling : Handling::Skip;
    *result = nullptr;
    if (handling == Handling::End) {
        if (src->records.recordLeft < 0)
            markUndersizedRecord(src);
        *result = endObject(src);
        return Step::Done;
    }
    // A record shorter than its own header is malformed: the call fails, and the picture ends
    // there, since the record cannot be skipped.
    if (src->records.recordLeft < 0) {
        markUndersizedRecord(src);
        return Step::Done;
    }
    DrawHandler draw = nullptr;
    switch (handling) {
    case Handling::State:
        return kind->state(src) == Outcome::Failed ? Step::Done : Step::NextRecord;
    case Handling::Restore: {
        // A restore that finds no snapshot leaves the stack as it was, and the host nothing
        // to learn.
        const SavedState *const newest = src->savedStates;
        if (kind->state(src) == Outcome::Failed)
            return Step::Done;
        if (src->clipActive && src->savedStates != newest) {
            GoFill *fill = makeFillObject(src);
            *result = fill ? &fill->object : nullptr;
            return Step::Done;
        }
        return Step::NextRecord;
    }
    case Handling::PenPath:
    case Handling::FillPath:
    case Handling::FontPath:
    case Handling::TextFillPath:
    case Handling::Direct:
        draw = kind->draw;
        break;
    case Handling::Bitmap:
    case Handling::Blit:
        // No GO_FILL or GO_PEN goes ahead of an image; a blit record without a bitmap paints
        // with the brush.
        if (src->records.recordLeft >= kind->bitmapBytes) {
            draw = kind->draw;
            handling = Handling::Direct;
        } else if (handling == Handling::Blit) {
            draw = blitWithoutBitmap;
            handling = Handling::FillPath;
        }
        break;
    case Handling::End:
    case Handling::Skip:
        break;
    }
    if (!draw)
        return skipRecord(src) ? Step::NextRecord : Step::Done;
    GraphicObject *object;
    if (draw(src, &object) == Outcome::Failed)
        return Step::Done;
    // A record that yields nothing may have been read only in part (a bitmap that is not
    // drawn): its rest is skipped.
    if (!object)
        return src->records.recordLeft == 0 || skipLeftover(src) ? Step::NextRecord : Step::Done;
    *result = emit(src, handling, object);
    return Step::Done;
}

// Every step but draining, kept out of getWMFobject so that handing out a queued object
// costs no more than the host's call.
[[gnu::noinline]] GraphicObject *nextObject(WMFsrc *src)
{
    if (src->polyPolygon.polyPolygonLeft) {
        GraphicObject *outline;
        return polyPolygonOutline(src, &outline) == Outcome::Done ? penPath(src, outline) : nullptr;
    }
    // The undersized record is never passed, so its negative size stays until a rewind.
    if (src->records.recordLeft != 0) {
        if (src->records.undersizedRecordMet)
            return endObject(src);
        if (!skipLeftover(src))
            return nullptr;
    }
    GraphicObject *result = nullptr;
    for (;;) {
        readRecordHeader(src);
        if (dispatchRecord(src, &result) == Step::Done)
            return result;
    }
}

} // namespace

} // namespace wmfsrc

extern "C" GraphicObject *getWMFobject(WMFsrc *src)
{
    using namespace wmfsrc;
    if (!src->pending.empty())
        return src->pending.removeFirst(src->host());
    return nextObject(src);
}
