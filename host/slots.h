// The slot functions behind Services::table(), and the bookkeeping every slot shares: counting
// attempts against the planned failures, and taking blocks from the tracker or the pool,
// whichever the host has. Each group of slots is defined in the file of its concern:
// services.cpp (memory), object_slots.cpp (objects, point lists, colour tables, scan lists,
// image copies), queue_slots.cpp (the object queue), transform.cpp (transforms).
// Every slot is entered from the reader through a C function pointer, so nothing in them lets
// an exception out: allocation failures become null or 0 results.
#pragma once

#include "host/object_model.h"
#include "host/pool.h"
#include "host/services.h"
#include "host/tracker.h"

namespace wmfhost {

struct Slots {
    static Services &of(HostServices *table) { return Services::from(table); }

    // ---- Bookkeeping ----------------------------------------------------------------------

    [[gnu::format(printf, 2, 3)]] static void error(Services &s, const char *format, ...);

    // Counts one attempt and says whether it may go ahead.
    static bool attempt(Services &s)
    {
        const uint64_t n = ++s.attempts_;
        return n < s.firstFailure_ || plannedAttempt(s, n);
    }
    [[gnu::noinline]] static bool plannedAttempt(Services &s, uint64_t n);
    // Whether the next attempt cannot fail, so that a slot may count it without a call.
    static bool attemptSucceeds(const Services &s) { return s.attempts_ + 1 < s.firstFailure_; }

    // A block of size bytes, zero-filled unless asked not to be; recorded when tracking.
    static void *obtain(Services &s, BlockKind kind, size_t size, bool zeroed = true)
    {
        if (s.pool_)
            return s.pool_->allocate(size, zeroed);
        return s.tracker_->allocate(kind, size, zeroed, s.attempts_);
    }
    // A block of a 4-byte header word holding n, then n elements of each bytes, zero-filled.
    static void *obtainArray(Services &s, BlockKind kind, int32_t n, size_t each);

    // Whether block is live and of the kind the slot takes; records what is wrong otherwise.
    // Without tracking there is nothing to check it against.
    static bool owns(Services &s, const void *block, BlockKind kind, const char *slot)
    {
        return !s.tracker_ || s.tracker_->owns(block, kind, slot);
    }
    // Frees a block that owns() accepted.
    static void discard(Services &s, void *block)
    {
        if (s.pool_)
            s.pool_->release(block);
        else
            s.tracker_->release(block);
    }
    static void release(Services &s, void *block, BlockKind kind, const char *slot)
    {
        if (block && owns(s, block, kind, slot))
            discard(s, block);
    }
    // Resizes a block that owns() accepted, keeping its kind; null with the block untouched on
    // failure.
    static void *resize(Services &s, void *block, size_t size)
    {
        if (s.pool_)
            return s.pool_->resize(block, size);
        return s.tracker_->resize(block, size, s.attempts_);
    }

    // ---- Memory: services.cpp -------------------------------------------------------------

    static void *memAlloc(HostServices *table, uint32_t size);
    static void *memCalloc(HostServices *table, uint32_t count, uint32_t size);
    static void *memRealloc(HostServices *table, void *block, uint32_t size);
    static void memFree(HostServices *table, void *block);
    static void *pooledMemAlloc(HostServices *table, uint32_t size);
    static void *pooledMemAllocSlowly(Services &s, uint32_t size);
    static void *pooledMemCalloc(HostServices *table, uint32_t count, uint32_t size);
    static void pooledMemFree(HostServices *table, void *block);

    // ---- Objects and the blocks they hold: object_slots.cpp -------------------------------

    static GraphicObject *makeObject(Services &s, int32_t type);
    static GraphicObject *newObject(HostServices *table, int32_t type);
    static void destroyObject(Services &s, GraphicObject *object, const char *slot);
    static void releaseHeld(Services &s, const HeldBlock &held, const char *slot);
    static void freeObject(HostServices *table, GraphicObject *object);
    static GraphicObject *pooledNewObject(HostServices *table, int32_t type);
    static GraphicObject *pooledNewObjectSlowly(Services &s, int32_t type);
    static void pooledFreeObject(HostServices *table, GraphicObject *object);
    static void releaseBoth(Pool &pool, void *held, void *object);

    static PointList *newPointList(HostServices *table, int32_t n);
    static void freePointList(HostServices *table, PointList *list);
    static PointList *pooledNewPointList(HostServices *table, int32_t n);
    static void pooledFreePointList(HostServices *table, PointList *list);
    static ColorTable *newColorTable(HostServices *table, int32_t n);
    static ScanList *newScanList(HostServices *table, int32_t n);
    static int32_t addScanSpan(HostServices *table, ScanEntry *entry, int32_t left, int32_t right);
    static void destroyScanList(Services &s, ScanList *list, const char *slot);
    static void freeScanList(HostServices *table, ScanList *list);

    static ColorTable *copyColorTable(Services &s, const ColorTable *source);
    static GraphicObject *copyImage(HostServices *table, GraphicObject *object);

    // ---- The object queue: queue_slots.cpp ------------------------------------------------

    static ObjectQueue *makeQueue(Services &s);
    static void destroyQueue(Services &s, ObjectQueue *queue);
    static int32_t queueInsert(HostServices *table, ObjectQueue **handle, GraphicObject *object,
                               int32_t index);
    static GraphicObject *queueRemove(HostServices *table, ObjectQueue **handle, int32_t index);
    static void queueFree(HostServices *table, ObjectQueue **handle);
    static int32_t pooledQueueInsert(HostServices *table, ObjectQueue **handle,
                                     GraphicObject *object, int32_t index);
    static GraphicObject *pooledQueueRemove(HostServices *table, ObjectQueue **handle,
                                            int32_t index);

    // ---- Transforms: transform.cpp --------------------------------------------------------

    static void transformReset(Transform *transform);
    static void transformPoint(int32_t point[2], Transform *transform);
};

} // namespace wmfhost
