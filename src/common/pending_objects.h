// The objects waiting to be handed out, in the order the host receives them: the first one held
// here, the others in the host's queue behind it. Most of the time one object waits (the shape
// behind its GO_PEN, GO_FILL or GO_FONT), and it then costs the host no call at all; the queue is
// made only when a second one joins it (the runs of an extended text, a restore's GO_CLIP, the
// patterns of the prescan).
#pragma once

#include "common/host_api.h"

namespace wmfsrc {

// Zero-filled, it is empty. Every object in it is the reader's until handed out, and released
// with freeObject (the host's queueFree does the same for those in the queue).
struct PendingObjects {
    GraphicObject *first; // handed out next; null when none waits here
    ObjectQueue *queue;   // the host's queue of the ones behind first; null when empty

    // Puts the object in front of every other; false when the host cannot take the one it
    // displaces, and the object is then still the caller's.
    bool insertFirst(const Host &host, GraphicObject *object)
    {
        if (first && !host.queueInsert(&queue, first, kQueueHead))
            return false;
        first = object;
        return true;
    }

    // Puts the object behind every other; false as insertFirst.
    bool insertLast(const Host &host, GraphicObject *object)
    {
        if (!first && !queue) {
            first = object;
            return true;
        }
        return host.queueInsert(&queue, object, kQueueTail);
    }

    bool empty() const { return !first && !queue; }

    // The object handed out next, taken out; null when none waits.
    GraphicObject *removeFirst(const Host &host)
    {
        if (GraphicObject *object = first) {
            first = nullptr;
            return object;
        }
        return queue ? host.queueRemoveFirst(&queue) : nullptr;
    }

    // Frees every object still waiting; empty afterwards.
    void release(const Host &host)
    {
        if (first)
            host.freeObject(first);
        first = nullptr;
        host.queueFree(&queue);
    }
};

} // namespace wmfsrc
