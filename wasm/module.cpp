// The module's exports, all that a JavaScript host calls: open a picture over bytes the host
// holds, pull its objects, read an image's rows, rewind and close, and read the blocks whose
// layout is the reference host's (colour and scan counts, a scan's spans). The reference host's
// services stand behind every picture; the plug-in's own functions are not exported. Objects sit
// in the module's memory laid out as a 32-bit host sees them: wasm32 has 4-byte pointers and
// puts every double of the interface at a multiple of 8, as the interface header's pins say.
//
// Calls, for one picture: wmfjs_open, then wmfjs_next until a GO_END (after a GO_IMAGE, its
// rows through wmfjs_read_row before the next call), wmfjs_free for every object taken,
// wmfjs_rewind at any point between calls, and wmfjs_close once, which releases every block.
#include <stdlib.h>

#include <new>

#include "facts.h"
#include "host/object_model.h"
#include "host/services.h"
#include "imports.h"
#include "stream.h"
#include "wmfsrc/host.h"

#define WMFJS_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace wmfjs {

namespace {

struct Picture {
    Picture(int32_t pictureId, bool tracking) : id(pictureId), services(tracking) {}
    ~Picture() { free(row); }
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;

    int32_t id;
    wmfhost::Services services;
    JsStream stream{};
    PictureInfo info{};
    WMFsrc *src = nullptr;
    wmfsrc::RecordObserver observer{};
    uint8_t *row = nullptr; // the last row read, rowCapacity bytes
    uint32_t rowCapacity = 0;
};

} // namespace

} // namespace wmfjs

using wmfjs::Picture;

// wmfjs_open's flags.
enum : int32_t {
    // The services record every block, so that closing can tell what is still live.
    WMFJS_TRACKING = 1,
    // No observer: the host is told nothing beyond the objects (it draws nothing).
    WMFJS_NO_FACTS = 2,
    // transformPoint is the JavaScript host's (imports.h), for measuring a service there.
    WMFJS_TRANSFORM_IN_JS = 4,
};

// A picture over the input the host knows as id, or null when the reader refuses it.
WMFJS_EXPORT(wmfjs_open) Picture *wmfjsOpen(int32_t id, int32_t flags)
{
    Picture *picture = new (std::nothrow) Picture(id, (flags & WMFJS_TRACKING) != 0);
    if (!picture)
        return nullptr;
    wmfjs::initStream(picture->stream, id);
    picture->info.services = picture->services.table();
    if (flags & WMFJS_TRANSFORM_IN_JS)
        picture->info.services->transformPoint = wmfjsTransformPoint;
    picture->src = startSrcWMF(&picture->stream.table, &picture->info);
    if (!picture->src) {
        delete picture;
        return nullptr;
    }
    if (!(flags & WMFJS_NO_FACTS)) {
        picture->observer = wmfjs::factsObserver(&picture->id);
        wmfsrc::observeRecords(picture->src, &picture->observer);
    }
    return picture;
}

// The picture's size as startSrcWMF wrote it, at the offsets of PictureInfo.
WMFJS_EXPORT(wmfjs_info) const PictureInfo *wmfjsInfo(Picture *picture)
{
    return &picture->info;
}

// The next object, or null when this call failed (a further call reads on behind the record).
WMFJS_EXPORT(wmfjs_next) GraphicObject *wmfjsNext(Picture *picture)
{
    return getWMFobject(picture->src);
}

// The object's type code, from the header the services wrote.
WMFJS_EXPORT(wmfjs_type) int32_t wmfjsType(const GraphicObject *object)
{
    return wmfhost::objectType(object);
}

WMFJS_EXPORT(wmfjs_free) void wmfjsFree(Picture *picture, GraphicObject *object)
{
    HostServices *services = picture->services.table();
    services->freeObject(services, object);
}

// Reads the image's next row into the picture's row buffer (wmfjs_row): the rows still to come
// after it, -1 when no row was delivered, -2 when no buffer of rowBytes could be had.
WMFJS_EXPORT(wmfjs_read_row) int32_t wmfjsReadRow(Picture *picture, ImageFields *image)
{
    if (!image->readRow)
        return -1;
    // The row reader may write one byte past rowBytes, as the converter's buffer allows.
    const uint64_t size = uint64_t(image->rowBytes) + 1;
    if (size > picture->rowCapacity) {
        if (size > UINT32_MAX)
            return -2;
        void *grown = realloc(picture->row, size_t(size));
        if (!grown)
            return -2;
        picture->row = static_cast<uint8_t *>(grown);
        picture->rowCapacity = uint32_t(size);
    }
    return image->readRow(image, picture->row);
}

WMFJS_EXPORT(wmfjs_row) const uint8_t *wmfjsRow(Picture *picture)
{
    return picture->row;
}

// Restarts the picture (mode 1 of the source header's rewind): 1 done, 0 failed.
WMFJS_EXPORT(wmfjs_rewind) int32_t wmfjsRewind(Picture *picture)
{
    WMFsrc *src = picture->src;
    return reinterpret_cast<WMFsrcHeader *>(src)->rewind(src, 1);
}

// Shuts the source down and releases the picture. With tracking, the blocks still live and the
// misuses of the services the host saw, which are then released; 0 without tracking.
WMFJS_EXPORT(wmfjs_close) int32_t wmfjsClose(Picture *picture)
{
    shutDownWMFsrc(picture->src);
    const size_t faults = picture->services.liveBlocks() + picture->services.errors();
    delete picture;
    return int32_t(faults);
}

// Blocks live in a picture's services now (with tracking; 0 without).
WMFJS_EXPORT(wmfjs_live_blocks) int32_t wmfjsLiveBlocks(Picture *picture)
{
    return int32_t(picture->services.liveBlocks());
}

WMFJS_EXPORT(wmfjs_color_count) int32_t wmfjsColorCount(const ColorTable *table)
{
    return wmfhost::colorCount(table);
}

WMFJS_EXPORT(wmfjs_scan_count) int32_t wmfjsScanCount(const ScanList *list)
{
    return wmfhost::scanCount(list);
}

// The spans given to addScanSpan for the entry: their count, and (left, right) pairs of int32_t.
WMFJS_EXPORT(wmfjs_span_count) int32_t wmfjsSpanCount(const ScanEntry *entry)
{
    const wmfhost::SpanBlock *spans = wmfhost::loadSpans(entry);
    return spans ? int32_t(spans->count) : 0;
}

WMFJS_EXPORT(wmfjs_spans) const int32_t *wmfjsSpans(const ScanEntry *entry)
{
    wmfhost::SpanBlock *spans = wmfhost::loadSpans(entry);
    return spans ? wmfhost::spanPairs(spans) : nullptr;
}
