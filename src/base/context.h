// The per-source context. Its leading fields are the source header the host reads; every
// other field is grouped by the subsystem that owns it. One zero-filled block from memCalloc
// per source, so every field not set by opening or by the rewind starts at zero.
#pragma once

#include <stdint.h>

#include "common/cursor.h"
#include "common/host_api.h"
#include "common/outcome.h"
#include "common/pending_objects.h"
#include "observer/record_observer.h"
#include "wmfsrc/host.h"

namespace wmfsrc {

struct ObjectSlot;
struct SavedState;

// The record buffer: at most kBufferData bytes of stream data, and slack behind them into
// which a synthetic end record may reach.
constexpr int32_t kBufferData = 32767;
constexpr int32_t kBufferSlack = 512;
constexpr int32_t kBufferSize = kBufferData + kBufferSlack;

struct RecordStream {
    uint8_t *buffer;
    int32_t bufferFill;     // stream bytes in the buffer after the last refill
    uint8_t *readPtr;       // next unread byte; may stand past endPtr
    uint8_t *endPtr;        // buffer + bufferFill
    int32_t firstRecordPos; // stream position of the first record
    int32_t recordLeft;     // unconsumed parameter bytes of the current record
    int32_t recordFunction; // the current record's function, sign-extended
    int32_t headerBytes;    // length of the last header read: 6, or 7 when escaped
    // 1 once the data ended in front of a whole record header: every META_EOF read since is
    // the reader's own, not one of the file's. 0 from each rewind.
    int32_t dataEnded;
    // 1 once getWMFobject met a record shorter than its own header (fewer than 6 bytes, counted
    // in 32 bits as the size field is): nothing behind it can be found, so the picture ends
    // there. 0 from each rewind.
    int32_t undersizedRecordMet;
};

// Mapping, Attributes, CurrentObjects and ClipState hold the drawing state that META_SAVEDC
// saves, and nothing else: a snapshot copies each of them whole (DrawingState, below), so that
// no field can be saved and not restored. What a restore leaves alone lives beside them.

struct Mapping {
    int32_t mapMode;
    int32_t windowOrgX, windowOrgY;
    int32_t windowExtX, windowExtY;
    int32_t viewportOrgX, viewportOrgY;
    int32_t viewportExtX, viewportExtY;
    int32_t scaledViewportExtX, scaledViewportExtY;
    int32_t windowExtSet;
    int32_t viewportExtSet;
    int32_t viewportScaled;
    int32_t extChanged;
    Transform transform;
};

// The frame: the window extent as it stood when drawing began. Not saved, since a restore does
// not make drawing begin again; window extents restored after that are measured against it.
struct Frame {
    int32_t frameExtX, frameExtY;
    int32_t drawingStarted;
};

// A placeable file's bounding box, which players of such files take as the window before the
// file's own records run. Set when the source opens; known is 0 for other files and for a box
// without width or height.
struct PlaceableWindow {
    int32_t known;
    int32_t left, top;
    int32_t width, height;
};

// The colours are kept as the records give them, and resolved through the palette selected when
// an attribute object carries them.
struct Attributes {
    ColorRef textColor;
    int32_t textAlign;
    int32_t updateCurPos; // follows textAlign, so a snapshot holds the value of its own
    ColorRef bkColor;
    int32_t bkMode;
    int32_t rasterOp; // host coding: 0 to 7, or kRasterOpNothing
};

constexpr int32_t kRasterOpNothing = 0xFFFF;

// The font fields of a FontDesc, from faceName to charset.
struct FontFields {
    char faceName[32];
    int32_t bold, italic, underline, strikeOut;
    int32_t reserved[2];
    int32_t family, pitch, charset;
};

struct CurrentObjects {
    int32_t penStyle;
    int32_t penWidth;
    ColorRef penColor;
    int32_t brushStyle;
    ColorRef brushColor;
    int32_t brushHatch;
    int32_t fontHeight;
    int32_t fontWidth;
    FontFields font;
    int32_t escapement;
    LogFont logFont;
    int32_t storedFontHeight; // the font record's own height, whose sign says which height it is
    int32_t palette; // the object index of the palette META_SELECTPALETTE made current; -1 none
};

// The change flags of the attribute objects, raised and cleared through base/changes.h.
struct ChangeFlags {
    int32_t penDirty, fillDirty, fontDirty;
};

// A pen, brush or raster operation in force for the one GO_FILL that comes next, and what it
// displaced, which that GO_FILL puts back. Written only through objects/attribute_objects.h.
struct Overrides {
    int32_t penOverride;
    int32_t savedPenStyle, savedPenWidth;
    ColorRef savedPenColor;
    int32_t brushOverride;
    int32_t savedBrushStyle, savedBrushHatch;
    ColorRef savedBrushColor;
    int32_t rasterOpOverride;
    int32_t savedRasterOp;
};

// The object table: entry i holds object index i. Beside it, the free entries as a min-heap of
// indices, so that a creation finds the lowest free index without a walk.
struct ObjectTable {
    ObjectSlot *slots;
    int32_t slotCount; // indices ever used in this pass
    int32_t slotCapacity;
    int32_t *freeHeap; // the indices whose entries are free, smallest first
    int32_t freeHeapSize;
    int32_t freeSlots; // free entries a creation may reuse
};

struct ClipState {
    int32_t clipRect[4];
};

// Everything a META_SAVEDC snapshot keeps, in the order a restore puts it back.
struct DrawingState {
    Attributes attributes;
    CurrentObjects current;
    Mapping mapping;
    ClipState clip;
};

// A poly-polygon whose outlines are still being handed out, one per call.
struct PolyPolygonState {
    int32_t polyPolygonLeft;      // outlines still to come; 0 when none is in progress
    int32_t *polyPolygonCounts;   // counts of the polygons with points, the first one's last
    PointList *polyPolygonPoints; // every point of the record, mapped, in record order
    int32_t polyPolygonNext;      // the next outline's first point
    int32_t polyPolygonPenStyle;  // the pen style of the outlines
};

// One pattern brush: the object index the table gave it, its brush style as read, and the first
// two colours of its bitmap (zero when the bitmap has no colour table).
struct PatternEntry {
    int32_t objectIndex;
    int32_t style;
    Color color0;
    Color color1;
};

struct PatternTable {
    PatternEntry *patterns;
    int32_t patternCount;
    int32_t patternCapacity;
};

// How a bitmap record's source rectangle picks the delivered pixels from its bitmap.
enum class SourceRule : int32_t {
    // The preset size crops from the left of the first stored row; no origin is read, and a
    // size beyond the bitmap is refused.
    Size,
    // The rectangle as the bitmap is displayed, y counted from its top row, as a blit from a
    // bitmap selected into a device context counts it; a size beyond the bitmap is refused.
    FromTop,
    // The same with y counted from the bottom row, as StretchDIBits counts it.
    FromBottom,
    // FromTop, with a size beyond the bitmap cut to it: the size is the destination's too.
    FromTopWithin,
};

// The state of one bitmap's row reader.
struct DIBReader {
    WMFsrc *src;          // whose record buffer the rows come from
    int32_t rowsDone;     // rows delivered so far, padding included; -1 when none attached
    int32_t coreHeader;   // 1 for a 12-byte core header
    int32_t colorCount;   // colour-table entries of the depth; 0 above 8 bits
    int32_t storedColors; // entries of the table that the bitmap's own colours filled
    // The source rectangle, preset by the caller: its origin and rule, and its size in width
    // and height. Zero-filled, it is the whole bitmap.
    int32_t sourceX, sourceY;
    SourceRule sourceRule;
    int32_t sourceEmpty;  // 1 when the rectangle holds none of the bitmap's pixels
    int32_t skipRows;     // stored rows in front of the first delivered one
    int32_t skipRowsLeft; // of those, the ones not yet passed
    int32_t skipPixels;   // stored pixels in front of each delivered row's first
    int32_t leadBytes;    // whole stored bytes they take
    int32_t leadBits;     // and the bits of the next byte (1- and 4-bit rows)
    int32_t tailByte;     // 1 when those bits make a delivered row reach one more stored byte
    int32_t cropped;      // 1 when rows or pixels are skipped, so the readers take their slow path
    int32_t width;        // pixels per delivered row; preset by the caller, 0 for the own
    int32_t height;       // rows, negative when top-down; preset likewise
    int32_t bitCount;     // stored bits per pixel
    int32_t compression;
    int32_t rowBytes;    // bytes of one delivered row
    int32_t strideBytes; // bytes of one stored row
    int32_t padRows;     // rows added below the image to reach a multiple of 8
    int32_t padRowsLeft;
    int32_t padBits;      // columns added at the right to reach a multiple of 8
    uint8_t padFill;      // 0x00 or 0xFF
    int32_t rgb555;       // 1 for 5-5-5 pixels, 0 for 5-6-5
    int32_t deviceBitmap; // 1 for the older records' device-dependent bitmap
};

} // namespace wmfsrc

struct WMFsrc {
    WMFsrcHeader header;
    wmfsrc::RecordStream records;
    wmfsrc::PendingObjects pending; // objects waiting to be handed out
    wmfsrc::Mapping mapping;
    wmfsrc::Frame frame;
    wmfsrc::PlaceableWindow placeableWindow;
    wmfsrc::Attributes attributes;
    wmfsrc::SavedState *savedStates;
    wmfsrc::CurrentObjects current;
    wmfsrc::ChangeFlags changes;
    wmfsrc::Overrides overrides;
    wmfsrc::ObjectTable objects;
    int32_t curPosX, curPosY; // the current position, device units
    wmfsrc::ClipState clip;
    // 1 once a clip record has run. Not saved: the host holds a clip from then on, and a
    // restore that changes the rectangle sends it the restored one.
    int32_t clipActive;
    wmfsrc::PolyPolygonState polyPolygon;
    wmfsrc::PatternTable patterns;
    wmfsrc::DIBReader dibReader;
    // Told what records say beyond their objects; null unless a program installed one.
    const wmfsrc::RecordObserver *observer;

    wmfsrc::Host host() const { return wmfsrc::Host(header.services); }
};
