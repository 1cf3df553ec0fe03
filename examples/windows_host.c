/* A Windows host of the wmfsrc plug-in, in plain C99: it loads wmfsrc.dll at run time, reads a
 * metafile through a stream over a FILE *, prints the type of every object, rewinds, prints
 * them again and shuts the source down. Every block the plug-in asks for is counted, and the
 * leak report at the end says whether any is still allocated. After a record the plug-in cannot
 * handle (a null) it calls on, as a host may, and takes a bounded number of nulls.
 *
 *     windows_host FILE.wmf      the picture's size, then one line per object of each pass
 *
 * The DLL is looked for beside this program only, never in the current directory or on the
 * PATH, so that no other file of that name is loaded in its place. The exports and every slot
 * of the tables use the C calling convention, the compiler's default.
 * Exits 0 once both passes ended with GO_END and nothing leaked, 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "wmfsrc/host.h"

/* ---- The entries, found in the DLL by name ------------------------------------------------- */

typedef struct Entries {
    HMODULE dll;
    WMFstart startSrcWMF;
    WMFgetObject getWMFobject;
    WMFshutDown shutDownWMFsrc;
} Entries;

/* GetProcAddress hands out a FARPROC; the cast through void * names the real type. */
static void *entry(HMODULE dll, const char *name)
{
    FARPROC address = GetProcAddress(dll, name);
    void *pointer;
    memcpy(&pointer, &address, sizeof pointer);
    return pointer;
}

/* 1 with every entry found; 0 after saying what is missing. */
static int loadEntries(Entries *e)
{
    e->dll = LoadLibraryExA("wmfsrc.dll", NULL, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (!e->dll) {
        fprintf(stderr, "cannot load wmfsrc.dll from this program's directory (error %lu)\n",
                (unsigned long)GetLastError());
        return 0;
    }
    e->startSrcWMF = (WMFstart)entry(e->dll, "startSrcWMF");
    e->getWMFobject = (WMFgetObject)entry(e->dll, "getWMFobject");
    e->shutDownWMFsrc = (WMFshutDown)entry(e->dll, "shutDownWMFsrc");
    if (e->startSrcWMF && e->getWMFobject && e->shutDownWMFsrc)
        return 1;
    fprintf(stderr, "wmfsrc.dll lacks startSrcWMF, getWMFobject or shutDownWMFsrc\n");
    FreeLibrary(e->dll);
    return 0;
}

/* ---- Counted memory: every block of the host goes through these ---------------------------- */

static long liveBlocks;

/* A request of 0 bytes still gets a block: null would read as a failure. */
static void *allocate(size_t size)
{
    void *block = malloc(size ? size : 1);
    liveBlocks += block != NULL;
    return block;
}

static void *allocateZeroed(size_t count, size_t size)
{
    void *block = count && size ? calloc(count, size) : calloc(1, 1);
    liveBlocks += block != NULL;
    return block;
}

static void *reallocate(void *block, size_t size)
{
    void *moved = realloc(block, size ? size : 1);
    liveBlocks += !block && moved;
    return moved;
}

static void release(void *block)
{
    liveBlocks -= block != NULL;
    free(block);
}

static void *memAlloc(HostServices *s, uint32_t size)
{
    (void)s;
    return allocate(size);
}
static void *memCalloc(HostServices *s, uint32_t count, uint32_t size)
{
    (void)s;
    return allocateZeroed(count, size);
}
static void *memRealloc(HostServices *s, void *block, uint32_t size)
{
    (void)s;
    return reallocate(block, size);
}
static void memFree(HostServices *s, void *block)
{
    (void)s;
    release(block);
}

/* ---- Objects: the type in the first word of the host's header ------------------------------ */

typedef struct ObjectType {
    int32_t type;
    size_t size;
    const char *name;
} ObjectType;

static const ObjectType kObjectTypes[] = {
    {GO_END, sizeof(GoEnd), "GO_END"},
    {GO_POLYLINE, sizeof(GoPolyline), "GO_POLYLINE"},
    {GO_CIRCLE_ARC, sizeof(GoCircleArc), "GO_CIRCLE_ARC"},
    {GO_ELLIPSE_ARC, sizeof(GoEllipseArc), "GO_ELLIPSE_ARC"},
    {GO_POLYGON, sizeof(GoPolygon), "GO_POLYGON"},
    {GO_RECT, sizeof(GoRect), "GO_RECT"},
    {GO_ROUNDRECT, sizeof(GoRoundRect), "GO_ROUNDRECT"},
    {GO_CIRCLE, sizeof(GoCircle), "GO_CIRCLE"},
    {GO_ELLIPSE, sizeof(GoEllipse), "GO_ELLIPSE"},
    {GO_CIRCLE_PIE, sizeof(GoCirclePie), "GO_CIRCLE_PIE"},
    {GO_ELLIPSE_PIE, sizeof(GoEllipsePie), "GO_ELLIPSE_PIE"},
    {GO_REGION, sizeof(GoRegion), "GO_REGION"},
    {GO_TEXT, sizeof(GoText), "GO_TEXT"},
    {GO_IMAGE, sizeof(GoImage), "GO_IMAGE"},
    {GO_PATTERN, sizeof(GoPattern), "GO_PATTERN"},
    {GO_CLIP, sizeof(GoClip), "GO_CLIP"},
    {GO_PEN, sizeof(GoPen), "GO_PEN"},
    {GO_FILL, sizeof(GoFill), "GO_FILL"},
    {GO_FONT, sizeof(GoFont), "GO_FONT"},
    {GO_TEXT_CLIP, sizeof(GoTextClip), "GO_TEXT_CLIP"},
};

static const ObjectType *objectType(int32_t type)
{
    for (size_t i = 0; i < sizeof kObjectTypes / sizeof kObjectTypes[0]; ++i)
        if (kObjectTypes[i].type == type)
            return &kObjectTypes[i];
    return NULL;
}

static int32_t typeOf(const GraphicObject *object)
{
    return (int32_t)object->hostHeader[0];
}

static GraphicObject *newObject(HostServices *s, int32_t type)
{
    (void)s;
    const ObjectType *known = objectType(type);
    GraphicObject *object = known ? allocateZeroed(1, known->size) : NULL;
    if (object)
        object->hostHeader[0] = (uint32_t)type;
    return object;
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
        release(((GoPolyline *)object)->points);
        break;
    case GO_POLYGON:
        release(((GoPolygon *)object)->points);
        break;
    case GO_REGION:
        freeScanList(s, ((GoRegion *)object)->scans);
        break;
    case GO_TEXT:
        release(((GoText *)object)->text);
        break;
    case GO_TEXT_CLIP:
        release(((GoTextClip *)object)->clipPoints);
        break;
    case GO_FONT:
        release(((GoFont *)object)->fontDesc);
        break;
    case GO_CLIP:
        freeObject(s, (GraphicObject *)((GoClip *)object)->clipShape);
        break;
    case GO_IMAGE: {
        ImageFields *image = &((GoImage *)object)->image;
        release(image->colorTable);
        /* The row reader of the plug-in's own images is the plug-in's; a copy's is ours. */
        if (image->readRow == readStoredRow)
            release(image->reader);
        break;
    }
    case GO_PATTERN:
        release(((GoPattern *)object)->image.colorTable);
        release(((GoPattern *)object)->image.reader);
        break;
    default:
        break;
    }
    release(object);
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
    QueueNode *node = allocate(sizeof *node);
    if (!node)
        return 0;
    if (!*queue && !(*queue = allocateZeroed(1, sizeof **queue))) {
        release(node);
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

/* Takes out the object at index; the queue that empties is freed and its handle set to null. */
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
    release(node);
    if (--(*queue)->count == 0) {
        release(*queue);
        *queue = NULL;
    }
    return object;
}

static void queueFree(HostServices *s, ObjectQueue **queue)
{
    while (*queue)
        freeObject(s, queueRemove(s, queue, 0));
}

/* ---- Point lists, colour tables, scan lists ------------------------------------------------ */

static PointList *newPointList(HostServices *s, int32_t n)
{
    (void)s;
    PointList *list = n < 0
                          ? NULL
                          : allocateZeroed(1, sizeof(PointList) + (size_t)n * sizeof(DevicePoint));
    if (list)
        list->count = n;
    return list;
}

static void freePointList(HostServices *s, PointList *list)
{
    (void)s;
    release(list);
}

/* The header keeps the entry count, for copyImage. */
static ColorTable *newColorTable(HostServices *s, int32_t n)
{
    (void)s;
    ColorTable *table = n < 0 ? NULL
                              : allocateZeroed(1,
                                               sizeof(ColorTable) + (size_t)n * sizeof(ColorEntry));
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
    ScanList *list = n < 0 ? NULL
                           : allocateZeroed(1, sizeof(ScanList) + (size_t)n * sizeof(ScanEntry));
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
        Spans *grown = reallocate(spans, sizeof(Spans) + 2 * sizeof(int32_t) * (size_t)capacity);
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
        release(spansOf(&list->entry[i]));
    release(list);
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
    StoredRows *stored = allocateZeroed(1, sizeof(StoredRows) +
                                               (size_t)source->height * source->rowBytes);
    ColorTable *colors = NULL;
    if (source->colorTable) {
        colors = newColorTable(s, (int32_t)source->colorTable->hostHeader);
        if (colors)
            memcpy(colors->entry, source->colorTable->entry,
                   source->colorTable->hostHeader * sizeof(ColorEntry));
    }
    if (!copy || !stored || (source->colorTable && !colors)) {
        release(copy);
        release(stored);
        release(colors);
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

/* ---- The stream: the table first, so that a slot's InputStream * is the FileStream * -------- */

typedef struct FileStream {
    InputStream table;
    FILE *file;
} FileStream;

static FILE *fileOf(InputStream *table)
{
    return ((FileStream *)table)->file;
}

static int32_t streamRead(InputStream *table, void *dst, int32_t count)
{
    return count <= 0 ? 0 : (int32_t)fread(dst, 1, (size_t)count, fileOf(table));
}

static int32_t streamSeek(InputStream *table, int32_t offset, int32_t whence)
{
    return fseek(fileOf(table), offset, whence == WMF_SEEK_SET ? SEEK_SET : SEEK_CUR) == 0;
}

static int32_t streamTell(InputStream *table)
{
    return (int32_t)ftell(fileOf(table));
}

/* ---- The host ------------------------------------------------------------------------------ */

/* A null from getWMFobject means that a record could not be handled; calling on reads the
 * records behind it, and GO_END still ends the picture. A stream or memory that keeps failing
 * would fail every call, so the host gives up after this many nulls in a row, or in all. */
enum { MAX_NULLS_IN_A_ROW = 16, MAX_NULLS = 1000 };

/* Prints the type of every object until GO_END, and "null" for each null, calling on within the
 * bounds; 1 if the picture ended with GO_END. An image's rows must be read (or left) before the
 * next call: this host only names it. */
static int printPicture(const Entries *e, WMFsrc *src, int pass)
{
    HostServices *services = ((WMFsrcHeader *)src)->services;
    unsigned long objects = 0, nulls = 0, nullsInARow = 0;
    int32_t type = 0;
    printf("pass %d\n", pass);
    while (type != GO_END && nullsInARow < MAX_NULLS_IN_A_ROW && nulls < MAX_NULLS) {
        GraphicObject *object = e->getWMFobject(src);
        if (!object) {
            printf("  null\n");
            ++nulls;
            ++nullsInARow;
            continue;
        }
        nullsInARow = 0;
        type = typeOf(object);
        if (type != GO_END)
            ++objects;
        const ObjectType *known = objectType(type);
        printf("  %s\n", known ? known->name : "unknown");
        freeObject(services, object); /* every object is the host's */
    }
    printf("pass %d: objects %lu, nulls %lu%s\n", pass, objects, nulls,
           type == GO_END ? "" : ", ended early");
    return type == GO_END;
}

static HostServices makeServices(void)
{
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
    return services;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.wmf\n", argv[0]);
        return 2;
    }
    Entries e;
    if (!loadEntries(&e))
        return 1;
    FileStream stream;
    memset(&stream, 0, sizeof stream); /* streamOpen and streamClose stay null: not needed */
    stream.table.streamRead = streamRead;
    stream.table.streamSeek = streamSeek;
    stream.table.streamTell = streamTell;
    stream.file = fopen(argv[1], "rb");
    if (!stream.file) {
        perror(argv[1]);
        FreeLibrary(e.dll);
        return 1;
    }
    HostServices services = makeServices();
    PictureInfo info;
    memset(&info, 0, sizeof info);
    info.services = &services;

    int ok = 0;
    WMFsrc *src = e.startSrcWMF(&stream.table, &info);
    if (src) {
        printf("%d x %d device units\n", info.pixelWidth, info.pixelHeight);
        ok = printPicture(&e, src, 1);
        if (((WMFsrcHeader *)src)->rewind(src, 1))
            ok = printPicture(&e, src, 2) && ok;
        else
            ok = 0, fprintf(stderr, "%s: the rewind failed\n", argv[1]);
        e.shutDownWMFsrc(src);
    } else {
        fprintf(stderr, "%s: not a metafile the plug-in can read\n", argv[1]);
    }
    fclose(stream.file);
    FreeLibrary(e.dll);

    if (liveBlocks == 0)
        printf("leak report: clean\n");
    else
        printf("leak report: %ld blocks still allocated\n", liveBlocks);
    return ok && liveBlocks == 0 ? 0 : 1;
}
