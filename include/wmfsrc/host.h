/** @file
 * The host interface of the wmfsrc metafile reader: the host's service and stream tables, the
 * picture-information record, the source header, and every graphic object the reader hands out.
 *
 * Plain C, usable from C and C++ hosts. The host is a 32-bit process: every offset below is an
 * i386 offset, and the static_asserts at the end pin them on that target. The same declarations
 * compile for x86-64, where pointers take 8 bytes and fields keep their natural alignment; there
 * only the names are shared, not the offsets.
 *
 * A host fills a HostServices table and an InputStream, calls startSrcWMF, then getWMFobject
 * until it returns a GO_END object (a null on the way is a record it could not handle, and the
 * host may call on: see getWMFobject), and finally shutDownWMFsrc. The reader never draws and
 * allocates nothing but through the services. examples/minimal_host.c is a whole host in C;
 * examples/dlopen_host.c and examples/windows_host.c load the plug-in at run time.
 *
 * Ownership: every object getWMFobject returns is the host's, with every block it points to
 * (listed at each object type); the reader never touches it again. Objects the reader still
 * holds (queued, or being built when a call fails) it frees itself with freeObject or
 * queueFree, so the host's freeObject must free an object's nested blocks as well.
 *
 * Device units: every coordinate in an object is in device units, the picture's own pixel
 * grid after the metafile's window-to-viewport mapping; PictureInfo::pixelWidth and
 * pixelHeight give its size in them. Without a placeable header a device unit is taken as
 * 1/96 inch. Device y points up, where GDI's device space has it point down: the picture runs
 * from y 0 at its bottom edge to pixelHeight at its top, and from x 0 at its left edge to
 * pixelWidth at its right (objects may reach beyond it). A host that draws on a surface whose y
 * points down draws a point at pixelHeight - y.
 *
 * Threads: the reader keeps no global state; all a source holds is in its WMFsrc and in what
 * the host gave it. Sources are independent: two may be used on two threads at once, as long
 * as the services and streams they call may be called so (one HostServices table given to
 * both is called from both threads). A source itself is used by one thread at a time, the row
 * readers of its images included. */
#ifndef WMFSRC_HOST_H
#define WMFSRC_HOST_H

#include <stddef.h>
#include <stdint.h>

#include "wmfsrc/version.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HostServices HostServices;
typedef struct InputStream InputStream;
typedef struct GraphicObject GraphicObject;
typedef struct ObjectQueue ObjectQueue; /**< opaque: the host's; see HostServices::queueInsert */
typedef struct WMFsrc WMFsrc;           /**< opaque: the reader's; starts with a WMFsrcHeader */
typedef struct ImageFields ImageFields;

/* ---- Small records ------------------------------------------------------------------------ */

/** A colour slot: red, green, blue; the fourth byte is never written by the reader. */
typedef struct ColorSlot {
    uint8_t red, green, blue, unused;
} ColorSlot;

/** A point in device units. */
typedef struct DevicePoint {
    int32_t x, y;
} DevicePoint;

/** The points of a GO_POLYLINE or GO_POLYGON. Made by newPointList(n): the host sets count to
 * n, the reader writes the n points. Freed by the host with the object that holds it. */
typedef struct PointList {
    int32_t count;
    DevicePoint point[];
} PointList;

/** One colour of a ColorTable. */
typedef struct ColorEntry {
    uint8_t red, green, blue;
} ColorEntry;

/** An image's palette. Made by newColorTable(n): n entries behind a header that is the host's
 * (a host that copies images keeps n there). The reader writes the entries; the host frees the
 * table with the image or pattern that holds it. */
typedef struct ColorTable {
    uint32_t hostHeader;
    ColorEntry entry[];
} ColorTable;

/** One scan of a region: the reader writes top and bottom; the rest is where the host keeps the
 * spans given to addScanSpan. */
typedef struct ScanEntry {
    int32_t top, bottom;
    uint8_t hostSpans[12];
} ScanEntry;

/** The scans of a GO_REGION, made by newScanList(n) with n entries. Freed by the host with the
 * region, spans included; the reader frees a region it cannot finish the same way, so a scan
 * list must be freeable before every entry has spans (newScanList zero-fills it). */
typedef struct ScanList {
    uint32_t hostHeader;
    ScanEntry entry[];
} ScanList;

/** The host's 2-D transform, kept inside the reader and handled only through transformReset
 * and transformPoint. element 0 is the x scale, 4 the y scale, 6 the x offset and 7 the y
 * offset; the others are the host's. */
typedef struct Transform {
    int32_t kind;
    int32_t reserved;
    double element[8];
} Transform;

/** A transform kind value; the reader never reads kind. */
enum { WMF_TRANSFORM_KIND = 0x80 };

/* ---- HostServices ------------------------------------------------------------------------- */

/** A slot the reader never calls; the host may leave it null or use it. */
typedef void (*HostReservedSlot)(void);

/** The host's services: the only way the reader allocates, frees and maps anything.
 * Slot k lies at byte 4k on i386 (8k on x86-64). The reader calls only the named slots, and
 * the host sets every one of them; the first argument of each but the last two is the table
 * itself, so a host may put its own data behind the table and reach it from there. A slot that
 * returns a pointer returns null on failure, a slot that returns int32_t returns 0 on failure
 * and nonzero on success: the reader then fails the call it was in and frees what it built. */
struct HostServices {
    HostReservedSlot reserved0[4];
    /** A block of size bytes, contents unset; null when none. size may be 0: return a block
     * all the same (null reads as a failure). GoText::text, GoTextClip::clipPoints and the
     * reader's own state come from here or from memCalloc. */
    void *(*memAlloc)(HostServices *, uint32_t size); /* 0x10 */
    /** A zero-filled block of count * size bytes; null when none. GoFont::fontDesc and the
     * WMFsrc itself come from here. */
    void *(*memCalloc)(HostServices *, uint32_t count, uint32_t size); /* 0x14 */
    /** As C realloc, on a block of memAlloc or memCalloc: null leaves the block as it was. */
    void *(*memRealloc)(HostServices *, void *block, uint32_t size); /* 0x18 */
    /** Frees a block of memAlloc, memCalloc or memRealloc, as C free. */
    void (*memFree)(HostServices *, void *block); /* 0x1C */
    HostReservedSlot reserved8;
    /** A zero-filled object of a GraphicObjectType, at least as large as its Go* layout (a
     * GO_PATTERN 0x64 bytes); null when none. The host writes its 16-byte header (where it
     * keeps the type, which the reader does not), the reader every other field it sets. The
     * reader may free an object before it set every pointer in it, so they must start null. */
    GraphicObject *(*newObject)(HostServices *, int32_t type); /* 0x24 */
    /** Frees an object of newObject or copyImage and every block it owns (see each Go* type):
     * the reader calls it for objects it made but cannot hand out. */
    void (*freeObject)(HostServices *, GraphicObject *); /* 0x28 */
    /** Puts the object into the queue in front of the one at index: 0 is the head, -1 after
     * the tail (the only two the reader uses). *queue is null for an empty queue: the host
     * makes its queue then and stores the handle in *queue. 1 done, 0 failed (the object is
     * then still the reader's). */
    int32_t (*queueInsert)(HostServices *, ObjectQueue **queue, GraphicObject *, int32_t index);
    HostReservedSlot reserved12[2];
    /** Takes the object at index out of the queue and returns it (the reader asks for index 0,
     * the head, only when *queue is not null). The queue that becomes empty must be freed and
     * *queue set to null: the reader takes a null handle for an empty queue. */
    GraphicObject *(*queueRemove)(HostServices *, ObjectQueue **queue, int32_t index); /* 0x38 */
    HostReservedSlot reserved15;
    /** Frees every object still in the queue (as freeObject does), then the queue, and sets
     * *queue to null; nothing to do when *queue is null. */
    void (*queueFree)(HostServices *, ObjectQueue **queue); /* 0x40 */
    HostReservedSlot reserved17;
    /** A ColorTable of n entries; null when none. */
    ColorTable *(*newColorTable)(HostServices *, int32_t n); /* 0x48 */
    HostReservedSlot reserved19[5];
    /** A PointList of n points with count set to n; null when none. */
    PointList *(*newPointList)(HostServices *, int32_t n); /* 0x60 */
    HostReservedSlot reserved25;
    /** Frees a PointList of newPointList (the reader frees its own working lists here). */
    void (*freePointList)(HostServices *, PointList *); /* 0x68 */
    /** A ScanList of n entries, zero-filled; null when none. */
    ScanList *(*newScanList)(HostServices *, int32_t n); /* 0x6C */
    HostReservedSlot reserved28;
    /** Adds the span [left, right] to an entry of a ScanList of newScanList, after the spans
     * given before; the host keeps them in the entry's hostSpans. 1 done, 0 failed. */
    int32_t (*addScanSpan)(HostServices *, ScanEntry *entry, int32_t left, int32_t right);
    /** Frees a ScanList and the spans of every entry; the reader frees its regions through
     * freeObject, which may use it. */
    void (*freeScanList)(HostServices *, ScanList *); /* 0x78 */
    HostReservedSlot reserved31[6];
    /** A GO_IMAGE that holds its pixels itself, made from a GO_IMAGE of the reader (for a
     * pattern bitmap); null when none. Every row must be read within this call: the source's
     * row reader lasts no longer. The copy's colorTable (a copy of the source's), readRow and
     * reader are the host's. The reader moves colorTable and reader into a GO_PATTERN, sets
     * them null in the copy and frees the copy with freeObject; it frees the source itself. */
    GraphicObject *(*copyImage)(HostServices *, GraphicObject *image); /* 0x94 */
    HostReservedSlot reserved38[41];
    /** Sets the transform to the identity: elements 0 and 4 are 1.0, the others 0.0. */
    void (*transformReset)(Transform *); /* 0x13C */
    HostReservedSlot reserved80[5];
    /** Maps point in place: (x * element[0] + element[6], y * element[4] + element[7]), each
     * rounded to the nearest integer (halves away from zero). The reader maps its points
     * through it. */
    void (*transformPoint)(int32_t point[2], Transform *); /* 0x154 */
};

/** The number of slots in HostServices; a host may put its own data behind them. */
enum { WMF_HOST_SERVICES_SLOTS = 86 };

/* ---- InputStream -------------------------------------------------------------------------- */

/** streamSeek's whence: from the stream's start, or forward from the current position. */
enum { WMF_SEEK_SET = 0, WMF_SEEK_FORWARD = 1 };

/** The metafile's bytes. A host usually embeds the table as the first member of its own stream
 * object, so that a slot recovers the object from its argument. The stream must stay valid
 * until shutDownWMFsrc returns. streamOpen and streamClose may be null. */
struct InputStream {
    HostReservedSlot reserved0[8];
    /** Called once by startSrcWMF before the first read; nonzero success, 0 fails the start. */
    int32_t (*streamOpen)(InputStream *); /* 0x20 */
    /** Reads up to count bytes into dst; returns the bytes read (fewer only at the end of the
     * stream or on an error). */
    int32_t (*streamRead)(InputStream *, void *dst, int32_t count); /* 0x24 */
    HostReservedSlot reserved10;
    /** Moves to offset (WMF_SEEK_SET) or offset bytes forward (WMF_SEEK_FORWARD); nonzero
     * success, 0 failure. */
    int32_t (*streamSeek)(InputStream *, int32_t offset, int32_t whence); /* 0x2C */
    /** The current position, in bytes from the stream's start. */
    int32_t (*streamTell)(InputStream *); /* 0x30 */
    /** Called once when the source closes: by shutDownWMFsrc, or by a startSrcWMF that fails
     * after opening the stream (a null streamOpen counts as opened). Its result is not read. */
    int32_t (*streamClose)(InputStream *); /* 0x34 */
};

/* ---- PictureInfo -------------------------------------------------------------------------- */

/** The host's picture-information record, given to startSrcWMF and kept by the source until
 * shutDownWMFsrc. The host sets services (and servicesData), and padBilevel; a successful
 * startSrcWMF writes the picture's size. The hostWord fields receive constants whose meaning is
 * the host's; every field not named is the host's alone.
 *
 * padBilevel is the reader's one option, read at each image. 1 pads every one-bit image
 * (bitsPerPixel 1) to whole bytes and to a multiple of 8 rows: its width and height are rounded
 * up to multiples of 8 (rowBytes does not change, as it counts the last byte already), the pad
 * pixels close each row, and the pad rows come after the image's own rows, in the order the row
 * reader delivers them (above a bottom-up image). Pad pixels are index 1 where entry 0 of the
 * colour table is black, index 0 otherwise: white in a black-and-white image. 0, or any value
 * but 1, hands one-bit images out as they are stored; images of other depths are never padded.
 */
typedef struct PictureInfo {
    uint32_t hostData00[2];
    uint32_t hostWord08; /**< written: 20 */
    uint32_t padBilevel; /**< read: 1 pads one-bit images (see above), anything else not */
    uint32_t hostWord10; /**< written: 1 */
    uint32_t hostData14;
    double widthInches;  /**< written */
    double heightInches; /**< written */
    uint32_t hostData28[4];
    int32_t originX;     /**< written: 0 */
    int32_t originY;     /**< written: 0 */
    int32_t pixelWidth;  /**< written: device units */
    int32_t pixelHeight; /**< written: device units */
    uint32_t hostData48[4];
    uint32_t hostWord58; /**< written: 4 */
    uint32_t hostData5C;
    uint32_t hostWord60; /**< written: 1 */
    uint32_t hostData64[5];
    HostServices *services; /**< read */
    uint32_t servicesData;  /**< read: copied into the source header */
} PictureInfo;

/* ---- The source header -------------------------------------------------------------------- */

/** WMFsrcHeader::magic of an open source. */
enum { WMF_SOURCE_MAGIC = 0x10A0 };

/** startSrcWMF, for a host that loads the plug-in at run time and finds its exports by name
 * (dlsym, GetProcAddress); the other two also come through the source header. */
typedef WMFsrc *(*WMFstart)(InputStream *, PictureInfo *);
/** getWMFobject, reached through the header. */
typedef GraphicObject *(*WMFgetObject)(WMFsrc *);
/** shutDownWMFsrc, reached through the header. */
typedef void (*WMFshutDown)(WMFsrc *);
/** The rewind. Mode 1 restarts the picture: the reader frees the objects still queued (objects
 * already handed out stay the host's), detaches an image's row reader, seeks the stream back to
 * the first record and reads the state in front of the first drawing record again; the next
 * getWMFobject then yields the picture's first object again. Every pass after a rewind hands
 * out the objects of the first pass, equal but for the numbers of patterns (GO_PATTERN
 * patternIndex, GO_FILL patternIndex), which go on counting: nothing of a pass, its saved
 * states, its clip, its font, carries into the next. A host that keeps a clip or other state
 * of its own between objects starts it afresh too. Returns 1 on success. 0 when the
 * restart failed (a seek, a read or the host's memory): the host should call shutDownWMFsrc.
 * Any other mode frees the metafile's object table, does not restart, and returns 0. */
typedef int32_t (*WMFrewind)(WMFsrc *, int32_t mode);

/** The leading fields of every WMFsrc (cast the WMFsrc * to read them); the host reads them and
 * calls the three entries. */
typedef struct WMFsrcHeader {
    uint32_t magic;         /**< WMF_SOURCE_MAGIC while open, 0 once closing begins */
    InputStream *stream;    /**< the stream given to startSrcWMF */
    PictureInfo *picInfo;   /**< the info given to startSrcWMF */
    WMFgetObject getObject; /**< getWMFobject */
    WMFshutDown shutDown;   /**< shutDownWMFsrc */
    WMFrewind rewind;       /**< mode 1 restarts the picture; see WMFrewind */
    uint32_t reserved[2];
    HostServices *services; /**< PictureInfo::services */
    uint32_t servicesData;  /**< PictureInfo::servicesData */
} WMFsrcHeader;

/* ---- Graphic objects ---------------------------------------------------------------------- */

/** The type newObject is asked for; the host keeps it in the object's header, since the reader
 * writes it nowhere. A GO_PEN, GO_FILL or GO_FONT changes the attributes of the shapes and text
 * that follow it; a GO_CLIP or GO_TEXT_CLIP the clip.
 *
 * WMF_OBJECT_TYPES(X) expands X(name, code, layout) once for each type, in the order of the
 * codes: the one list of the types, from which the enum below is made and from which a host
 * can make its tables of sizes and names. The layouts are declared further down, so a table
 * that takes their sizes must come after this header. */
#define WMF_OBJECT_TYPES(X)                                                                        \
    X(GO_END, 1, GoEnd) /* the picture's end */                                                    \
    X(GO_POLYLINE, 4, GoPolyline)                                                                  \
    X(GO_CIRCLE_ARC, 5, GoCircleArc)                                                               \
    X(GO_ELLIPSE_ARC, 6, GoEllipseArc)                                                             \
    X(GO_POLYGON, 8, GoPolygon)                                                                    \
    X(GO_RECT, 10, GoRect)                                                                         \
    X(GO_ROUNDRECT, 11, GoRoundRect)                                                               \
    X(GO_CIRCLE, 12, GoCircle)                                                                     \
    X(GO_ELLIPSE, 13, GoEllipse)                                                                   \
    X(GO_CIRCLE_PIE, 14, GoCirclePie)   /* a circle's pie or chord */                              \
    X(GO_ELLIPSE_PIE, 15, GoEllipsePie) /* an ellipse's pie or chord */                            \
    X(GO_REGION, 17, GoRegion)                                                                     \
    X(GO_TEXT, 18, GoText)       /* one run of text */                                             \
    X(GO_IMAGE, 22, GoImage)     /* a bitmap, rows read through its row reader */                  \
    X(GO_PATTERN, 24, GoPattern) /* a pattern brush's bitmap, for GO_FILL patternIndex */          \
    X(GO_CLIP, 27, GoClip)                                                                         \
    X(GO_PEN, 28, GoPen)                                                                           \
    X(GO_FILL, 29, GoFill)                                                                         \
    X(GO_FONT, 30, GoFont)                                                                         \
    X(GO_TEXT_CLIP, 37, GoTextClip) /* the clipping rectangle of a text output */

#define WMF_OBJECT_TYPE_CODE(name, code, layout) name = (code),
enum GraphicObjectType { WMF_OBJECT_TYPES(WMF_OBJECT_TYPE_CODE) };
#undef WMF_OBJECT_TYPE_CODE

/** The 16 bytes every object starts with; newObject sets them and the reader never touches
 * them. Each Go* type below begins with one. */
struct GraphicObject {
    uint32_t hostHeader[4];
};

/** The end of the picture: stop calling getWMFobject (a further call reads on behind the
 * metafile's end record, and hands out whatever lies there). Owns nothing. */
typedef struct GoEnd {
    GraphicObject object;
} GoEnd;

/** An open line. Owns points (a PointList of newPointList). */
typedef struct GoPolyline {
    GraphicObject object;
    uint32_t zero;     /**< always 0 */
    PointList *points; /**< in drawing order */
} GoPolyline;

/** A filled polygon. Owns points (a PointList of newPointList). */
typedef struct GoPolygon {
    GraphicObject object;
    PointList *points; /**< the reader closes only a poly-polygon's polygons */
} GoPolygon;

/** A rectangle. Owns nothing, except as GoClip::clipShape, which its clip owns. */
typedef struct GoRect {
    GraphicObject object;
    int32_t x1, y1, x2, y2; /**< two opposite corners, not sorted */
} GoRect;

/** A rectangle with rounded corners. Owns nothing. */
typedef struct GoRoundRect {
    GraphicObject object;
    int32_t x1, y1; /**< the smaller x and y */
    int32_t x2, y2; /**< the larger */
    int32_t cornerWidth, cornerHeight;
} GoRoundRect;

/** A circle. Owns nothing. */
typedef struct GoCircle {
    GraphicObject object;
    int32_t cx, cy, radius;
} GoCircle;

/** An ellipse, given by its centre and the ends of its two axes. Owns nothing. */
typedef struct GoEllipse {
    GraphicObject object;
    int32_t cx, cy;
    int32_t xAxisX, xAxisY; /**< (cx + rx, cy) */
    int32_t yAxisX, yAxisY; /**< (cx, cy + ry) */
} GoEllipse;

/** An arc of a circle from start to end. Owns nothing. */
typedef struct GoCircleArc {
    GraphicObject object;
    uint32_t one; /**< always 1 */
    int32_t cx, cy;
    int32_t startX, startY; /**< absolute */
    int32_t endX, endY;     /**< absolute */
    int32_t radius;
} GoCircleArc;

/** An arc of an ellipse from start to end. Owns nothing. */
typedef struct GoEllipseArc {
    GraphicObject object;
    int32_t cx, cy;
    int32_t xAxisX, xAxisY;
    int32_t yAxisX, yAxisY;
    int32_t startX, startY; /**< absolute */
    int32_t endX, endY;     /**< absolute */
} GoEllipseArc;

/** How a pie object closes: through the centre, or straight from end to start. */
enum { WMF_CLOSURE_PIE = 0, WMF_CLOSURE_CHORD = 1 };

/** A pie or chord of a circle. Owns nothing. */
typedef struct GoCirclePie {
    GraphicObject object;
    uint32_t one;     /**< always 1 */
    uint32_t closure; /**< WMF_CLOSURE_PIE or WMF_CLOSURE_CHORD */
    int32_t cx, cy;
    int32_t startX, startY; /**< relative to the centre for a pie, absolute for a chord */
    int32_t endX, endY;     /**< in the same form as the start */
    int32_t radius;
} GoCirclePie;

/** A pie or chord of an ellipse. Owns nothing. */
typedef struct GoEllipsePie {
    GraphicObject object;
    uint32_t closure;
    int32_t cx, cy;
    int32_t xAxisX, xAxisY;
    int32_t yAxisX, yAxisY;
    int32_t startX, startY; /**< absolute */
    int32_t endX, endY;     /**< absolute */
} GoEllipsePie;

/** What a region does: fill with the fill brush, paint, or invert what is under it. */
enum { WMF_REGION_FILL = 0, WMF_REGION_PAINT = 1, WMF_REGION_INVERT = 2 };

/** A region as scans of spans. Owns scans (a ScanList of newScanList, with its spans). */
typedef struct GoRegion {
    GraphicObject object;
    int32_t boundLeft, boundTop;     /**< mapped (left, top) */
    int32_t boundRight, boundBottom; /**< mapped (right, bottom) */
    uint32_t regionOp;               /**< WMF_REGION_FILL, _PAINT or _INVERT */
    uint8_t regionHeader[14];        /**< the stored region's first 14 bytes */
    ScanList *scans;
} GoRegion;

/** One run of text in the current GO_FONT. Owns text (a block of memAlloc).
 *
 * textCharset is the host's code of the run's character set, taken from the lfCharSet of the
 * font the run is drawn in; the code page says how to read the run's bytes:
 *
 * | code | lfCharSet (GDI) | code page |
 * |------|-----------------|-----------|
 * | 1 | SHIFTJIS_CHARSET (0x80) | 932, Japanese |
 * | 2 | GB2312_CHARSET (0x86) | 936, simplified Chinese |
 * | 3 | CHINESEBIG5_CHARSET (0x88) | 950, traditional Chinese |
 * | 4 | HANGUL_CHARSET (0x81) | 949, Korean |
 * | 5 | EASTEUROPE_CHARSET (0xEE) | 1250, central European |
 * | 6 | RUSSIAN_CHARSET (0xCC) | 1251, Cyrillic |
 * | 7 | any other set | 1252, western |
 * | 8 | GREEK_CHARSET (0xA1) | 1253, Greek |
 * | 9 | TURKISH_CHARSET (0xA2) | 1254, Turkish |
 * | 10 | HEBREW_CHARSET (0xB1) | 1255, Hebrew |
 * | 11 | ARABIC_CHARSET (0xB2) | 1256, Arabic |
 * | 12 | BALTIC_CHARSET (0xBA) | 1257, Baltic |
 * | 41 | THAI_CHARSET (0xDE) | 874, Thai |
 *
 * Code 7 stands for every set without a code of its own: ANSI_CHARSET (0x00), DEFAULT_CHARSET
 * (0x01), SYMBOL_CHARSET (0x02), MAC_CHARSET (0x4D), JOHAB_CHARSET (0x82), VIETNAMESE_CHARSET
 * (0xA3), OEM_CHARSET (0xFF) and any value GDI does not name. So 1252 is only the likely page:
 * the GO_FONT before the run keeps the set itself in fontDesc->logFont.lfCharSet (a symbol
 * font's bytes are glyphs of its own, not characters of any page). No run has code 0. */
typedef struct GoText {
    GraphicObject object;
    uint32_t textKind; /**< always 1 */
    int32_t x1, y1;    /**< position */
    int32_t x2, y2;    /**< the same as x1, y1 */
    char *text;        /**< the run's bytes as stored, then a NUL */
    uint32_t unwritten;
    uint32_t textCharset; /**< host character-set code: the table above */
} GoText;

/** The clipping rectangle of a text output, handed out with its text run. Owns clipPoints (a
 * block of memAlloc). */
typedef struct GoTextClip {
    GraphicObject object;
    uint32_t clipKind;       /**< always 5 */
    uint32_t clipBytes;      /**< always 16 */
    DevicePoint *clipPoints; /**< 16 bytes: (right, top), then (left, bottom) */
} GoTextClip;

/** Row reader: fills row (at least rowBytes bytes) and returns the rows still to come after this
 * one, or -1 when no row was delivered. The reader's own row readers work only until the next
 * getWMFobject (or rewind, or shut-down): read the rows you want before that call, as the
 * reader then skips the rest and the row reader delivers nothing more. Rows need not all be
 * read. */
typedef int32_t (*WMFreadRow)(ImageFields *image, uint8_t *row);

/** How an image's pixels are coloured: through colorTable, two colours, or 24-bit RGB. */
enum { WMF_COLOR_PALETTE = 1, WMF_COLOR_BILEVEL = 3, WMF_COLOR_RGB = 4 };

/** The image fields of a GO_IMAGE (from its offset 0x10) and of a GO_PATTERN (from 0x18).
 * colorTable, when set, is the object's own, freed with it. In a GO_IMAGE of the reader,
 * readRow and reader are the reader's; in a copy of copyImage and in a GO_PATTERN they are the
 * host's, and the host frees reader with the object. */
struct ImageFields {
    int32_t corner1X, corner1Y; /**< destination (smaller x, smaller y) */
    int32_t corner2X, corner2Y; /**< destination (larger x, larger y) */
    int32_t corner3X, corner3Y; /**< destination (smaller x, larger y) */
    uint32_t width;             /**< pixels per delivered row */
    uint32_t height;            /**< rows delivered */
    uint32_t bitsPerPixel;      /**< 1, 4, 8 or 24 */
    uint32_t rowBytes;
    uint32_t topDown;       /**< 0 bottom row first, 1 top row first */
    uint32_t colorModel;    /**< WMF_COLOR_BILEVEL, _PALETTE or _RGB */
    ColorTable *colorTable; /**< or null */
    uint32_t unwritten44;
    WMFreadRow readRow;
    void *reader; /**< the row reader's state; see above who frees it */
    uint32_t unwritten50[3];
};

/** A bitmap to draw into the destination corners. Owns image.colorTable; the rows come through
 * image.readRow, before the next getWMFobject. */
typedef struct GoImage {
    GraphicObject object;
    ImageFields image;
} GoImage;

/** A pattern brush's bitmap, handed out when the metafile makes the brush, before any GO_FILL
 * that uses it (by patternIndex). Owns
 * image.colorTable and image.reader, which came from copyImage. */
typedef struct GoPattern {
    GraphicObject object;
    uint32_t patternKind; /**< always 1 */
    int32_t patternIndex;
    ImageFields image; /**< the host's self-contained copy of the pattern bitmap */
} GoPattern;

/** A clip's mode: no clip, or the rectangle clipShape. */
enum { WMF_CLIP_NONE = 0, WMF_CLIP_RECT = 1 };

/** The clip of everything that follows, until the next GO_CLIP. Owns clipShape (a GO_RECT of
 * newObject, freed as an object). */
typedef struct GoClip {
    GraphicObject object;
    uint32_t clipMode; /**< WMF_CLIP_NONE or WMF_CLIP_RECT */
    GoRect *clipShape; /**< (right, bottom) then (left, top); null for WMF_CLIP_NONE */
} GoClip;

/** A pen's line style. */
enum {
    WMF_LINE_NONE = 0,
    WMF_LINE_SOLID = 1,
    WMF_LINE_DASH = 2,
    WMF_LINE_DOT = 3,
    WMF_LINE_DASH_DOT = 4,
    WMF_LINE_DASH_DOT_DOT = 5
};

/** GoPen::rasterOp and GoFill::rasterOp: the host's code of how the pen or the brush combines
 * with what is already on the page, from the metafile's drawing mode (META_SETROP2; R2_COPYPEN
 * until a picture sets one). The binary operation is the page's new pixel, bit by bit, from P,
 * a pixel of the pen or brush, and D, the page's:
 *
 * | code | drawing modes (GDI) | binary operation |
 * |------|---------------------|------------------|
 * | 0 | R2_COPYPEN (13), R2_BLACK (1), R2_WHITE (16) | P |
 * | 1 | R2_NOTCOPYPEN (4) | ~P |
 * | 2 | R2_MERGEPEN (15) | P\|D |
 * | 3 | R2_MERGENOTPEN (12), R2_MERGEPENNOT (14), R2_NOTMERGEPEN (2) | ~P\|D, P\|~D, ~(P\|D) |
 * | 4 | R2_MASKPEN (9) | P&D |
 * | 5 | R2_MASKNOTPEN (3), R2_MASKPENNOT (5), R2_NOTMASKPEN (8) | ~P&D, P&~D, ~(P&D) |
 * | 6 | R2_XORPEN (7), R2_NOT (6) | P^D, ~D |
 * | 7 | R2_NOTXORPEN (10) | ~(P^D) |
 *
 * A code that stands for several modes cannot tell them apart; the first of its row is the
 * likely one (it is how the converter draws the code), and R2_BLACK and R2_WHITE come as a copy
 * of the pen in its own colour. R2_NOP (11) draws nothing: its GO_PEN has lineStyle
 * WMF_LINE_NONE and its GO_FILL lineStyle WMF_LINE_NONE and fillStyle WMF_FILL_NONE, with no
 * other field written. A mode outside 1 to 16 keeps the code before it. */

/** The pen of the lines that follow. Owns nothing. */
typedef struct GoPen {
    GraphicObject object;
    uint32_t lineStyle;
    int32_t lineWidth;
    ColorSlot lineColor;
    uint32_t rasterOp; /**< host raster-operation code: the table above */
    uint32_t zero20;
    uint32_t unwritten24[2];
    uint32_t zero2C;
} GoPen;

/** A fill's style: none, solid, hollow, a GO_PATTERN, or a hatch. */
enum {
    WMF_FILL_NONE = 0,
    WMF_FILL_SOLID = 1,
    WMF_FILL_HOLLOW = 2,
    WMF_FILL_PATTERN = 3,
    WMF_FILL_HORIZONTAL = 7,
    WMF_FILL_VERTICAL = 8,
    WMF_FILL_BDIAGONAL = 9,
    WMF_FILL_FDIAGONAL = 10,
    WMF_FILL_CROSS = 11,
    WMF_FILL_DIAGCROSS = 12
};

/** The pen and brush of the filled shapes that follow. Owns nothing. */
typedef struct GoFill {
    GraphicObject object;
    uint32_t lineStyle;
    int32_t lineWidth;
    ColorSlot lineColor;
    uint32_t lineVisible;
    uint32_t fillStyle;
    ColorSlot fillColor;
    ColorSlot backColor;
    uint32_t backOpaque;
    uint32_t zero30;
    int32_t patternIndex; /**< for WMF_FILL_PATTERN */
    uint32_t unwritten38;
    uint32_t rasterOp; /**< host raster-operation code: the table before GoPen */
} GoFill;

/** A LOGFONT as the metafile stores it, widened to 32-bit fields. */
typedef struct LogFont {
    int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
    uint8_t lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
    char lfFaceName[32];
} LogFont;

/** A font's description, a block of memCalloc owned by its GoFont. */
typedef struct FontDesc {
    char faceName[32]; /**< NUL-terminated, at most 31 characters */
    uint32_t bold, italic, underline, strikeOut;
    uint32_t zero30, zero34;
    uint32_t family;     /**< 0 any, 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative */
    uint32_t pitch;      /**< 0 default, 1 fixed, 2 variable */
    uint32_t charset;    /**< 0 default, 1 ANSI, 2 other, 3 symbol */
    uint32_t hasLogFont; /**< always 1 */
    LogFont logFont;
} FontDesc;

/** Where a text run's position lies across the run. */
enum { WMF_HALIGN_LEFT = 1, WMF_HALIGN_RIGHT = 2, WMF_HALIGN_CENTER = 3 };
/** Where a text run's position lies up and down the run. */
enum { WMF_VALIGN_TOP = 1, WMF_VALIGN_BASELINE = 4, WMF_VALIGN_BOTTOM = 5 };

/** The font of the text runs that follow. Owns fontDesc (a FontDesc of memCalloc). */
typedef struct GoFont {
    GraphicObject object;
    ColorSlot textColor;
    int32_t height;
    int32_t width;
    uint32_t hAlign;
    uint32_t vAlign;
    uint32_t zero24;
    int32_t angle; /**< tenths of a degree */
    FontDesc *fontDesc;
} GoFont;

/* ---- The exports -------------------------------------------------------------------------- */

/** Marks the three exports, the only symbols the plug-in's shared object shows. */
#if defined(__GNUC__)
#define WMFSRC_EXPORT __attribute__((visibility("default")))
#else
#define WMFSRC_EXPORT
#endif

/** Opens a source over stream: calls streamOpen (when set), reads the metafile's header (bare,
 * placeable, or inside an EPS file), reads the state records in front of the first drawing
 * record, and writes the picture's size into info. info->services must be set. The stream and
 * info must outlive the source.
 * Null when the stream, info or its services are null, the input is not a metafile the reader
 * can read, or a stream or service call failed: nothing of the source remains, and streamClose
 * was called if the stream had been opened. The host has only its own stream to release. */
WMFSRC_EXPORT WMFsrc *startSrcWMF(InputStream *stream, PictureInfo *info);
/** The picture's next object, the host's from now on (free it and what it owns, see each Go*
 * type). Call until it returns a GO_END object. A GO_IMAGE's rows must be read before the
 * next call.
 *
 * After a null. Null means that a record could not be handled (it is malformed, a service
 * returned null or 0, or the stream failed) and that this call hands out nothing; the source
 * stays usable. A host may stop there and call shutDownWMFsrc (or rewind), or call on: the next
 * call goes on behind the failure (with what of that record still waits, then the records after
 * it), and GO_END comes in the end, also after a record that cannot be passed (one shorter than
 * its own header: the call after its null hands out GO_END). What a failed record would have
 * drawn or set is missing from the picture. A host that calls on bounds the nulls it takes,
 * since a stream or a memory that keeps failing fails every call: the example hosts and the
 * converter give up at the 16th null in a row or the 1000th in all. */
WMFSRC_EXPORT GraphicObject *getWMFobject(WMFsrc *src);
/** Closes the source: calls streamClose (when set), frees every object the reader still holds
 * and every block of the source; src is invalid afterwards. Objects already handed out stay
 * the host's. Does nothing for null. */
WMFSRC_EXPORT void shutDownWMFsrc(WMFsrc *src);

#ifdef __cplusplus
}
#endif

/* ---- The i386 layout ---------------------------------------------------------------------- */

/* The same offsets and sizes hold for a 32-bit Windows host (mingw's __i386__, or MSVC's _M_IX86
 * in C++ or C11) and for WebAssembly's wasm32, where a double member aligns to 8 bytes rather than
 * 4: every double of the interface sits at a multiple of 8, and the records that hold them are
 * multiples of 8 long. */
#if defined(__i386__) || defined(__wasm32__) ||                                                    \
    (defined(_M_IX86) && (defined(__cplusplus) || __STDC_VERSION__ >= 201112L))
#ifdef __cplusplus
#define WMF_ASSERT_LAYOUT(expr) static_assert(expr, #expr)
#else
#define WMF_ASSERT_LAYOUT(expr) _Static_assert(expr, #expr)
#endif
#define WMF_AT(type, field, offset) WMF_ASSERT_LAYOUT(offsetof(type, field) == (offset))
#define WMF_SIZE(type, size) WMF_ASSERT_LAYOUT(sizeof(type) == (size))

WMF_SIZE(ColorSlot, 4);
WMF_SIZE(DevicePoint, 8);
WMF_AT(PointList, point, 4);
WMF_SIZE(ColorEntry, 3);
WMF_AT(ColorTable, entry, 4);
WMF_SIZE(ScanEntry, 20);
WMF_AT(ScanList, entry, 4);
WMF_AT(Transform, element, 8);
WMF_SIZE(Transform, 72);

WMF_AT(HostServices, memAlloc, 0x10);
WMF_AT(HostServices, memCalloc, 0x14);
WMF_AT(HostServices, memRealloc, 0x18);
WMF_AT(HostServices, memFree, 0x1C);
WMF_AT(HostServices, newObject, 0x24);
WMF_AT(HostServices, freeObject, 0x28);
WMF_AT(HostServices, queueInsert, 0x2C);
WMF_AT(HostServices, queueRemove, 0x38);
WMF_AT(HostServices, queueFree, 0x40);
WMF_AT(HostServices, newColorTable, 0x48);
WMF_AT(HostServices, newPointList, 0x60);
WMF_AT(HostServices, freePointList, 0x68);
WMF_AT(HostServices, newScanList, 0x6C);
WMF_AT(HostServices, addScanSpan, 0x74);
WMF_AT(HostServices, freeScanList, 0x78);
WMF_AT(HostServices, copyImage, 0x94);
WMF_AT(HostServices, transformReset, 0x13C);
WMF_AT(HostServices, transformPoint, 0x154);
WMF_SIZE(HostServices, WMF_HOST_SERVICES_SLOTS * 4);

WMF_AT(InputStream, streamOpen, 0x20);
WMF_AT(InputStream, streamRead, 0x24);
WMF_AT(InputStream, streamSeek, 0x2C);
WMF_AT(InputStream, streamTell, 0x30);
WMF_AT(InputStream, streamClose, 0x34);

WMF_AT(PictureInfo, hostWord08, 0x08);
WMF_AT(PictureInfo, padBilevel, 0x0C);
WMF_AT(PictureInfo, hostWord10, 0x10);
WMF_AT(PictureInfo, widthInches, 0x18);
WMF_AT(PictureInfo, heightInches, 0x20);
WMF_AT(PictureInfo, originX, 0x38);
WMF_AT(PictureInfo, originY, 0x3C);
WMF_AT(PictureInfo, pixelWidth, 0x40);
WMF_AT(PictureInfo, pixelHeight, 0x44);
WMF_AT(PictureInfo, hostWord58, 0x58);
WMF_AT(PictureInfo, hostWord60, 0x60);
WMF_AT(PictureInfo, services, 0x78);
WMF_AT(PictureInfo, servicesData, 0x7C);
WMF_SIZE(PictureInfo, 0x80);

WMF_AT(WMFsrcHeader, magic, 0x00);
WMF_AT(WMFsrcHeader, stream, 0x04);
WMF_AT(WMFsrcHeader, picInfo, 0x08);
WMF_AT(WMFsrcHeader, getObject, 0x0C);
WMF_AT(WMFsrcHeader, shutDown, 0x10);
WMF_AT(WMFsrcHeader, rewind, 0x14);
WMF_AT(WMFsrcHeader, reserved, 0x18);
WMF_AT(WMFsrcHeader, services, 0x20);
WMF_AT(WMFsrcHeader, servicesData, 0x24);
WMF_SIZE(WMFsrcHeader, 0x28);

WMF_SIZE(GraphicObject, 16);
WMF_SIZE(GoEnd, 16);
WMF_AT(GoPolyline, zero, 0x10);
WMF_AT(GoPolyline, points, 0x14);
WMF_AT(GoPolygon, points, 0x10);
WMF_AT(GoRect, x1, 0x10);
WMF_AT(GoRect, y1, 0x14);
WMF_AT(GoRect, x2, 0x18);
WMF_AT(GoRect, y2, 0x1C);
WMF_AT(GoRoundRect, x1, 0x10);
WMF_AT(GoRoundRect, y2, 0x1C);
WMF_AT(GoRoundRect, cornerWidth, 0x20);
WMF_AT(GoRoundRect, cornerHeight, 0x24);
WMF_AT(GoCircle, cx, 0x10);
WMF_AT(GoCircle, cy, 0x14);
WMF_AT(GoCircle, radius, 0x18);
WMF_AT(GoEllipse, cx, 0x10);
WMF_AT(GoEllipse, cy, 0x14);
WMF_AT(GoEllipse, xAxisX, 0x18);
WMF_AT(GoEllipse, xAxisY, 0x1C);
WMF_AT(GoEllipse, yAxisX, 0x20);
WMF_AT(GoEllipse, yAxisY, 0x24);
WMF_AT(GoCircleArc, one, 0x10);
WMF_AT(GoCircleArc, cx, 0x14);
WMF_AT(GoCircleArc, cy, 0x18);
WMF_AT(GoCircleArc, startX, 0x1C);
WMF_AT(GoCircleArc, startY, 0x20);
WMF_AT(GoCircleArc, endX, 0x24);
WMF_AT(GoCircleArc, endY, 0x28);
WMF_AT(GoCircleArc, radius, 0x2C);
WMF_AT(GoEllipseArc, cx, 0x10);
WMF_AT(GoEllipseArc, cy, 0x14);
WMF_AT(GoEllipseArc, xAxisX, 0x18);
WMF_AT(GoEllipseArc, xAxisY, 0x1C);
WMF_AT(GoEllipseArc, yAxisX, 0x20);
WMF_AT(GoEllipseArc, yAxisY, 0x24);
WMF_AT(GoEllipseArc, startX, 0x28);
WMF_AT(GoEllipseArc, startY, 0x2C);
WMF_AT(GoEllipseArc, endX, 0x30);
WMF_AT(GoEllipseArc, endY, 0x34);
WMF_AT(GoCirclePie, one, 0x10);
WMF_AT(GoCirclePie, closure, 0x14);
WMF_AT(GoCirclePie, cx, 0x18);
WMF_AT(GoCirclePie, cy, 0x1C);
WMF_AT(GoCirclePie, startX, 0x20);
WMF_AT(GoCirclePie, startY, 0x24);
WMF_AT(GoCirclePie, endX, 0x28);
WMF_AT(GoCirclePie, endY, 0x2C);
WMF_AT(GoCirclePie, radius, 0x30);
WMF_AT(GoEllipsePie, closure, 0x10);
WMF_AT(GoEllipsePie, cx, 0x14);
WMF_AT(GoEllipsePie, cy, 0x18);
WMF_AT(GoEllipsePie, xAxisX, 0x1C);
WMF_AT(GoEllipsePie, xAxisY, 0x20);
WMF_AT(GoEllipsePie, yAxisX, 0x24);
WMF_AT(GoEllipsePie, yAxisY, 0x28);
WMF_AT(GoEllipsePie, startX, 0x2C);
WMF_AT(GoEllipsePie, startY, 0x30);
WMF_AT(GoEllipsePie, endX, 0x34);
WMF_AT(GoEllipsePie, endY, 0x38);
WMF_AT(GoRegion, boundLeft, 0x10);
WMF_AT(GoRegion, boundTop, 0x14);
WMF_AT(GoRegion, boundRight, 0x18);
WMF_AT(GoRegion, boundBottom, 0x1C);
WMF_AT(GoRegion, regionOp, 0x20);
WMF_AT(GoRegion, regionHeader, 0x24);
WMF_AT(GoRegion, scans, 0x34);
WMF_AT(GoText, textKind, 0x10);
WMF_AT(GoText, x1, 0x14);
WMF_AT(GoText, y1, 0x18);
WMF_AT(GoText, x2, 0x1C);
WMF_AT(GoText, y2, 0x20);
WMF_AT(GoText, text, 0x24);
WMF_AT(GoText, textCharset, 0x2C);
WMF_AT(GoTextClip, clipKind, 0x10);
WMF_AT(GoTextClip, clipBytes, 0x14);
WMF_AT(GoTextClip, clipPoints, 0x18);
WMF_SIZE(ImageFields, 76);
WMF_AT(ImageFields, width, 0x18);
WMF_AT(ImageFields, colorTable, 0x30);
WMF_AT(ImageFields, readRow, 0x38);
WMF_AT(ImageFields, reader, 0x3C);
WMF_AT(GoImage, image.corner1X, 0x10);
WMF_AT(GoImage, image.corner1Y, 0x14);
WMF_AT(GoImage, image.corner2X, 0x18);
WMF_AT(GoImage, image.corner2Y, 0x1C);
WMF_AT(GoImage, image.corner3X, 0x20);
WMF_AT(GoImage, image.corner3Y, 0x24);
WMF_AT(GoImage, image.width, 0x28);
WMF_AT(GoImage, image.height, 0x2C);
WMF_AT(GoImage, image.bitsPerPixel, 0x30);
WMF_AT(GoImage, image.rowBytes, 0x34);
WMF_AT(GoImage, image.topDown, 0x38);
WMF_AT(GoImage, image.colorModel, 0x3C);
WMF_AT(GoImage, image.colorTable, 0x40);
WMF_AT(GoImage, image.readRow, 0x48);
WMF_AT(GoImage, image.reader, 0x4C);
WMF_SIZE(GoImage, 0x5C);
WMF_AT(GoPattern, patternKind, 0x10);
WMF_AT(GoPattern, patternIndex, 0x14);
WMF_AT(GoPattern, image, 0x18);
WMF_SIZE(GoPattern, 0x64);
WMF_AT(GoClip, clipMode, 0x10);
WMF_AT(GoClip, clipShape, 0x14);
WMF_AT(GoPen, lineStyle, 0x10);
WMF_AT(GoPen, lineWidth, 0x14);
WMF_AT(GoPen, lineColor, 0x18);
WMF_AT(GoPen, rasterOp, 0x1C);
WMF_AT(GoPen, zero20, 0x20);
WMF_AT(GoPen, zero2C, 0x2C);
WMF_SIZE(GoPen, 0x30);
WMF_AT(GoFill, lineStyle, 0x10);
WMF_AT(GoFill, lineWidth, 0x14);
WMF_AT(GoFill, lineColor, 0x18);
WMF_AT(GoFill, lineVisible, 0x1C);
WMF_AT(GoFill, fillStyle, 0x20);
WMF_AT(GoFill, fillColor, 0x24);
WMF_AT(GoFill, backColor, 0x28);
WMF_AT(GoFill, backOpaque, 0x2C);
WMF_AT(GoFill, zero30, 0x30);
WMF_AT(GoFill, patternIndex, 0x34);
WMF_AT(GoFill, rasterOp, 0x3C);
WMF_SIZE(GoFill, 0x40);
WMF_AT(GoFont, textColor, 0x10);
WMF_AT(GoFont, height, 0x14);
WMF_AT(GoFont, width, 0x18);
WMF_AT(GoFont, hAlign, 0x1C);
WMF_AT(GoFont, vAlign, 0x20);
WMF_AT(GoFont, zero24, 0x24);
WMF_AT(GoFont, angle, 0x28);
WMF_AT(GoFont, fontDesc, 0x2C);
WMF_SIZE(GoPolyline, 0x18);
WMF_SIZE(GoPolygon, 0x14);
WMF_SIZE(GoRect, 0x20);
WMF_SIZE(GoRoundRect, 0x28);
WMF_SIZE(GoCircle, 0x1C);
WMF_SIZE(GoEllipse, 0x28);
WMF_SIZE(GoCircleArc, 0x30);
WMF_SIZE(GoEllipseArc, 0x38);
WMF_SIZE(GoCirclePie, 0x34);
WMF_SIZE(GoEllipsePie, 0x3C);
WMF_SIZE(GoRegion, 0x38);
WMF_SIZE(GoText, 0x30);
WMF_SIZE(GoTextClip, 0x1C);
WMF_SIZE(GoClip, 0x18);
WMF_SIZE(GoFont, 0x30);
WMF_SIZE(LogFont, 60);
WMF_AT(LogFont, lfItalic, 20);
WMF_AT(LogFont, lfFaceName, 28);
WMF_AT(FontDesc, faceName, 0x00);
WMF_AT(FontDesc, bold, 0x20);
WMF_AT(FontDesc, italic, 0x24);
WMF_AT(FontDesc, underline, 0x28);
WMF_AT(FontDesc, strikeOut, 0x2C);
WMF_AT(FontDesc, zero30, 0x30);
WMF_AT(FontDesc, zero34, 0x34);
WMF_AT(FontDesc, family, 0x38);
WMF_AT(FontDesc, pitch, 0x3C);
WMF_AT(FontDesc, charset, 0x40);
WMF_AT(FontDesc, hasLogFont, 0x44);
WMF_AT(FontDesc, logFont, 0x48);
WMF_SIZE(FontDesc, 132);

#undef WMF_AT
#undef WMF_SIZE
#undef WMF_ASSERT_LAYOUT
#endif /* __i386__ || __wasm32__ || _M_IX86 */

#endif /* WMFSRC_HOST_H */
