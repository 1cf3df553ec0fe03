// The slots of the object queue: a queue made with the first object put in it and freed with
// the last taken out, with the short path an untracked host takes at either end. An untracked
// host keeps one emptied queue for the next, so that a queue that fills and drains with every
// shape costs no allocation.
#include "host/slots.h"

#include "host/object_queue.h"

#include <new>

namespace wmfhost {

ObjectQueue *Slots::makeQueue(Services &s)
{
    if (ObjectQueue *spare = s.spareQueue_) {
        s.spareQueue_ = nullptr;
        return spare;
    }
    void *storage = obtain(s, BlockKind::Queue, sizeof(ObjectQueue));
    if (!storage)
        return nullptr;
    try {
        return new (storage) ObjectQueue;
    } catch (const std::bad_alloc &) {
        discard(s, storage);
        return nullptr;
    }
}

void Slots::destroyQueue(Services &s, ObjectQueue *queue)
{
    if (s.pool_ && !s.spareQueue_ && queue->empty()) {
        s.spareQueue_ = queue;
        return;
    }
    queue->~ObjectQueue();
    discard(s, queue);
}

[[gnu::noinline]] int32_t Slots::queueInsert(HostServices *table, ObjectQueue **handle,
                                             GraphicObject *object, int32_t index)
{
    Services &s = of(table);
    if (!handle || !object) {
        error(s, "queueInsert: null %s", handle ? "object" : "queue handle");
        return 0;
    }
    ObjectQueue *queue = *handle;
    if (queue && !owns(s, queue, BlockKind::Queue, "queueInsert"))
        return 0;
    if (!owns(s, object, BlockKind::Object, "queueInsert"))
        return 0;
    const size_t size = queue ? queue->size() : 0;
    if (index < -1 || (index >= 0 && size_t(index) > size)) {
        error(s, "queueInsert: index %d outside a queue of %zu", index, size);
        return 0;
    }
    if (!attempt(s))
        return 0;
    const bool created = !queue;
    if (created && !(queue = makeQueue(s)))
        return 0;
    try {
        queue->insert(index < 0 ? queue->size() : size_t(index), object);
    } catch (const std::bad_alloc &) {
        if (created)
            destroyQueue(s, queue);
        return 0;
    }
    *handle = queue;
    return 1;
}

[[gnu::noinline]] GraphicObject *Slots::queueRemove(HostServices *table, ObjectQueue **handle,
                                                    int32_t index)
{
    Services &s = of(table);
    if (!handle) {
        error(s, "queueRemove: null queue handle");
        return nullptr;
    }
    ObjectQueue *queue = *handle;
    if (!queue || !owns(s, queue, BlockKind::Queue, "queueRemove"))
        return nullptr;
    const size_t place = index == -1 ? queue->size() - 1 : size_t(index);
    if (index < -1 || place >= queue->size()) {
        error(s, "queueRemove: index %d outside a queue of %zu", index, queue->size());
        return nullptr;
    }
    GraphicObject *object = queue->remove(place);
    if (queue->empty()) {
        destroyQueue(s, queue);
        *handle = nullptr;
    }
    return object;
}

void Slots::queueFree(HostServices *table, ObjectQueue **handle)
{
    Services &s = of(table);
    if (!handle || !*handle || !owns(s, *handle, BlockKind::Queue, "queueFree"))
        return;
    ObjectQueue *queue = *handle;
    while (!queue->empty())
        destroyObject(s, queue->popFront(), "queueFree");
    destroyQueue(s, queue);
    *handle = nullptr;
}

// A queue with room gets the object at either end without a call; the rest goes the long way,
// through the tracked slot, which checks nothing more when nothing is tracked.
int32_t Slots::pooledQueueInsert(HostServices *table, ObjectQueue **handle, GraphicObject *object,
                                 int32_t index)
{
    Services &s = of(table);
    // No queue yet: the emptied one kept from the last is taken, as makeQueue would.
    ObjectQueue *queue = *handle ? *handle : s.spareQueue_;
    if (queue && object && queue->hasRoom() && (index == -1 || index == 0) && attemptSucceeds(s)) {
        ++s.attempts_;
        if (!*handle) {
            s.spareQueue_ = nullptr;
            *handle = queue;
        }
        if (index == 0)
            queue->pushFront(object);
        else
            queue->pushBack(object);
        return 1;
    }
    return queueInsert(table, handle, object, index);
}

// The front of a queue that keeps an object, or whose emptied queue can be kept, is taken
// without a call.
GraphicObject *Slots::pooledQueueRemove(HostServices *table, ObjectQueue **handle, int32_t index)
{
    ObjectQueue *queue = *handle;
    Services &s = of(table);
    if (queue && index == 0 && queue->count > 0 && (queue->count > 1 || !s.spareQueue_)) {
        GraphicObject *object = queue->popFront();
        if (queue->empty()) {
            s.spareQueue_ = queue;
            *handle = nullptr;
        }
        return object;
    }
    return queueRemove(table, handle, index);
}

} // namespace wmfhost
