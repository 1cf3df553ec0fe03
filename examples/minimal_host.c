/* A minimal host of the wmfsrc plug-in, in plain C99: a stream over a FILE*, the services on
 * malloc, calloc and free, and a loop that pulls every object of a metafile, reads the rows of
 * every image, rewinds once to pull the picture again, and shuts the source down. Every block
 * the plug-in asks for is freed here, nested blocks included. After a record the plug-in cannot
 * handle (a null) it calls on, as a host may, and takes a bounded number of nulls.
 *
 *     minimal_host FILE.wmf      prints the picture's size and the objects of each pass
 *
 * Exits 0 once both passes ended with GO_END, 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wmfsrc/host.h"

/* ---- The stream: the table first, so that a slot's InputStream * is the FileStream * -------- */

typedef struct FileStream {
    InputStream table;
    FILE *file;
} FileStream;

static FILE *fileOf(InputStream *table)
{
    return ((FileStream *)table)->file;
}

/* The bytes read, which are fewer than count only at the end of the file or on an error. */
static int32_t streamRead(InputStream *table, void *dst, int32_t count)
{
    if (count <= 0)
        return 0;
    return (int32_t)fread(dst, 1, (size_t)count, fileOf(table));
}

/* 1 on success, 0 on failure. */
static int32_t streamSeek(InputStream *table, int32_t offset, int32_t whence)
{
    return fseek(fileOf(table), offset, whence == WMF_SEEK_SET ? SEEK_SET : SEEK_CUR) == 0;
}

static int32_t streamTell(InputStream *table)
{
    return (int32_t)ftell(fileOf(table));
}

/* ---- Memory -------------------------------------------------------------------------------- */

/* malloc(0) may return null, which the plug-in would take for a failure. */
static void *memAlloc(HostServices *s, uint32_t size)
{
    (void)s;
    return malloc(size ? size : 1);
}

static void *memCalloc(HostServices *s, uint32_t count, uint32_t size)
{
    (void)s;
    return count && size ? calloc(count, size) : calloc(1, 1);
}

static void *memRealloc(HostServices *s, void *block, uint32_t size)
{
    (void)s;
    return realloc(block, size ? size : 1);
}

static void memFree(HostServices *s, void *block)
{
    (void)s;
    free(block);
}

/* ---- Objects ------------------------------------------------------------------------------- */

/* The host's 16-byte header of every object: the first word holds the type. */
static int32_t typeOf(const GraphicObject *object)
{
    return (int32_t)object->hostHeader[0];
}

typedef struct ObjectSize {
    int32_t type;
    size_t size;
} ObjectSize;

/* One row for each object type of the header's list. */
#define OBJECT_SIZE(type, code, layout) {type, sizeof(layout)},
static const ObjectSize kObjectSizes[] = {WMF_OBJECT_TYPES(OBJECT_SIZE)};
#undef OBJECT_SIZE

/* A zero-filled object of the type's size; null for a type that does not exist. */
static GraphicObject *newObject(HostServices *s, int32_t type)
{
    (void)s;
    for (size_t i = 0; i < sizeof kObjectSizes / sizeof kObjectSizes[0]; ++i) {
        if (kObjectSizes[i].type != type)
            continue;
        GraphicObject *object = calloc(1, kObjectSizes[i].size);
        if (object)
            object->hostHeader[0] = (uint32_t)type;
        return object;
    }
    return NULL;
}

static void freeScanList(HostServices *s, ScanList *list);
static int32_t readStoredRow(ImageFields *image, uint8_t *row);

/* Frees the object and every block it holds. */
static void freeObject(HostServices *s, GraphicObject *object)
{
    if (!object)
        return;
    switch (typeOf(object)) {
    case GO_POLYLINE:
        free(((GoPolyline *)object)->points);
        break;
    case GO_POLYGON:
        free(((GoPolygon *)object)->points);
        break;
    case GO_REGION:
        freeScanList(s, ((GoRegion *)object)->scans);
        break;
    case GO_TEXT:
        free(((GoText *)object)->text);
        break;
    case GO_TEXT_CLIP:
        free(((GoTextClip *)object)->clipPoints);
        break;
    case GO_FONT:
        free(((GoFont *)object)->fontDesc);
        break;
    case GO_CLIP:
        freeObject(s, (GraphicObject *)((GoClip *)object)->clipShape);
        break;
    case GO_IMAGE: {
        ImageFields *image = &((GoImage *)object)->image;
        free(image->colorTable);
        /* The row reader of the plug-in's own images is the plug-in's; a copy's is ours. */
        if (image->readRow == readStoredRow)
            free(image->reader);
        break;
    }
    case GO_PATTERN:
        free(((GoPattern *)object)->image.colorTable);
        free(((GoPattern *)object)->image.reader);
        break;
    default:
        break;
    }
    free(object);
}

/* ---- The object queue: a singly linked list; an empty queue is a null handle --------------- */

typedef struct QueueNode {
    GraphicObject *object;
    struct QueueNode *next;
} QueueNode;

struct ObjectQueue {
    QueueNode *first;
    int32_t count;
};

/* Puts object before the one at index (0 the head, -1 after the tail); 1 done, 0 failed. */
static int32_t queueInsert(HostServices *s, ObjectQueue **queue, GraphicObject *object,
                           int32_t index)
{
    (void)s;
    int32_t count = *queue ? (*queue)->count : 0;
    if (index < -1 || index > count)
        return 0;
    QueueNode *node = malloc(sizeof *node);
    if (!node)
        return 0;
    if (!*queue && !(*queue = calloc(1, sizeof **queue))) {
        free(node);
        return 0;
    }
    QueueNode **at = &(*queue)->first;
    for (int32_t i = 0; i < (index < 0 ? count : index); ++i)
        at = &(*at)->next;
    node->object = object;
    node->next = *at;
    *at = node;
    ++(*queue)->count;
    return 1;
}

/* Takes out the object at index (the plug-in asks for 0 only). The queue that empties is freed
 * and its handle set to null: the plug-in reads a null handle as an empty queue. */
static GraphicObject *queueRemove(HostServices *s, ObjectQueue **queue, int32_t index)
{
    (void)s;
    if (!*queue || index < -1 || index >= (*queue)->count)
        return NULL;
    QueueNode **at = &(*queue)->first;
    for (int32_t i = 0; i < (index < 0 ? (*queue)->count - 1 : index); ++i)
        at = &(*at)->next;
    QueueNode *node = *at;
    GraphicObject *object = node->object;
    *at = node->next;
    free(node);
    if (--(*queue)->count == 0) {
        free(*queue);
        *queue = NULL;
    }
    return object;
}

/* Frees the queue and every object still in it. */
static void queueFree(HostServices *s, ObjectQueue **queue)
{
    while (*queue)
        freeObject(s, queueRemove(s, queue, 0));
}

/* ---- Point lists, colour tables, scan lists ------------------------------------------------ */

static PointList *newPointList(HostServices *s, int32_t n)
{
    (void)s;
    if (n < 0)
        return NULL;
    PointList *list = calloc(1, sizeof(PointList) + (size_t)n * sizeof(DevicePoint));
    if (list)
        list->count = n;
    return list;
}

static void freePointList(HostServices *s, PointList *list)
{
    (void)s;
    free(list);
}

/* The header keeps the entry count, for copyImage. */
static ColorTable *newColorTable(HostServices *s, int32_t n)
{
    (void)s;
    if (n < 0)
        return NULL;
    ColorTable *table = calloc(1, sizeof(ColorTable) + (size_t)n * sizeof(ColorEntry));
    if (table)
        table->hostHeader = (uint32_t)n;
    return table;
}

/* The spans of one scan entry; the entry's host bytes hold a pointer to them. */
typedef struct Spans {
    int32_t count, capacity;
    int32_t leftRight[]; /* count (left, right) pairs */
} Spans;

static Spans *spansOf(const ScanEntry *entry)
{
    Spans *spans;
    memcpy(&spans, entry->hostSpans, sizeof spans);
    return spans;
}

/* The header keeps the entry count, so that freeScanList finds every entry's spans. */
static ScanList *newScanList(HostServices *s, int32_t n)
{
    (void)s;
    if (n < 0)
        return NULL;
    ScanList *list = calloc(1, sizeof(ScanList) + (size_t)n * sizeof(ScanEntry));
    if (list)
        list->hostHeader = (uint32_t)n;
    return list;
}

static int32_t addScanSpan(HostServices *s, ScanEntry *entry, int32_t left, int32_t right)
{
    (void)s;
    Spans *spans = spansOf(entry);
    if (!spans || spans->count == spans->capacity) {
        int32_t capacity = spans ? 2 * spans->capacity : 4;
        Spans *grown = realloc(spans, sizeof(Spans) + 2 * sizeof(int32_t) * (size_t)capacity);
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

static void freeScanList(HostServices *s, ScanList *list)
{
    (void)s;
    if (!list)
        return;
    for (uint32_t i = 0; i < list->hostHeader; ++i)
        free(spansOf(&list->entry[i]));
    free(list);
}

/* ---- Image copies: every row pulled now, served later from the copy's own storage ---------- */

typedef struct StoredRows {
    uint32_t rows, rowBytes, nextRow;
    uint8_t pixels[];
} StoredRows;

static int32_t readStoredRow(ImageFields *image, uint8_t *row)
{
    StoredRows *stored = image->reader;
    if (!stored || stored->nextRow >= stored->rows)
        return -1;
    memcpy(row, stored->pixels + (size_t)stored->nextRow * stored->rowBytes, stored->rowBytes);
    ++stored->nextRow;
    return (int32_t)(stored->rows - stored->nextRow);
}

/* A GO_IMAGE that owns its pixels and colour table; the source's rows are all read here, as
 * its reader lasts only as long as this call. Rows the source does not deliver stay zero. */
static GraphicObject *copyImage(HostServices *s, GraphicObject *object)
{
    ImageFields *source = &((GoImage *)object)->image;
    if (typeOf(object) != GO_IMAGE || !source->readRow)
        return NULL;
    GoImage *copy = (GoImage *)newObject(s, GO_IMAGE);
    StoredRows *stored = calloc(1, sizeof(StoredRows) + (size_t)source->height * source->rowBytes);
    ColorTable *colors = NULL;
    if (source->colorTable) {
        colors = newColorTable(s, (int32_t)source->colorTable->hostHeader);
        if (colors)
            memcpy(colors->entry, source->colorTable->entry,
                   source->colorTable->hostHeader * sizeof(ColorEntry));
    }
    if (!copy || !stored || (source->colorTable && !colors)) {
        free(copy);
        free(stored);
        free(colors);
        return NULL;
    }
    stored->rows = source->height;
    stored->rowBytes = source->rowBytes;
    for (uint32_t r = 0; r < source->height; ++r)
        if (source->readRow(source, stored->pixels + (size_t)r * source->rowBytes) <= 0)
            break;
    copy->image = *source;
    copy->image.colorTable = colors;
    copy->image.readRow = readStoredRow;
    copy->image.reader = stored;
    return &copy->object;
}

/* ---- Transforms ---------------------------------------------------------------------------- */

static void transformReset(Transform *t)
{
    memset(t, 0, sizeof *t);
    t->element[0] = t->element[4] = 1.0;
}

/* To the nearest integer, halves away from zero. */
static int32_t rounded(double value)
{
    return (int32_t)(value < 0 ? value - 0.5 : value + 0.5);
}

static void transformPoint(int32_t point[2], Transform *t)
{
    point[0] = rounded(point[0] * t->element[0] + t->element[6]);
    point[1] = rounded(point[1] * t->element[4] + t->element[7]);
}

/* ---- The host ------------------------------------------------------------------------------ */

/* Reads every row of an image; they must be read before the next getWMFobject. */
static uint32_t readImageRows(ImageFields *image)
{
    uint8_t *row = malloc(image->rowBytes ? image->rowBytes : 1);
    uint32_t delivered = 0;
    if (!row)
        return 0;
    for (int32_t left = 1; left > 0 && image->readRow;) {
        left = image->readRow(image, row);
        if (left >= 0)
            ++delivered;
    }
    free(row);
    return delivered;
}

/* A null from getWMFobject means that a record could not be handled; calling on reads the
 * records behind it, and GO_END still ends the picture. A stream or memory that keeps failing
 * would fail every call, so the host gives up after this many nulls in a row, or in all. */
enum { MAX_NULLS_IN_A_ROW = 16, MAX_NULLS = 1000 };

/* Pulls objects until GO_END, calling on after each null within the bounds; 1 if the picture
 * ended with GO_END. */
static int pullPicture(WMFsrc *src, int pass)
{
    unsigned long objects = 0, rows = 0, nulls = 0, nullsInARow = 0;
    int32_t type = 0;
    while (type != GO_END && nullsInARow < MAX_NULLS_IN_A_ROW && nulls < MAX_NULLS) {
        GraphicObject *object = getWMFobject(src);
        if (!object) {
            ++nulls;
            ++nullsInARow;
            continue;
        }
        nullsInARow = 0;
        type = typeOf(object);
        if (type != GO_END)
            ++objects;
        if (type == GO_IMAGE)
            rows += readImageRows(&((GoImage *)object)->image);
        freeObject(((WMFsrcHeader *)src)->services, object); /* every object is the host's */
    }
    printf("pass %d: objects %lu, image rows %lu, nulls %lu%s\n", pass, objects, rows, nulls,
           type == GO_END ? "" : ", ended early");
    return type == GO_END;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.wmf\n", argv[0]);
        return 2;
    }
    FileStream stream;
    memset(&stream, 0, sizeof stream); /* streamOpen and streamClose stay null: not needed */
    stream.table.streamRead = streamRead;
    stream.table.streamSeek = streamSeek;
    stream.table.streamTell = streamTell;
    stream.file = fopen(argv[1], "rb");
    if (!stream.file) {
        perror(argv[1]);
        return 1;
    }

    HostServices services;
    memset(&services, 0, sizeof services);
    services.memAlloc = memAlloc;
    services.memCalloc = memCalloc;
    services.memRealloc = memRealloc;
    services.memFree = memFree;
    services.newObject = newObject;
    services.freeObject = freeObject;
    services.queueInsert = queueInsert;
    services.queueRemove = queueRemove;
    services.queueFree = queueFree;
    services.newColorTable = newColorTable;
    services.newPointList = newPointList;
    services.freePointList = freePointList;
    services.newScanList = newScanList;
    services.addScanSpan = addScanSpan;
    services.freeScanList = freeScanList;
    services.copyImage = copyImage;
    services.transformReset = transformReset;
    services.transformPoint = transformPoint;

    PictureInfo info;
    memset(&info, 0, sizeof info);
    info.services = &services;
    WMFsrc *src = startSrcWMF(&stream.table, &info);
    if (!src) {
        fprintf(stderr, "%s: not a metafile the plug-in can read\n", argv[1]);
        fclose(stream.file);
        return 1;
    }
    printf("%d x %d device units, %.2f x %.2f inches\n", info.pixelWidth, info.pixelHeight,
           info.widthInches, info.heightInches);

    int ok = pullPicture(src, 1);
    WMFsrcHeader *header = (WMFsrcHeader *)src;
    if (header->rewind(src, 1))
        ok = pullPicture(src, 2) && ok;
    else
        ok = 0, fprintf(stderr, "%s: the rewind failed\n", argv[1]);
    shutDownWMFsrc(src);
    fclose(stream.file);
    return ok ? 0 : 1;
}
