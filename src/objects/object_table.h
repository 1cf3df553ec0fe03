// The metafile's object table: pens, brushes, fonts, palettes, regions and pattern brushes by
// object index, each with a private copy of its creating record's parameters. It interprets
// nothing; selection and the region records decode the copies when they use them.
#pragma once

#include "base/context.h"

namespace wmfsrc {

// A copy of up to this many bytes is kept in its entry, with zeros behind it to the end of the
// entry's room; a longer one gets a block of its own. The room holds every pen (10 bytes),
// brush (8) and font (at most 50: 18 bytes of fields and a 32-byte face name) and a palette of
// up to 13 colours, so that creating one allocates nothing and selecting one reads the entry
// alone; regions, bitmaps and larger palettes are rarer and much larger than the room.
constexpr uint32_t kStoredInEntryBytes = 56;

struct ObjectSlot {
    int32_t dataSize;       // for META_CREATEREGION the bytes in data; for a pattern brush
                            // its record's parameter bytes; 0 for the other kinds
    int32_t recordFunction; // the record that created the object
    uint32_t dataBytes;     // the length of the copy, whatever the kind
    uint8_t inUse;          // 1 while the index holds a live object
    uint8_t selected;       // 1 once META_SELECTOBJECT found the entry in use
    uint8_t hasData;        // 1 while the entry holds a copy; 0 for a pattern brush
    uint8_t unused;
    union {
        uint8_t *block;                     // a copy longer than kStoredInEntryBytes, from memAlloc
        uint8_t bytes[kStoredInEntryBytes]; // a shorter one, then zeros
    } data;
};

// An entry is the same size in both builds; a table's memory is its capacity times this and
// an index of the free heap.
static_assert(sizeof(ObjectSlot) == 72, "an entry is 16 bytes of fields and the copy's room");

// The creating record's parameters, dataBytes of them, or null when the entry holds none. A
// copy of at most kStoredInEntryBytes reads as zeros from its end to kStoredInEntryBytes.
inline const uint8_t *storedData(const ObjectSlot &slot)
{
    if (!slot.hasData)
        return nullptr;
    return slot.dataBytes > kStoredInEntryBytes ? slot.data.block : slot.data.bytes;
}

// The same copy for the records that change a stored object in place (a palette's entries).
inline uint8_t *storedDataToChange(ObjectSlot &slot)
{
    if (!slot.hasData)
        return nullptr;
    return slot.dataBytes > kStoredInEntryBytes ? slot.data.block : slot.data.bytes;
}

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

// The table of a fresh picture: empty, with no free entry to reuse.
void resetObjectTable(WMFsrc *src);

} // namespace wmfsrc
