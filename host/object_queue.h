// The queue behind an ObjectQueue handle; the reader only ever holds the handle. A ring of
// slots whose count is a power of two: the reader puts objects first and last and takes them
// from the front, each at no more than the cost of a store. Every queue operation of the host,
// tracked or not, is one of these.
#pragma once

#include "wmfsrc/host.h"

#include <cstddef>
#include <vector>

struct ObjectQueue {
    std::vector<GraphicObject *> slots;
    size_t capacity = 0; // slots.size()
    size_t mask = 0;     // capacity - 1 once there are slots
    size_t head = 0;
    size_t count = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    bool hasRoom() const { return count < capacity; }
    GraphicObject *&at(size_t i) { return slots[(head + i) & mask]; }

    // The ends, for a queue with room or with objects.
    void pushFront(GraphicObject *object)
    {
        head = (head - 1) & mask;
        slots[head] = object;
        ++count;
    }
    void pushBack(GraphicObject *object)
    {
        slots[(head + count) & mask] = object;
        ++count;
    }
    GraphicObject *popFront()
    {
        GraphicObject *object = slots[head];
        head = (head + 1) & mask;
        --count;
        return object;
    }

    // Throws std::bad_alloc, like the containers it stands for, when it cannot grow.
    void insert(size_t index, GraphicObject *object)
    {
        if (!hasRoom())
            grow();
        if (index == 0) {
            pushFront(object);
            return;
        }
        for (size_t i = count; i > index; --i)
            at(i) = at(i - 1);
        ++count;
        at(index) = object;
    }
    GraphicObject *remove(size_t index)
    {
        if (index == 0)
            return popFront();
        GraphicObject *object = at(index);
        for (size_t i = index; i + 1 < count; ++i)
            at(i) = at(i + 1);
        --count;
        return object;
    }

    [[gnu::noinline]] void grow()
    {
        std::vector<GraphicObject *> grown(slots.empty() ? 8 : 2 * slots.size());
        for (size_t i = 0; i < count; ++i)
            grown[i] = at(i);
        slots.swap(grown);
        capacity = slots.size();
        mask = capacity - 1;
        head = 0;
    }
};
