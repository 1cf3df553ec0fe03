/* The host interface of the wmfsrc metafile reader: the host's service and stream tables, the
 * picture-information record, the source header, and every graphic object the reader hands out.
 *
 * Plain C, usable from C and C++ hosts. The host is a 32-bit process: every offset below is an
 * i386 offset, and the static_asserts at the end pin them on that target. The same declarations
 * compile for x86-64, where pointers take 8 bytes and fields keep their natural alignment; there
 * only the names are shared, not the offsets. */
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
typedef struct ObjectQueue ObjectQueue; /* opaque: the host's */
typedef struct WMFsrc WMFsrc;           /* opaque: the reader's; starts with a WMFsrcHeader */
typedef struct ImageFields ImageFields;

/* ---- Small records ------------------------------------------------------------------------ */

/* A colour slot: red, green, blue; the fourth byte is never written by the reader. */
typedef struct ColorSlot {
    uint8_t red, green, blue, unused;
} ColorSlot;

typedef struct DevicePoint {
    int32_t x, y;
} DevicePoint;

/* Made by newPointList(n): the host sets count to n. */
typedef struct PointList {
    int32_t count;
    DevicePoint point[];
} PointList;

typedef struct ColorEntry {
    uint8_t red, green, blue;
} ColorEntry;

/* Made by newColorTable(n): n entries behind a header that is the host's. */
typedef struct ColorTable {
    uint32_t hostHeader;
    ColorEntry entry[];
} ColorTable;

/* One scan of a region: the reader writes top and bottom; the rest is where the host keeps the
 * spans given to addScanSpan. */
typedef struct ScanEntry {
    int32_t top, bottom;
    uint8_t hostSpans[12];
} ScanEntry;

typedef struct ScanList {
    uint32_t hostHeader;
    ScanEntry entry[];
} ScanList;

/* The host's 2-D transform. element 0 is the x scale, 4 the y scale, 6 the x offset and 7 the y
 * offset; the others are the host's. */
typedef struct Transform {
    int32_t kind;
    int32_t reserved;
    double element[8];
} Transform;

enum { WMF_TRANSFORM_KIND = 0x80 };

/* ---- HostServices ------------------------------------------------------------------------- */

typedef void (*HostReservedSlot)(void);

/* Slot k lies at byte 4k on i386 (8k on x86-64). The reader calls only the named slots; the
 * first argument of each but the last two is the table itself. */
struct HostServices {
    HostReservedSlot reserved0[4];
    void *(*memAlloc)(HostServices *, uint32_t size);                         /* 0x10 */
    void *(*memCalloc)(HostServices *, uint32_t count, uint32_t size);        /* 0x14 */
    void *(*memRealloc)(HostServices *, void *block, uint32_t size);          /* 0x18 */
    void (*memFree)(HostServices *, void *block);                             /* 0x1C */
    HostReservedSlot reserved8;
    GraphicObject *(*newObject)(HostServices *, int32_t type);                /* 0x24 */
    void (*freeObject)(HostServices *, GraphicObject *);                      /* 0x28 */
    int32_t (*queueInsert)(HostServices *, ObjectQueue **queue, GraphicObject *, int32_t index);
    HostReservedSlot reserved12[2];
    GraphicObject *(*queueRemove)(HostServices *, ObjectQueue **queue, int32_t index); /* 0x38 */
    HostReservedSlot reserved15;
    void (*queueFree)(HostServices *, ObjectQueue **queue);                   /* 0x40 */
    HostReservedSlot reserved17;
    ColorTable *(*newColorTable)(HostServices *, int32_t n);                  /* 0x48 */
    HostReservedSlot reserved19[5];
    PointList *(*newPointList)(HostServices *, int32_t n);                    /* 0x60 */
    HostReservedSlot reserved25;
    void (*freePointList)(HostServices *, PointList *);                       /* 0x68 */
    ScanList *(*newScanList)(HostServices *, int32_t n);                      /* 0x6C */
    HostReservedSlot reserved28;
    int32_t (*addScanSpan)(HostServices *, ScanEntry *entry, int32_t left, int32_t right);
    void (*freeScanList)(HostServices *, ScanList *);                         /* 0x78 */
    HostReservedSlot reserved31[6];
    GraphicObject *(*copyImage)(HostServices *, GraphicObject *image);        /* 0x94 */
    HostReservedSlot reserved38[41];
    void (*transformReset)(Transform *);                                      /* 0x13C */
    HostReservedSlot reserved80[5];
    void (*transformPoint)(int32_t point[2], Transform *);                    /* 0x154 */
};

enum { WMF_HOST_SERVICES_SLOTS = 86 };

/* ---- InputStream -------------------------------------------------------------------------- */

enum { WMF_SEEK_SET = 0, WMF_SEEK_FORWARD = 1 };

/* A host usually embeds the table as the first member of its own stream object. streamOpen and
 * streamClose may be null. */
struct InputStream {
    HostReservedSlot reserved0[8];
    int32_t (*streamOpen)(InputStream *);                                     /* 0x20 */
    int32_t (*streamRead)(InputStream *, void *dst, int32_t count);           /* 0x24 */
    HostReservedSlot reserved10;
    int32_t (*streamSeek)(InputStream *, int32_t offset, int32_t whence);     /* 0x2C */
    int32_t (*streamTell)(InputStream *);                                     /* 0x30 */
    int32_t (*streamClose)(InputStream *);                                    /* 0x34 */
};

/* ---- PictureInfo -------------------------------------------------------------------------- */

/* The host's picture-information record. The hostWord fields receive constants whose meaning
 * is the host's; every field not named is the host's alone. */
typedef struct PictureInfo {
    uint32_t hostData00[2];
    uint32_t hostWord08;       /* written: 20 */
    uint32_t padBilevel;       /* read: pad one-bit rows (bitmap decoding) */
    uint32_t hostWord10;       /* written: 1 */
    uint32_t hostData14;
    double widthInches;        /* written */
    double heightInches;       /* written */
    uint32_t hostData28[4];
    int32_t originX;           /* written: 0 */
    int32_t originY;           /* written: 0 */
    int32_t pixelWidth;        /* written: device units */
    int32_t pixelHeight;       /* written: device units */
    uint32_t hostData48[4];
    uint32_t hostWord58;       /* written: 4 */
    uint32_t hostData5C;
    uint32_t hostWord60;       /* written: 1 */
    uint32_t hostData64[5];
    HostServices *services;    /* read */
    uint32_t servicesData;     /* read: copied into the source header */
} PictureInfo;

/* ---- The source header -------------------------------------------------------------------- */

enum { WMF_SOURCE_MAGIC = 0x10A0 };

typedef GraphicObject *(*WMFgetObject)(WMFsrc *);
typedef void (*WMFshutDown)(WMFsrc *);
typedef int32_t (*WMFrewind)(WMFsrc *, int32_t mode);

/* The leading fields of every WMFsrc; the host reads them and calls the three entries. */
typedef struct WMFsrcHeader {
    uint32_t magic;            /* WMF_SOURCE_MAGIC while open, 0 once closing begins */
    InputStream *stream;
    PictureInfo *picInfo;
    WMFgetObject getObject;
    WMFshutDown shutDown;
    WMFrewind rewind;          /* mode 1 restarts the picture */
    uint32_t reserved[2];
    HostServices *services;
    uint32_t servicesData;
} WMFsrcHeader;

/* ---- Graphic objects ---------------------------------------------------------------------- */

enum GraphicObjectType {
    GO_END = 1,
    GO_POLYLINE = 4,
    GO_CIRCLE_ARC = 5,
    GO_ELLIPSE_ARC = 6,
    GO_POLYGON = 8,
    GO_RECT = 10,
    GO_ROUNDRECT = 11,
    GO_CIRCLE = 12,
    GO_ELLIPSE = 13,
    GO_CIRCLE_PIE = 14,
    GO_ELLIPSE_PIE = 15,
    GO_REGION = 17,
    GO_TEXT = 18,
    GO_IMAGE = 22,
    GO_PATTERN = 24,
    GO_CLIP = 27,
    GO_PEN = 28,
    GO_FILL = 29,
    GO_FONT = 30,
    GO_TEXT_CLIP = 37
};

/* The 16 bytes every object starts with; newObject sets them and the reader never touches them. */
struct GraphicObject {
    uint32_t hostHeader[4];
};

typedef struct GoEnd {
    GraphicObject object;
} GoEnd;

typedef struct GoPolyline {
    GraphicObject object;
    uint32_t zero;             /* always 0 */
    PointList *points;         /* in drawing order */
} GoPolyline;

typedef struct GoPolygon {
    GraphicObject object;
    PointList *points;         /* the reader closes only a poly-polygon's polygons */
} GoPolygon;

typedef struct GoRect {
    GraphicObject object;
    int32_t x1, y1, x2, y2;    /* two opposite corners, not sorted */
} GoRect;

typedef struct GoRoundRect {
    GraphicObject object;
    int32_t x1, y1;            /* the smaller x and y */
    int32_t x2, y2;            /* the larger */
    int32_t cornerWidth, cornerHeight;
} GoRoundRect;

typedef struct GoCircle {
    GraphicObject object;
    int32_t cx, cy, radius;
} GoCircle;

typedef struct GoEllipse {
    GraphicObject object;
    int32_t cx, cy;
    int32_t xAxisX, xAxisY;    /* (cx + rx, cy) */
    int32_t yAxisX, yAxisY;    /* (cx, cy + ry) */
} GoEllipse;

typedef struct GoCircleArc {
    GraphicObject object;
    uint32_t one;              /* always 1 */
    int32_t cx, cy;
    int32_t startX, startY;    /* absolute */
    int32_t endX, endY;        /* absolute */
    int32_t radius;
} GoCircleArc;

typedef struct GoEllipseArc {
    GraphicObject object;
    int32_t cx, cy;
    int32_t xAxisX, xAxisY;
    int32_t yAxisX, yAxisY;
    int32_t startX, startY;    /* absolute */
    int32_t endX, endY;        /* absolute */
} GoEllipseArc;

enum { WMF_CLOSURE_PIE = 0, WMF_CLOSURE_CHORD = 1 };

typedef struct GoCirclePie {
    GraphicObject object;
    uint32_t one;              /* always 1 */
    uint32_t closure;          /* WMF_CLOSURE_PIE or WMF_CLOSURE_CHORD */
    int32_t cx, cy;
    int32_t startX, startY;    /* relative to the centre for a pie, absolute for a chord */
    int32_t endX, endY;        /* in the same form as the start */
    int32_t radius;
} GoCirclePie;

typedef struct GoEllipsePie {
    GraphicObject object;
    uint32_t closure;
    int32_t cx, cy;
    int32_t xAxisX, xAxisY;
    int32_t yAxisX, yAxisY;
    int32_t startX, startY;    /* absolute */
    int32_t endX, endY;        /* absolute */
} GoEllipsePie;

enum { WMF_REGION_FILL = 0, WMF_REGION_PAINT = 1, WMF_REGION_INVERT = 2 };

typedef struct GoRegion {
    GraphicObject object;
    int32_t boundLeft, boundTop;       /* mapped (left, top) */
    int32_t boundRight, boundBottom;   /* mapped (right, bottom) */
    uint32_t regionOp;                 /* WMF_REGION_FILL, _PAINT or _INVERT */
    uint8_t regionHeader[14];          /* the stored region's first 14 bytes */
    ScanList *scans;
} GoRegion;

typedef struct GoText {
    GraphicObject object;
    uint32_t textKind;         /* always 1 */
    int32_t x1, y1;            /* position */
    int32_t x2, y2;            /* the same as x1, y1 */
    char *text;                /* the run's bytes as stored, then a NUL */
    uint32_t unwritten;
    uint32_t textCharset;      /* host character-set code */
} GoText;

typedef struct GoTextClip {
    GraphicObject object;
    uint32_t clipKind;         /* always 5 */
    uint32_t clipBytes;        /* always 16 */
    DevicePoint *clipPoints;   /* 16 bytes: (right, top), then (left, bottom) */
} GoTextClip;

/* Row reader: fills row (at least rowBytes bytes) and returns the rows still to come after this
 * one, or -1 when no row was delivered. */
typedef int32_t (*WMFreadRow)(ImageFields *image, uint8_t *row);

enum { WMF_COLOR_PALETTE = 1, WMF_COLOR_BILEVEL = 3, WMF_COLOR_RGB = 4 };

/* The image fields of a GO_IMAGE (from its offset 0x10) and of a GO_PATTERN (from 0x18). */
struct ImageFields {
    int32_t corner1X, corner1Y;        /* destination (smaller x, smaller y) */
    int32_t corner2X, corner2Y;        /* destination (larger x, larger y) */
    int32_t corner3X, corner3Y;        /* destination (smaller x, larger y) */
    uint32_t width;                    /* pixels per delivered row */
    uint32_t height;                   /* rows delivered */
    uint32_t bitsPerPixel;             /* 1, 4, 8 or 24 */
    uint32_t rowBytes;
    uint32_t topDown;                  /* 0 bottom row first, 1 top row first */
    uint32_t colorModel;               /* WMF_COLOR_BILEVEL, _PALETTE or _RGB */
    ColorTable *colorTable;            /* or null */
    uint32_t unwritten44;
    WMFreadRow readRow;
    void *reader;                      /* the row reader's state; not the host's to free */
    uint32_t unwritten50[3];
};

typedef struct GoImage {
    GraphicObject object;
    ImageFields image;
} GoImage;

typedef struct GoPattern {
    GraphicObject object;
    uint32_t patternKind;      /* always 1 */
    int32_t patternIndex;
    ImageFields image;         /* the host's self-contained copy of the pattern bitmap */
} GoPattern;

enum { WMF_CLIP_NONE = 0, WMF_CLIP_RECT = 1 };

typedef struct GoClip {
    GraphicObject object;
    uint32_t clipMode;         /* WMF_CLIP_NONE or WMF_CLIP_RECT */
    GoRect *clipShape;         /* (right, bottom) then (left, top); null for WMF_CLIP_NONE */
} GoClip;

enum {
    WMF_LINE_NONE = 0, WMF_LINE_SOLID = 1, WMF_LINE_DASH = 2, WMF_LINE_DOT = 3,
    WMF_LINE_DASH_DOT = 4, WMF_LINE_DASH_DOT_DOT = 5
};

typedef struct GoPen {
    GraphicObject object;
    uint32_t lineStyle;
    int32_t lineWidth;
    ColorSlot lineColor;
    uint32_t rasterOp;
    uint32_t zero20;
    uint32_t unwritten24[2];
    uint32_t zero2C;
} GoPen;

enum {
    WMF_FILL_NONE = 0, WMF_FILL_SOLID = 1, WMF_FILL_HOLLOW = 2, WMF_FILL_PATTERN = 3,
    WMF_FILL_HORIZONTAL = 7, WMF_FILL_VERTICAL = 8, WMF_FILL_BDIAGONAL = 9,
    WMF_FILL_FDIAGONAL = 10, WMF_FILL_CROSS = 11, WMF_FILL_DIAGCROSS = 12
};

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
    int32_t patternIndex;      /* for WMF_FILL_PATTERN */
    uint32_t unwritten38;
    uint32_t rasterOp;
} GoFill;

/* A LOGFONT as the metafile stores it, widened to 32-bit fields. */
typedef struct LogFont {
    int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
    uint8_t lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
    char lfFaceName[32];
} LogFont;

typedef struct FontDesc {
    char faceName[32];         /* NUL-terminated, at most 31 characters */
    uint32_t bold, italic, underline, strikeOut;
    uint32_t zero30, zero34;
    uint32_t family;           /* 0 any, 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative */
    uint32_t pitch;            /* 0 default, 1 fixed, 2 variable */
    uint32_t charset;          /* 0 default, 1 ANSI, 2 other, 3 symbol */
    uint32_t hasLogFont;       /* always 1 */
    LogFont logFont;
} FontDesc;

enum { WMF_HALIGN_LEFT = 1, WMF_HALIGN_RIGHT = 2, WMF_HALIGN_CENTER = 3 };
enum { WMF_VALIGN_TOP = 1, WMF_VALIGN_BASELINE = 4, WMF_VALIGN_BOTTOM = 5 };

typedef struct GoFont {
    GraphicObject object;
    ColorSlot textColor;
    int32_t height;
    int32_t width;
    uint32_t hAlign;
    uint32_t vAlign;
    uint32_t zero24;
    int32_t angle;             /* tenths of a degree */
    FontDesc *fontDesc;
} GoFont;

/* ---- The exports -------------------------------------------------------------------------- */

#if defined(__GNUC__)
#define WMFSRC_EXPORT __attribute__((visibility("default")))
#else
#define WMFSRC_EXPORT
#endif

WMFSRC_EXPORT WMFsrc *startSrcWMF(InputStream *stream, PictureInfo *info);
WMFSRC_EXPORT GraphicObject *getWMFobject(WMFsrc *src);
WMFSRC_EXPORT void shutDownWMFsrc(WMFsrc *src);

#ifdef __cplusplus
}
#endif

/* ---- The i386 layout ---------------------------------------------------------------------- */

#if defined(__i386__)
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
#endif /* __i386__ */

#endif /* WMFSRC_HOST_H */
