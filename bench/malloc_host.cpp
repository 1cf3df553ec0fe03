// The malloc host's slots, plain C in all but name: each one allocates or frees with the C
// library, as a host written against host.h in an afternoon would.
#include "bench/malloc_host.h"

#include <stdlib.h>
#include <string.h>

#include "host/services.h"

namespace wmfbench {

namespace {

// malloc(0) may return null, which the plug-in would take for a failure.
void *memAlloc(HostServices *, uint32_t size)
{
    return malloc(size ? size : 1);
}

void *memCalloc(HostServices *, uint32_t count, uint32_t size)
{
    return count && size ? calloc(count, size) : calloc(1, 1);
}

void *memRealloc(HostServices *, void *block, uint32_t size)
{
    return realloc(block, size ? size : 1);
}

void memFree(HostServices *, void *block)
{
    free(block);
}

// ---- Objects ------------------------------------------------------------------------------

struct ObjectSize {
    int32_t type;
    size_t size;
};

constexpr ObjectSize kObjectSizes[] = {
    {GO_END, sizeof(GoEnd)},
    {GO_POLYLINE, sizeof(GoPolyline)},
    {GO_CIRCLE_ARC, sizeof(GoCircleArc)},
    {GO_ELLIPSE_ARC, sizeof(GoEllipseArc)},
    {GO_POLYGON, sizeof(GoPolygon)},
    {GO_RECT, sizeof(GoRect)},
    {GO_ROUNDRECT, sizeof(GoRoundRect)},
    {GO_CIRCLE, sizeof(GoCircle)},
    {GO_ELLIPSE, sizeof(GoEllipse)},
    {GO_CIRCLE_PIE, sizeof(GoCirclePie)},
    {GO_ELLIPSE_PIE, sizeof(GoEllipsePie)},
    {GO_REGION, sizeof(GoRegion)},
    {GO_TEXT, sizeof(GoText)},
    {GO_IMAGE, sizeof(GoImage)},
    {GO_PATTERN, sizeof(GoPattern)},
    {GO_CLIP, sizeof(GoClip)},
    {GO_PEN, sizeof(GoPen)},
    {GO_FILL, sizeof(GoFill)},
    {GO_FONT, sizeof(GoFont)},
    {GO_TEXT_CLIP, sizeof(GoTextClip)},
};

int32_t typeOf(const GraphicObject *object)
{
    return wmfhost::objectType(object);
}

GraphicObject *newObject(HostServices *, int32_t type)
{
    for (const ObjectSize &entry : kObjectSizes) {
        if (entry.type != type)
            continue;
        auto *object = static_cast<GraphicObject *>(calloc(1, entry.size));
        if (object) {
            object->hostHeader[0] = wmfhost::kObjectMagic;
            object->hostHeader[1] = uint32_t(type);
        }
        return object;
    }
    return nullptr;
}

void freeScanList(HostServices *, ScanList *list);
int32_t readStoredRow(ImageFields *image, uint8_t *row);

void freeObject(HostServices *services, GraphicObject *object)
{
    if (!object)
        return;
    switch (typeOf(object)) {
    case GO_POLYLINE:
        free(reinterpret_cast<GoPolyline *>(object)->points);
        break;
    case GO_POLYGON:
        free(reinterpret_cast<GoPolygon *>(object)->points);
        break;
    case GO_REGION:
        freeScanList(services, reinterpret_cast<GoRegion *>(object)->scans);
        break;
    case GO_TEXT:
        free(reinterpret_cast<GoText *>(object)->text);
        break;
    case GO_TEXT_CLIP:
        free(reinterpret_cast<GoTextClip *>(object)->clipPoints);
        break;
    case GO_FONT:
        free(reinterpret_cast<GoFont *>(object)->fontDesc);
        break;
    case GO_CLIP:
        freeObject(services, reinterpret_cast<GraphicObject *>(
                                 reinterpret_cast<GoClip *>(object)->clipShape));
        break;
    case GO_IMAGE: {
        ImageFields &image = reinterpret_cast<GoImage *>(object)->image;
        free(image.colorTable);
        // The row reader of the plug-in's own images is the plug-in's; a copy's is ours.
        if (image.readRow == readStoredRow)
            free(image.reader);
        break;
    }
    case GO_PATTERN:
        free(reinterpret_cast<GoPattern *>(object)->image.colorTable);
        free(reinterpret_cast<GoPattern *>(object)->image.reader);
        break;
    default:
        break;
    }
    free(object);
}

// ---- The object queue: a linked list with its tail kept; an empty queue is a null handle ----
// The handle is opaque to the plug-in; this host's queue stands behind it under a name of its
// own, as the reference host defines ObjectQueue itself.

struct QueueNode {
    GraphicObject *object;
    QueueNode *next;
};

struct Queue {
    QueueNode *first;
    QueueNode *last;
    int32_t count;
};

Queue *queueOf(ObjectQueue *handle)
{
    return reinterpret_cast<Queue *>(handle);
}
ObjectQueue *handleOf(Queue *queue)
{
    return reinterpret_cast<ObjectQueue *>(queue);
}

int32_t queueInsert(HostServices *, ObjectQueue **handle, GraphicObject *object, int32_t index)
{
    Queue *q = queueOf(*handle);
    const int32_t count = q ? q->count : 0;
    if (index < -1 || index > count)
        return 0;
    auto *node = static_cast<QueueNode *>(malloc(sizeof(QueueNode)));
    if (!node)
        return 0;
    if (!q) {
        q = static_cast<Queue *>(calloc(1, sizeof(Queue)));
        if (!q) {
            free(node);
            return 0;
        }
        *handle = handleOf(q);
    }
    node->object = object;
    if (index == -1 || index == count) {
        node->next = nullptr;
        if (q->last)
            q->last->next = node;
        else
            q->first = node;
        q->last = node;
    } else {
        QueueNode **at = &q->first;
        for (int32_t i = 0; i < index; ++i)
            at = &(*at)->next;
        node->next = *at;
        *at = node;
    }
    ++q->count;
    return 1;
}

// The queue that empties is freed and its handle set to null, as the plug-in expects.
GraphicObject *queueRemove(HostServices *, ObjectQueue **handle, int32_t index)
{
    Queue *q = queueOf(*handle);
    if (!q || index < 0 || index >= q->count)
        return nullptr;
    QueueNode **at = &q->first;
    QueueNode *before = nullptr;
    for (int32_t i = 0; i < index; ++i) {
        before = *at;
        at = &(*at)->next;
    }
    QueueNode *node = *at;
    GraphicObject *object = node->object;
    *at = node->next;
    if (q->last == node)
        q->last = before;
    free(node);
    if (--q->count == 0) {
        free(q);
        *handle = nullptr;
    }
    return object;
}

void queueFree(HostServices *services, ObjectQueue **handle)
{
    while (*handle)
        freeObject(services, queueRemove(services, handle, 0));
}

// ---- Point lists, colour tables, scan lists -----------------------------------------------

PointList *newPointList(HostServices *, int32_t n)
{
    if (n < 0)
        return nullptr;
    auto *list = static_cast<PointList *>(
        malloc(sizeof(PointList) + size_t(n) * sizeof(DevicePoint)));
    if (list)
        list->count = n;
    return list;
}

void freePointList(HostServices *, PointList *list)
{
    free(list);
}

// The header keeps the entry count, for copyImage.
ColorTable *newColorTable(HostServices *, int32_t n)
{
    if (n < 0)
        return nullptr;
    auto *table = static_cast<ColorTable *>(
        calloc(1, sizeof(ColorTable) + size_t(n) * sizeof(ColorEntry)));
    if (table)
        table->hostHeader = uint32_t(n);
    return table;
}

// The spans of one scan entry; the entry's host bytes hold a pointer to them.
struct Spans {
    int32_t count, capacity;
    int32_t leftRight[]; // count (left, right) pairs
};

Spans *spansOf(const ScanEntry *entry)
{
    Spans *spans;
    memcpy(&spans, entry->hostSpans, sizeof spans);
    return spans;
}

// The header keeps the entry count, so that freeScanList finds every entry's spans.
ScanList *newScanList(HostServices *, int32_t n)
{
    if (n < 0)
        return nullptr;
    auto *list = static_cast<ScanList *>(
        calloc(1, sizeof(ScanList) + size_t(n) * sizeof(ScanEntry)));
    if (list)
        list->hostHeader = uint32_t(n);
    return list;
}

int32_t addScanSpan(HostServices *, ScanEntry *entry, int32_t left, int32_t right)
{
    Spans *spans = spansOf(entry);
    if (!spans || spans->count == spans->capacity) {
        const int32_t capacity = spans ? 2 * spans->capacity : 4;
        auto *grown = static_cast<Spans *>(
            realloc(spans, sizeof(Spans) + 2 * sizeof(int32_t) * size_t(capacity)));
        if (!grown)
            return 0;
        if (!spans)
            grown->count = 0;
        grown->capacity = capacity;
        spans = grown;
        memcpy(entry->hostSpans, &spans, sizeof spans);
    }
    spans->leftRight[2 * spans->count] = left;
    spans->leftRight[2 * spans->count + 1] = right;
    ++spans->count;
    return 1;
}

void freeScanList(HostServices *, ScanList *list)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->hostHeader; ++i)
        free(spansOf(&list->entry[i]));
    free(list);
}

// ---- Image copies: every row pulled now, served later from the copy's own storage ---------

struct StoredRows {
    uint32_t rows, rowBytes, nextRow;
    uint8_t pixels[];
};

int32_t readStoredRow(ImageFields *image, uint8_t *row)
{
    auto *stored = static_cast<StoredRows *>(image->reader);
    if (!stored || stored->nextRow >= stored->rows)
        return -1;
    memcpy(row, stored->pixels + size_t(stored->nextRow) * stored->rowBytes, stored->rowBytes);
    ++stored->nextRow;
    return int32_t(stored->rows - stored->nextRow);
}

// The source's rows are all read here, as its reader lasts only as long as this call; rows it
// does not deliver stay zero.
GraphicObject *copyImage(HostServices *services, GraphicObject *object)
{
    ImageFields &source = reinterpret_cast<GoImage *>(object)->image;
    if (typeOf(object) != GO_IMAGE || !source.readRow)
        return nullptr;
    auto *copy = reinterpret_cast<GoImage *>(newObject(services, GO_IMAGE));
    auto *stored = static_cast<StoredRows *>(
        calloc(1, sizeof(StoredRows) + size_t(source.height) * source.rowBytes));
    ColorTable *colors = nullptr;
    if (source.colorTable) {
        colors = newColorTable(services, int32_t(source.colorTable->hostHeader));
        if (colors)
            memcpy(colors->entry, source.colorTable->entry,
                   source.colorTable->hostHeader * sizeof(ColorEntry));
    }
    if (!copy || !stored || (source.colorTable && !colors)) {
        free(copy);
        free(stored);
        free(colors);
        return nullptr;
    }
    stored->rows = source.height;
    stored->rowBytes = source.rowBytes;
    for (uint32_t r = 0; r < source.height; ++r)
        if (source.readRow(&source, stored->pixels + size_t(r) * source.rowBytes) <= 0)
            break;
    copy->image = source;
    copy->image.colorTable = colors;
    copy->image.readRow = readStoredRow;
    copy->image.reader = stored;
    return &copy->object;
}

// ---- Transforms ---------------------------------------------------------------------------

void transformReset(Transform *transform)
{
    memset(transform, 0, sizeof *transform);
    transform->element[0] = transform->element[4] = 1.0;
}

// To the nearest integer, halves away from zero.
int32_t rounded(double value)
{
    return int32_t(value < 0 ? value - 0.5 : value + 0.5);
}

void transformPoint(int32_t point[2], Transform *transform)
{
    point[0] = rounded(point[0] * transform->element[0] + transform->element[6]);
    point[1] = rounded(point[1] * transform->element[4] + transform->element[7]);
}

} // namespace

MallocHost::MallocHost()
{
    memset(&table_, 0, sizeof table_);
    table_.memAlloc = memAlloc;
    table_.memCalloc = memCalloc;
    table_.memRealloc = memRealloc;
    table_.memFree = memFree;
    table_.newObject = newObject;
    table_.freeObject = freeObject;
    table_.queueInsert = queueInsert;
    table_.queueRemove = queueRemove;
    table_.queueFree = queueFree;
    table_.newColorTable = newColorTable;
    table_.newPointList = newPointList;
    table_.freePointList = freePointList;
    table_.newScanList = newScanList;
    table_.addScanSpan = addScanSpan;
    table_.freeScanList = freeScanList;
    table_.copyImage = copyImage;
    table_.transformReset = transformReset;
    table_.transformPoint = transformPoint;
}

} // namespace wmfbench
