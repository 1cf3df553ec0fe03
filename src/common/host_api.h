// The typed wrapper over the host's services table: every call the reader makes to the host
// goes through here, so no code casts or indexes the function table by hand.
#pragma once

#include <stdint.h>

#include "wmfsrc/host.h"

namespace wmfsrc {

// The object layout that belongs to each type code, so newObject<GoRect>() cannot be asked for
// the wrong type.
template <class Layout> struct ObjectTypeOf;
#define WMFSRC_OBJECT_TYPE_OF(type, value, layout)                                                 \
    template <> struct ObjectTypeOf<layout> {                                                      \
        static constexpr int32_t code = type;                                                      \
    };
WMF_OBJECT_TYPES(WMFSRC_OBJECT_TYPE_OF)
#undef WMFSRC_OBJECT_TYPE_OF

// Index values of queueInsert.
constexpr int32_t kQueueHead = 0;
constexpr int32_t kQueueTail = -1;

class Host {
public:
    explicit Host(HostServices *services) : services_(services) {}

    void *memAlloc(uint32_t size) const { return services_->memAlloc(services_, size); }
    void *memCalloc(uint32_t count, uint32_t size) const
    {
        return services_->memCalloc(services_, count, size);
    }
    void *memRealloc(void *block, uint32_t size) const
    {
        return services_->memRealloc(services_, block, size);
    }
    void memFree(void *block) const { services_->memFree(services_, block); }

    template <class T> T *allocate() const { return static_cast<T *>(memAlloc(sizeof(T))); }

    template <class Layout> Layout *newObject() const
    {
        return reinterpret_cast<Layout *>(
            services_->newObject(services_, ObjectTypeOf<Layout>::code));
    }
    void freeObject(GraphicObject *object) const { services_->freeObject(services_, object); }
    template <class Layout> void freeObject(Layout *object) const { freeObject(&object->object); }

    bool queueInsert(ObjectQueue **queue, GraphicObject *object, int32_t index) const
    {
        return services_->queueInsert(services_, queue, object, index) != 0;
    }
    GraphicObject *queueRemoveFirst(ObjectQueue **queue) const
    {
        return services_->queueRemove(services_, queue, 0);
    }
    // Destroys the queue and what it holds; nothing is asked of the host when there is none.
    void queueFree(ObjectQueue **queue) const
    {
        if (*queue)
            services_->queueFree(services_, queue);
    }

    ColorTable *newColorTable(int32_t n) const { return services_->newColorTable(services_, n); }
    PointList *newPointList(int32_t n) const { return services_->newPointList(services_, n); }
    void freePointList(PointList *list) const { services_->freePointList(services_, list); }
    ScanList *newScanList(int32_t n) const { return services_->newScanList(services_, n); }
    bool addScanSpan(ScanEntry *entry, int32_t left, int32_t right) const
    {
        return services_->addScanSpan(services_, entry, left, right) != 0;
    }
    GoImage *copyImage(GoImage *image) const
    {
        return reinterpret_cast<GoImage *>(services_->copyImage(services_, &image->object));
    }

    void transformReset(Transform *transform) const { services_->transformReset(transform); }
    void transformPoint(int32_t point[2], Transform *transform) const
    {
        services_->transformPoint(point, transform);
    }

private:
    HostServices *services_;
};

} // namespace wmfsrc

namespace wmfsrc {

// The typed wrapper over the host's stream table. streamOpen and streamClose may be absent.
class Stream {
public:
    explicit Stream(InputStream *stream) : stream_(stream) {}

    bool hasOpen() const { return stream_->streamOpen != nullptr; }
    bool open() const { return stream_->streamOpen(stream_) != 0; }
    void close() const
    {
        if (stream_->streamClose)
            stream_->streamClose(stream_);
    }
    // Bytes read, from 0 to count.
    int32_t read(void *dst, int32_t count) const
    {
        return stream_->streamRead(stream_, dst, count);
    }
    bool readExactly(void *dst, int32_t count) const { return read(dst, count) == count; }
    bool seekTo(int32_t position) const
    {
        return stream_->streamSeek(stream_, position, WMF_SEEK_SET) != 0;
    }
    bool seekForward(int32_t count) const
    {
        return stream_->streamSeek(stream_, count, WMF_SEEK_FORWARD) != 0;
    }
    int32_t tell() const { return stream_->streamTell(stream_); }

private:
    InputStream *stream_;
};

} // namespace wmfsrc
