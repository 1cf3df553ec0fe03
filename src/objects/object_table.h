// The metafile's object table: pens, brushes, fonts, palettes, regions and pattern brushes by
// object index, each with a private copy of its creating record's parameters. It interprets
// nothing; selection and the region records decode the copies when they use them.
#pragma once

#include "base/context.h"

namespace wmfsrc {

struct ObjectSlot {
    int32_t inUse;             // 1 while the index holds a live object
    int32_t dataSize;          // for META_CREATEREGION the bytes in data; for a pattern brush
                               // its record's parameter bytes; 0 for the other kinds
    int32_t recordFunction;    // the record that created the object
    uint8_t *data;             // the creating record's parameters; null for a pattern brush
    uint32_t dataBytes;        // the length of data, whatever the kind
    int32_t selected;          // 1 once META_SELECTOBJECT found the entry in use
};

// A new object at the lowest free index, for the record whose header was just read: with a
// copy of its parameters (the record is consumed) unless referenceOnly (nothing is consumed).
// The index, or kNoObjectIndex on failure.
constexpr int32_t kNoObjectIndex = -1;
int32_t createObjectSlot(WMFsrc *src, bool referenceOnly);

// The object creation records as state records.
Outcome createObjectRecord(WMFsrc *src);

// META_DELETEOBJECT: Failed when the record cannot be buffered.
Outcome deleteObject(WMFsrc *src);

// The entry of an index, or null when no entry has it; the entry may be free (inUse 0).
ObjectSlot *findObjectSlot(WMFsrc *src, int32_t index);

// Releases every entry and its data; the table is empty afterwards.
void freeObjectTable(WMFsrc *src);

} // namespace wmfsrc
