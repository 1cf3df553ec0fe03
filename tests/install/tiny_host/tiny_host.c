/* The smallest host of the wmfsrc plug-in: services on malloc, a file stream on stdio. It opens
 * a metafile, prints its size and the type of every object until GO_END. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "wmfsrc/host.h"

/* A singly linked cell. The queue allocates and frees the cell itself, while the object it points
   to passes to whoever removes it. */
typedef struct Node {
    GraphicObject *object;
    struct Node *next;
} Node;

/* An empty queue is normally a NULL pointer: queueInsert allocates this header on first use, and
   queueRemove frees it along with the last node. */
struct ObjectQueue {
    Node *head;
};

typedef struct {
    InputStream table; /* first, so that the table recovers the stream */
    FILE *file;
} FileStream;

static void *memAlloc(HostServices *s, uint32_t size)
{
    (void)s;
    /* malloc(0) may return NULL, which a caller could not tell from running out of memory, so a
       request for 0 bytes becomes 1. */
    return malloc(size ? size : 1);
}
static void *memCalloc(HostServices *s, uint32_t n, uint32_t size)
{
    (void)s;
    return calloc(n ? n : 1, size ? size : 1);
}
static void *memRealloc(HostServices *s, void *b, uint32_t size)
{
    (void)s;
    return realloc(b, size ? size : 1);
}
static void memFree(HostServices *s, void *b)
{
    (void)s;
    free(b);
}

/* Objects of every type get the same 256 zeroed bytes, with the type in the first 32-bit word,
   where main reads it back. */
static GraphicObject *newObject(HostServices *s, int32_t type)
{
    (void)s;
    uint32_t *o = calloc(1, 256);
    if (o)
        o[0] = (uint32_t)type;
    return (GraphicObject *)o;
}

static void freeObject(HostServices *s, GraphicObject *o)
{
    (void)s;
    free(o);
}

static int32_t queueInsert(HostServices *s, ObjectQueue **q, GraphicObject *o, int32_t index)
{
    (void)s;
    if (!*q && !(*q = calloc(1, sizeof **q)))
        return 0;
    Node *node = malloc(sizeof *node);
    if (!node)
        return 0;
    node->object = o;
    /* Walking a pointer to the link, not to the node, lets one insertion serve an empty list, the
       front and the end. Index 0 goes in front and any other index appends: with A, B queued, C
       gives C, A, B at 0 but A, B, C at 1. */
    Node **at = &(*q)->head;
    if (index != 0)
        while (*at)
            at = &(*at)->next;
    node->next = *at;
    *at = node;
    return 1;
}

/* Takes the head whatever the index, and hands the object over to the caller. NULL means there was
   nothing to remove. */
static GraphicObject *queueRemove(HostServices *s, ObjectQueue **q, int32_t index)
{
    (void)s;
    (void)index;
    if (!*q || !(*q)->head)
        return NULL;
    Node *node = (*q)->head;
    GraphicObject *o = node->object;
    (*q)->head = node->next;
    free(node);
    if (!(*q)->head) {
        free(*q);
        *q = NULL;
    }
    return o;
}

static void queueFree(HostServices *s, ObjectQueue **q)
{
    GraphicObject *o;
    /* The last removal also frees the queue and clears *q, so nothing is left to release after the
       loop. */
    while ((o = queueRemove(s, q, 0)))
        free(o);
}

static PointList *newPointList(HostServices *s, int32_t n)
{
    (void)s;
    /* Four bytes of count, then eight per point: 3 points take 28 bytes. A count of zero or less
       gets the header alone, and the points start uninitialised. */
    PointList *list = malloc(4 + 8 * (size_t)(n > 0 ? n : 0));
    if (list)
        list->count = n;
    return list;
}

static void freePointList(HostServices *s, PointList *list)
{
    (void)s;
    free(list);
}
static ColorTable *newColorTable(HostServices *s, int32_t n)
{
    (void)s;
    return calloc(1, 4 + 3 * (size_t)n);
}
static ScanList *newScanList(HostServices *s, int32_t n)
{
    (void)s;
    return calloc(1, 4 + 20 * (size_t)n);
}
static int32_t addScanSpan(HostServices *s, ScanEntry *e, int32_t l, int32_t r)
{
    (void)s;
    (void)e;
    (void)l;
    (void)r;
    return 1;
}
static void freeScanList(HostServices *s, ScanList *list)
{
    (void)s;
    free(list);
}
static GraphicObject *copyImage(HostServices *s, GraphicObject *image)
{
    (void)s;
    (void)image;
    return NULL;
}

static void transformReset(Transform *t)
{
    memset(t, 0, sizeof *t);
    t->element[0] = t->element[4] = 1.0;
}

static void transformPoint(int32_t p[2], Transform *t)
{
    /* Only scale and offset take part. The casts below truncate toward zero, so half is first
       added away from zero: 2.5 becomes 3 and -2.5 becomes -3. */
    double x = p[0] * t->element[0] + t->element[6], y = p[1] * t->element[4] + t->element[7];
    p[0] = (int32_t)(x < 0 ? x - 0.5 : x + 0.5);
    p[1] = (int32_t)(y < 0 ? y - 0.5 : y + 0.5);
}

static int32_t streamRead(InputStream *t, void *dst, int32_t n)
{
    return (int32_t)fread(dst, 1, (size_t)n, ((FileStream *)t)->file);
}
static int32_t streamSeek(InputStream *t, int32_t off, int32_t whence)
{
    /* fseek returns 0 on success, so the comparison turns that into 1. Any origin other than
       WMF_SEEK_SET counts from the current position. */
    return fseek(((FileStream *)t)->file, off, whence == WMF_SEEK_SET ? SEEK_SET : SEEK_CUR) == 0;
}
static int32_t streamTell(InputStream *t)
{
    return (int32_t)ftell(((FileStream *)t)->file);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    FileStream stream = {0};
    stream.file = fopen(argv[1], "rb");
    if (!stream.file)
        return 1;
    stream.table.streamRead = streamRead;
    stream.table.streamSeek = streamSeek;
    stream.table.streamTell = streamTell;

    HostServices services = {0};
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

    PictureInfo info = {0};
    /* The services must be in place before startSrcWMF, which receives them through info. */
    info.services = &services;
    WMFsrc *src = startSrcWMF(&stream.table, &info);
    if (!src)
        return 1;
    printf("%d x %d\n", info.pixelWidth, info.pixelHeight);
    GraphicObject *o;
    /* Ends on NULL as well as on GO_END, so a failed pull also stops the listing. */
    while ((o = getWMFobject(src)) && *(uint32_t *)o != GO_END) {
        printf("%u\n", *(uint32_t *)o);
        free(o);
    }
    /* Releases the GO_END object that the loop left unfreed; after a NULL it does nothing. */
    free(o);
    shutDownWMFsrc(src);
    fclose(stream.file);
    return 0;
}
