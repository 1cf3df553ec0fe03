// The metafile's object table. Every creation takes the lowest free index; deletion frees the
// index and the copy, and the entry stays for the next creation. Entries sit in one array by
// index and the free ones in a min-heap, so lookups cost nothing and reuse costs a logarithm of
// the table's size, however many objects a metafile makes. Short copies live in their entries,
// so that a pen, brush or font costs the host no call of its own.
#include "objects/object_table.h"

#include <string.h>

#include "base/reader.h"
#include "common/gdi_codes.h"

namespace wmfsrc {

namespace {

constexpr int32_t kInitialCapacity = 16;
// Entry counts stay where their array sizes fit in 32 bits.
constexpr int32_t kMaxSlots = 0x7FFFFFFF / static_cast<int32_t>(sizeof(ObjectSlot));

void heapPush(ObjectTable &t, int32_t index)
{
    int32_t i = t.freeHeapSize++;
    while (i > 0) {
        const int32_t parent = (i - 1) / 2;
        if (t.freeHeap[parent] <= index)
            break;
        t.freeHeap[i] = t.freeHeap[parent];
        i = parent;
    }
    t.freeHeap[i] = index;
}

int32_t heapPop(ObjectTable &t)
{
    const int32_t lowest = t.freeHeap[0];
    const int32_t last = t.freeHeap[--t.freeHeapSize];
    int32_t i = 0;
    for (;;) {
        int32_t child = 2 * i + 1;
        if (child >= t.freeHeapSize)
            break;
        if (child + 1 < t.freeHeapSize && t.freeHeap[child + 1] < t.freeHeap[child])
            ++child;
        if (last <= t.freeHeap[child])
            break;
        t.freeHeap[i] = t.freeHeap[child];
        i = child;
    }
    if (t.freeHeapSize > 0)
        t.freeHeap[i] = last;
    return lowest;
}

// Room for one more entry, in the entry array and in the heap (which can hold every entry).
bool reserveSlot(WMFsrc *src)
{
    ObjectTable &t = src->objects;
    if (t.slotCount < t.slotCapacity)
        return true;
    if (t.slotCapacity >= kMaxSlots)
        return false;
    const int32_t capacity = t.slotCapacity == 0
                                 ? kInitialCapacity
                                 : (t.slotCapacity > kMaxSlots / 2 ? kMaxSlots
                                                                   : 2 * t.slotCapacity);
    const Host host = src->host();
    void *slots = host.memRealloc(t.slots, static_cast<uint32_t>(capacity) * sizeof(ObjectSlot));
    if (!slots)
        return false;
    t.slots = static_cast<ObjectSlot *>(slots);
    void *heap = host.memRealloc(t.freeHeap, static_cast<uint32_t>(capacity) * sizeof(int32_t));
    if (!heap)
        return false;
    t.freeHeap = static_cast<int32_t *>(heap);
    t.slotCapacity = capacity;
    return true;
}

// Copies the record's parameters into the entry, or into a block of their own when they do not
// fit; false when that block cannot be had.
bool storeData(const Host &host, ObjectSlot &slot, const uint8_t *parameters, uint32_t bytes)
{
    uint8_t *copy = slot.data.bytes;
    if (bytes > kStoredInEntryBytes) {
        copy = static_cast<uint8_t *>(host.memAlloc(bytes));
        if (!copy)
            return false;
        slot.data.block = copy;
    } else {
        memset(copy + bytes, 0, kStoredInEntryBytes - bytes);
    }
    memcpy(copy, parameters, bytes);
    slot.dataBytes = bytes;
    slot.hasData = 1;
    return true;
}

void releaseData(const Host &host, ObjectSlot &slot)
{
    if (slot.hasData && slot.dataBytes > kStoredInEntryBytes)
        host.memFree(slot.data.block);
    slot.hasData = 0;
    slot.dataBytes = 0;
}

} // namespace

ObjectSlot *findObjectSlot(WMFsrc *src, int32_t index)
{
    ObjectTable &t = src->objects;
    if (index < 0 || index >= t.slotCount)
        return nullptr;
    return &t.slots[index];
}

int32_t createObjectSlot(WMFsrc *src, bool referenceOnly)
{
    RecordStream &r = src->records;
    // The parameters to copy, the whole record.
    RecordCursor params;
    if (!referenceOnly && !peekRecord(src, params))
        return kNoObjectIndex;
    ObjectTable &t = src->objects;
    int32_t index;
    if (t.freeSlots > 0) {
        --t.freeSlots;
        if (t.freeHeapSize == 0)
            return kNoObjectIndex;
        index = heapPop(t);
    } else {
        if (!reserveSlot(src))
            return kNoObjectIndex;
        index = t.slotCount++;
        t.slots[index] = ObjectSlot{};
    }
    ObjectSlot &slot = t.slots[index];
    if (!referenceOnly) {
        const uint32_t bytes = static_cast<uint32_t>(r.recordLeft);
        if (!storeData(src->host(), slot, params.position(), bytes)) {
            // The entry stays free, for the lowest-index search, but uncounted in freeSlots.
            heapPush(t, index);
            return kNoObjectIndex;
        }
        consumeRecordBytes(src, bytes);
    }
    slot.inUse = 1;
    // The copied byte count for a region, 0 for the other copies, the untouched parameter
    // count for a pattern brush.
    slot.dataSize = referenceOnly                           ? r.recordLeft
                    : r.recordFunction == kMetaCreateRegion ? static_cast<int32_t>(slot.dataBytes)
                                                            : 0;
    slot.recordFunction = r.recordFunction;
    return index;
}

Outcome createObjectRecord(WMFsrc *src)
{
    return createObjectSlot(src, false) >= 0 ? Outcome::Done : failed();
}

Outcome deleteObject(WMFsrc *src)
{
    return applyShortParams<1>(src, [src](const int32_t *params) {
        ObjectSlot *slot = findObjectSlot(src, params[0]);
        if (!slot || !slot->inUse)
            return;
        ++src->objects.freeSlots;
        heapPush(src->objects, params[0]);
        releaseData(src->host(), *slot);
        slot->inUse = 0;
        slot->selected = 0;
    });
}

void freeObjectTable(WMFsrc *src)
{
    const Host host = src->host();
    ObjectTable &t = src->objects;
    for (int32_t i = 0; i < t.slotCount; ++i)
        releaseData(host, t.slots[i]);
    if (t.slots)
        host.memFree(t.slots);
    if (t.freeHeap)
        host.memFree(t.freeHeap);
    t = ObjectTable{nullptr, 0, 0, nullptr, 0, t.freeSlots};
}

void resetObjectTable(WMFsrc *src)
{
    freeObjectTable(src);
    src->objects.freeSlots = 0;
}

} // namespace wmfsrc
