// The record table: one row per record the reader knows, in the order of the format's function
// numbers. Its shape is checked as it compiles: the order, the ranges, the row index, and that
// each row has the handler its handling calls, so the dispatcher and the prescan call a row's
// handler without looking.
#include "records/dispatch_table.h"

#include <array>

#include "bitmaps/bitmap_records.h"
#include "bitmaps/pattern_brush.h"
#include "objects/object_table.h"
#include "objects/palette.h"
#include "objects/selection.h"
#include "regions/clipping.h"
#include "regions/regions.h"
#include "shapes/arcs.h"
#include "shapes/lines.h"
#include "shapes/poly_polygon.h"
#include "shapes/rectangles.h"
#include "state/attributes.h"
#include "state/mapping.h"
#include "state/saved_states.h"
#include "text/text_out.h"

namespace wmfsrc {

namespace {

using H = Handling;
using P = Prescan;

} // namespace

constexpr RecordKind kRecordKinds[] = {
    {0x0000, H::End, P::End, nullptr, nullptr, 0},                    // META_EOF
    {0x001E, H::State, P::Apply, saveDC, nullptr, 0},                 // META_SAVEDC
    {0x0037, H::State, P::Apply, setPalEntries, nullptr, 0},          // META_SETPALENTRIES
    {0x00F7, H::State, P::Apply, createObjectRecord, nullptr, 0},     // META_CREATEPALETTE
    {0x00F8, H::State, P::Apply, createObjectRecord, nullptr, 0},     // META_CREATEBRUSH
    {0x0102, H::State, P::Apply, setBkMode, nullptr, 0},              // META_SETBKMODE
    {0x0103, H::State, P::Apply, setMapMode, nullptr, 0},             // META_SETMAPMODE
    {0x0104, H::State, P::Apply, setROP2, nullptr, 0},                // META_SETROP2
    {0x0127, H::Restore, P::Apply, restoreDC, nullptr, 0},            // META_RESTOREDC
    {0x012A, H::FillPath, P::Stop, nullptr, invertRegion, 0},         // META_INVERTREGION
    {0x012B, H::FillPath, P::Stop, nullptr, paintRegion, 0},          // META_PAINTREGION
    {0x012D, H::State, P::Apply, selectObject, nullptr, 0},           // META_SELECTOBJECT
    {0x012E, H::State, P::Apply, setTextAlign, nullptr, 0},           // META_SETTEXTALIGN
    {0x0142, H::Direct, P::Queue, nullptr, dibCreatePatternBrush, 0}, // META_DIBCREATEPATTERNBRUSH
    {0x01F0, H::State, P::Apply, deleteObject, nullptr, 0},           // META_DELETEOBJECT
    {0x01F9, H::State, P::Apply, createObjectRecord, nullptr, 0},     // META_CREATEPATTERNBRUSH
    {0x0201, H::State, P::Apply, setBkColor, nullptr, 0},             // META_SETBKCOLOR
    {0x0209, H::State, P::Apply, setTextColor, nullptr, 0},           // META_SETTEXTCOLOR
    {0x020B, H::State, P::Apply, setWindowOrg, nullptr, 0},           // META_SETWINDOWORG
    {0x020C, H::State, P::Apply, setWindowExt, nullptr, 0},           // META_SETWINDOWEXT
    {0x020D, H::State, P::Apply, setViewportOrg, nullptr, 0},         // META_SETVIEWPORTORG
    {0x020E, H::State, P::Apply, setViewportExt, nullptr, 0},         // META_SETVIEWPORTEXT
    {0x020F, H::State, P::Apply, offsetWindowOrg, nullptr, 0},        // META_OFFSETWINDOWORG
    {0x0211, H::State, P::Apply, offsetViewportOrg, nullptr, 0},      // META_OFFSETVIEWPORTORG
    {0x0213, H::PenPath, P::Stop, nullptr, lineTo, 0},                // META_LINETO
    // The prescan stops at a move although the dispatcher applies it as state, and at a clip,
    // which the host must receive before what it clips.
    {0x0214, H::State, P::Stop, moveTo, nullptr, 0},              // META_MOVETO
    {0x0228, H::FillPath, P::Stop, nullptr, fillRegion, 0},       // META_FILLREGION
    {0x0234, H::State, P::Apply, selectPalette, nullptr, 0},      // META_SELECTPALETTE
    {0x02FA, H::State, P::Apply, createObjectRecord, nullptr, 0}, // META_CREATEPENINDIRECT
    {0x02FB, H::State, P::Apply, createObjectRecord, nullptr, 0}, // META_CREATEFONTINDIRECT
    {0x02FC, H::State, P::Apply, createObjectRecord, nullptr, 0}, // META_CREATEBRUSHINDIRECT
    {0x02FD, H::State, P::Apply, createObjectRecord, nullptr, 0}, // META_CREATEBITMAPINDIRECT
    {0x0324, H::FillPath, P::Stop, nullptr, polygon, 0},          // META_POLYGON
    {0x0325, H::PenPath, P::Stop, nullptr, polyline, 0},          // META_POLYLINE
    {0x0410, H::State, P::Apply, scaleWindowExt, nullptr, 0},     // META_SCALEWINDOWEXT
    {0x0412, H::State, P::Apply, scaleViewportExt, nullptr, 0},   // META_SCALEVIEWPORTEXT
    {0x0416, H::Direct, P::Stop, nullptr, intersectClipRect, 0},  // META_INTERSECTCLIPRECT
    {0x0418, H::FillPath, P::Stop, nullptr, ellipse, 0},          // META_ELLIPSE
    {0x041B, H::FillPath, P::Stop, nullptr, rectangle, 0},        // META_RECTANGLE
    {0x0436, H::State, P::Apply, animatePalette, nullptr, 0},     // META_ANIMATEPALETTE
    {0x0521, H::FontPath, P::Stop, nullptr, textOut, 0},          // META_TEXTOUT
    {0x0538, H::FillPath, P::Stop, nullptr, polyPolygon, 0},      // META_POLYPOLYGON
    {0x061C, H::FillPath, P::Stop, nullptr, roundRect, 0},        // META_ROUNDRECT
    {0x061D, H::FillPath, P::Stop, nullptr, patBlt, 0},           // META_PATBLT
    {0x06FE, H::State, P::Apply, createObjectRecord, nullptr, 0}, // META_CREATEBITMAP
    {0x06FF, H::State, P::Apply, createObjectRecord, nullptr, 0}, // META_CREATEREGION
    {0x0817, H::PenPath, P::Stop, nullptr, arc, 0},               // META_ARC
    {0x081A, H::FillPath, P::Stop, nullptr, pie, 0},              // META_PIE
    {0x0830, H::FillPath, P::Stop, nullptr, chord, 0},            // META_CHORD
    // The bitmap records take their thresholds from their rows in the bitmap table.
    {0x0922, H::Blit, P::Stop, nullptr, bitmapRecord, carriesBitmapFrom(0x0922)}, // META_BITBLT
    {0x0940, H::Blit, P::Stop, nullptr, bitmapRecord, carriesBitmapFrom(0x0940)}, // META_DIBBITBLT
    {0x0A32, H::TextFillPath, P::Stop, nullptr, extTextOut, 0},                   // META_EXTTEXTOUT
    {0x0B23, H::Blit, P::Stop, nullptr, bitmapRecord, carriesBitmapFrom(0x0B23)}, // META_STRETCHBLT
    {0x0B41, H::Blit, P::Stop, nullptr, bitmapRecord,
     carriesBitmapFrom(0x0B41)}, // META_DIBSTRETCHBLT
    {0x0F43, H::Bitmap, P::Stop, nullptr, bitmapRecord,
     carriesBitmapFrom(0x0F43)}, // META_STRETCHDIB
};

namespace {

constexpr uint8_t kRows = sizeof kRecordKinds / sizeof kRecordKinds[0];
static_assert(sizeof kRecordKinds / sizeof kRecordKinds[0] < kNoRecordRow,
              "a row number must fit the row index beside kNoRecordRow");

// A record function is 16 bits, sign-extended as it is read, so a row above 0x7FFF would match
// no record.
constexpr bool functionsAreSortedAndInRange()
{
    for (uint8_t i = 0; i < kRows; ++i) {
        const int32_t function = kRecordKinds[i].function;
        if (function < 0 || function > 0x7FFF)
            return false;
        if (i > 0 && function <= kRecordKinds[i - 1].function)
            return false;
    }
    return true;
}
static_assert(functionsAreSortedAndInRange(),
              "the functions must rise from row to row, from 0 to 0x7FFF");

constexpr bool drawsObjects(Handling handling)
{
    switch (handling) {
    case Handling::PenPath:
    case Handling::FillPath:
    case Handling::FontPath:
    case Handling::TextFillPath:
    case Handling::Direct:
    case Handling::Bitmap:
    case Handling::Blit:
        return true;
    case Handling::Skip:
    case Handling::End:
    case Handling::State:
    case Handling::Restore:
        return false;
    }
    return false;
}

constexpr bool carriesBitmap(Handling handling)
{
    return handling == Handling::Bitmap || handling == Handling::Blit;
}

// Whether a row's handler is set. GCC cannot compare a function's address with null while it
// keeps null-pointer checks, as its UBSan builds do: there a set handler passes, and the other
// builds check it.
template <class Handler> constexpr bool isSet(Handler *handler)
{
    if (__builtin_constant_p(handler != nullptr))
        return handler != nullptr;
    return true;
}

// A row has exactly the handler that its handling and its prescan action call, and a bitmap
// offset exactly when its handling reads one; a record passed over has no row. META_EOF alone
// ends the picture, in both.
constexpr bool rowIsWellFormed(const RecordKind &row)
{
    const bool changesState = row.handling == Handling::State || row.handling == Handling::Restore;
    const bool draws = drawsObjects(row.handling);
    if (isSet(row.state) != changesState || isSet(row.draw) != draws)
        return false;
    if (row.prescan == Prescan::Apply && !changesState)
        return false;
    if (row.prescan == Prescan::Queue && !draws)
        return false;
    if (row.handling == Handling::Skip || row.prescan == Prescan::Skip)
        return false;
    const bool ends = row.function == 0;
    if ((row.handling == Handling::End) != ends || (row.prescan == Prescan::End) != ends)
        return false;
    return carriesBitmap(row.handling) ? row.bitmapBytes > 0 : row.bitmapBytes == 0;
}

constexpr bool rowsAreWellFormed()
{
    for (const RecordKind &row : kRecordKinds)
        if (!rowIsWellFormed(row))
            return false;
    return true;
}
static_assert(rowsAreWellFormed(), "a row's handlers or bitmap offset do not fit its handling");

// Every bitmap record has its row here, handled as a bitmap, with the threshold of its row in
// the bitmap table.
constexpr bool bitmapRecordsHaveRows()
{
    for (const BitmapLayout &layout : kBitmapLayouts) {
        bool found = false;
        for (const RecordKind &row : kRecordKinds)
            if (row.function == layout.function)
                found = carriesBitmap(row.handling) && row.draw == bitmapRecord &&
                        row.bitmapBytes == layout.carriesBitmapFrom;
        if (!found)
            return false;
    }
    return true;
}
static_assert(bitmapRecordsHaveRows(), "a bitmap record's row does not match its layout");

constexpr std::array<uint8_t, 256> buildRowIndex()
{
    std::array<uint8_t, 256> index{};
    for (auto &row : index)
        row = kNoRecordRow;
    for (uint8_t i = 0; i < kRows; ++i)
        index[static_cast<uint8_t>(kRecordKinds[i].function & 0xFF)] = i;
    return index;
}

constexpr std::array<uint8_t, 256> kRowIndex = buildRowIndex();

constexpr bool lowBytesAreDistinct()
{
    for (uint8_t i = 0; i < kRows; ++i)
        if (kRowIndex[static_cast<uint8_t>(kRecordKinds[i].function & 0xFF)] != i)
            return false;
    return true;
}
static_assert(lowBytesAreDistinct(), "two records share the low byte of their function");

} // namespace

constexpr std::array<uint8_t, 256> kRecordRows = kRowIndex;

} // namespace wmfsrc
