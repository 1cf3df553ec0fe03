// The reference host's services: the slot functions behind Services::table(), the tracker that
// records every block they hand out, the pool an untracked host serves from, the object queue
// and the host storage of image copies.
// Every slot is entered from the reader through a C function pointer, so nothing here lets an
// exception out: allocation failures become null or 0 results.
#include "host/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <type_traits>
#include <unordered_map>

// The queue behind an ObjectQueue handle; the reader only ever holds the handle. A ring of
// slots whose count is a power of two: the reader puts objects first and last and takes them
// from the front, each at no more than the cost of a store.
struct ObjectQueue {
    std::vector<GraphicObject *> slots;
    size_t capacity = 0; // slots.size()
    size_t mask = 0;     // capacity - 1 once there are slots
    size_t head = 0;
    size_t count = 0;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    GraphicObject *&at(size_t i) { return slots[(head + i) & mask]; }

    // Room for one more; throws std::bad_alloc like the containers it stands for.
    void reserveOne() {
        if (count == slots.size()) grow();
    }
    [[gnu::noinline]] void grow() {
        std::vector<GraphicObject *> grown(slots.empty() ? 8 : 2 * slots.size());
        for (size_t i = 0; i < count; ++i) grown[i] = at(i);
        slots.swap(grown);
        capacity = slots.size();
        mask = capacity - 1;
        head = 0;
    }
    void insert(size_t index, GraphicObject *object) {
        reserveOne();
        if (index == 0) {
            head = (head - 1) & mask;
        } else {
            for (size_t i = count; i > index; --i) at(i) = at(i - 1);
        }
        ++count;
        at(index) = object;
    }
    GraphicObject *remove(size_t index) {
        GraphicObject *object = at(index);
        if (index == 0) {
            head = (head + 1) & mask;
        } else {
            for (size_t i = index; i + 1 < count; ++i) at(i) = at(i + 1);
        }
        --count;
        return object;
    }
};

namespace wmfhost {

static_assert(std::is_standard_layout_v<Services>, "slots recover Services from the table");

enum class BlockKind : uint8_t {
    Memory,       // memAlloc, memCalloc, memRealloc
    Object,       // newObject, and the image made by copyImage
    PointList,
    ColorTable,
    ScanList,
    ScanSpans,    // the spans of one scan entry
    Queue,
    ImageStorage, // the pixels behind the reader of an image copy
};

struct Block {
    BlockKind kind;
    size_t size;
    uint64_t sequence; // the allocation attempt that made it
};

struct Tracker {
    std::map<uintptr_t, Block> live;            // ordered, so that an inner address finds its block
    std::unordered_map<uintptr_t, Block> freed; // tells a double free from a stray pointer
    size_t liveBytes = 0;
    size_t peakBytes = 0;
    BlockCounts made;
    std::vector<std::string> errors;
};

uint64_t &countOf(BlockCounts &counts, BlockKind kind) {
    switch (kind) {
    case BlockKind::Memory: return counts.memory;
    case BlockKind::Object: return counts.objects;
    case BlockKind::PointList: return counts.pointLists;
    case BlockKind::ColorTable: return counts.colorTables;
    case BlockKind::ScanList: return counts.scanLists;
    case BlockKind::ScanSpans: return counts.scanSpans;
    case BlockKind::Queue: return counts.queues;
    case BlockKind::ImageStorage: return counts.imageStorage;
    }
    return counts.memory;
}

// The blocks of an untracked host. Small ones come from free lists by size class, carved from
// chunks that live as long as the host; big ones from malloc. A header in front of every block
// says which, and how big a big one is.
struct Pool {
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = 32;          // blocks of up to 512 bytes
    static constexpr size_t kHeader = 16;           // keeps the blocks 16-byte aligned
    static constexpr size_t kChunk = size_t(64) << 10;
    static constexpr uint32_t kBig = kClasses;

    struct Header {
        uint32_t sizeClass;
        uint32_t unused;
        uint64_t size;
    };
    static_assert(sizeof(Header) == kHeader);

    void *freeList[kClasses] = {};
    std::vector<void *> chunks;
    uint8_t *carve = nullptr;
    size_t carveLeft = 0;

    ~Pool() {
        for (void *chunk : chunks) std::free(chunk);
    }

    static Header &headerOf(void *block) {
        return *reinterpret_cast<Header *>(static_cast<uint8_t *>(block) - kHeader);
    }
    static constexpr size_t classOf(size_t size) { return size ? (size - 1) / kGranule : 0; }

    // A freed block of the size's class, or null when there is none to hand.
    void *reuse(size_t size) {
        const size_t sizeClass = classOf(size);
        if (sizeClass >= kClasses) return nullptr;
        void *reused = freeList[sizeClass];
        if (reused) freeList[sizeClass] = *static_cast<void **>(reused);
        return reused;
    }

    void *allocate(size_t size, bool zeroed) {
        const size_t sizeClass = classOf(size);
        if (sizeClass < kClasses) {
            if (void *reused = freeList[sizeClass]) {
                freeList[sizeClass] = *static_cast<void **>(reused);
                if (zeroed) std::memset(reused, 0, size);
                return reused;
            }
        }
        return allocateSlowly(size, zeroed);
    }

    void *allocateSlowly(size_t size, bool zeroed) {
        const size_t sizeClass = classOf(size);
        uint8_t *block;
        if (sizeClass >= kClasses) {
            if (size > SIZE_MAX - kHeader) return nullptr;
            auto *raw = static_cast<uint8_t *>(zeroed ? std::calloc(1, kHeader + size)
                                                      : std::malloc(kHeader + size));
            if (!raw) return nullptr;
            block = raw + kHeader;
            headerOf(block) = Header{kBig, 0, size};
            return block;
        }
        if (void *reused = freeList[sizeClass]) {
            freeList[sizeClass] = *static_cast<void **>(reused);
            block = static_cast<uint8_t *>(reused);
        } else {
            const size_t need = kHeader + (sizeClass + 1) * kGranule;
            if (carveLeft < need) {
                void *chunk = std::malloc(kChunk);
                if (!chunk) return nullptr;
                try {
                    chunks.push_back(chunk);
                } catch (const std::bad_alloc &) {
                    std::free(chunk);
                    return nullptr;
                }
                carve = static_cast<uint8_t *>(chunk);
                carveLeft = kChunk;
            }
            block = carve + kHeader;
            carve += need;
            carveLeft -= need;
            headerOf(block) = Header{uint32_t(sizeClass), 0, 0};
        }
        if (zeroed) std::memset(block, 0, size);
        return block;
    }

    void release(void *block) {
        Header &h = headerOf(block);
        if (h.sizeClass == kBig) {
            std::free(&h);
            return;
        }
        recycle(block);
    }

    static bool isSmall(void *block) { return headerOf(block).sizeClass != kBig; }

    // Puts a small block back on its free list.
    void recycle(void *block) {
        const uint32_t sizeClass = headerOf(block).sizeClass;
        *static_cast<void **>(block) = freeList[sizeClass];
        freeList[sizeClass] = block;
    }

    void *resize(void *block, size_t size) {
        Header &h = headerOf(block);
        if (h.sizeClass == kBig && classOf(size) >= kClasses) {
            auto *raw = static_cast<uint8_t *>(std::realloc(&h, kHeader + size));
            if (!raw) return nullptr;
            reinterpret_cast<Header *>(raw)->size = size;
            return raw + kHeader;
        }
        if (h.sizeClass != kBig && classOf(size) == h.sizeClass) return block;
        const size_t capacity = h.sizeClass == kBig ? size_t(h.size) : (h.sizeClass + 1) * kGranule;
        void *moved = allocate(size, false);
        if (!moved) return nullptr;
        std::memcpy(moved, block, std::min(capacity, size));
        release(block);
        return moved;
    }
};

namespace {

constexpr uint32_t kImageCopyMark = 0x59504F43; // "COPY" in unwritten44: the reader is host storage
constexpr uint8_t kUnsetByte = 0xA5;            // memAlloc's bytes until the reader writes them
constexpr size_t kMaxImageCopyBytes = size_t(256) << 20;

const char *kindName(BlockKind kind) {
    switch (kind) {
    case BlockKind::Memory: return "memory block";
    case BlockKind::Object: return "object";
    case BlockKind::PointList: return "point list";
    case BlockKind::ColorTable: return "colour table";
    case BlockKind::ScanList: return "scan list";
    case BlockKind::ScanSpans: return "scan spans";
    case BlockKind::Queue: return "object queue";
    case BlockKind::ImageStorage: return "image storage";
    }
    return "block";
}

struct Description {
    char text[96];
};

Description describe(const Block &block) {
    Description d;
    std::snprintf(d.text, sizeof d.text, "%s (%zu bytes, allocation #%llu)", kindName(block.kind),
                  block.size, static_cast<unsigned long long>(block.sequence));
    return d;
}

struct ObjectLayout {
    int32_t type;
    uint32_t size;
};

#define WMFHOST_OBJECT_LAYOUT(type, value, layout) {type, sizeof(layout)},
constexpr ObjectLayout kObjectLayouts[] = {WMF_OBJECT_TYPES(WMFHOST_OBJECT_LAYOUT)};
#undef WMFHOST_OBJECT_LAYOUT

constexpr int32_t largestType() {
    int32_t largest = 0;
    for (const ObjectLayout &layout : kObjectLayouts) largest = std::max(largest, layout.type);
    return largest;
}

constexpr int32_t kLargestType = largestType();

constexpr std::array<uint32_t, kLargestType + 1> objectSizes() {
    std::array<uint32_t, kLargestType + 1> sizes{};
    for (const ObjectLayout &layout : kObjectLayouts) sizes[size_t(layout.type)] = layout.size;
    return sizes;
}

constexpr std::array<uint32_t, kLargestType + 1> kObjectSizes = objectSizes();

uint32_t objectSize(int32_t type) {
    return type >= 0 && type <= kLargestType ? kObjectSizes[size_t(type)] : 0;
}

// Every object but an image or a pattern fits this many bytes; the untracked host hands them
// all blocks of this one size, so that clearing one is a clear of a constant size.
constexpr size_t kSmallObjectBytes = 64;
static_assert(sizeof(GoText) <= kSmallObjectBytes && sizeof(GoFill) <= kSmallObjectBytes &&
                  sizeof(GoFont) <= kSmallObjectBytes && sizeof(GoPen) <= kSmallObjectBytes,
              "the objects of every shape and text run are small");

// The spans of one scan entry: this header, then count (left, right) pairs of int32_t. The
// entry's host bytes hold the pointer to it, unaligned.
struct SpanBlock {
    uint32_t count;
    uint32_t capacity;
};
static_assert(sizeof(SpanBlock *) <= sizeof(ScanEntry::hostSpans));

int32_t *spanPairs(SpanBlock *spans) { return reinterpret_cast<int32_t *>(spans + 1); }

SpanBlock *loadSpans(const ScanEntry *entry) {
    SpanBlock *spans;
    std::memcpy(&spans, entry->hostSpans, sizeof spans);
    return spans;
}

void storeSpans(ScanEntry *entry, SpanBlock *spans) {
    std::memcpy(entry->hostSpans, &spans, sizeof spans);
}

// The pixels of an image copy: this header, then rows * rowBytes bytes in delivery order.
struct ImageStorage {
    uint32_t rows;
    uint32_t rowBytes;
    uint32_t nextRow;
    uint32_t unused;
};

uint8_t *storedPixels(ImageStorage *storage) { return reinterpret_cast<uint8_t *>(storage + 1); }

int32_t readStoredRow(ImageFields *image, uint8_t *row) {
    auto *storage = static_cast<ImageStorage *>(image->reader);
    if (!storage || storage->nextRow >= storage->rows) return -1;
    std::memcpy(row, storedPixels(storage) + size_t(storage->nextRow) * storage->rowBytes,
                storage->rowBytes);
    ++storage->nextRow;
    return int32_t(std::min<uint32_t>(storage->rows - storage->nextRow, INT32_MAX));
}

// Fills pixels with the image's height rows; once the reader stops delivering (a last row
// announced by 0, or -1 for a row not delivered) the remaining rows are zero bytes.
void pullRows(ImageFields &image, uint8_t *pixels) {
    bool delivering = image.readRow != nullptr;
    for (uint32_t r = 0; r < image.height; ++r) {
        uint8_t *row = pixels + size_t(r) * image.rowBytes;
        const int32_t rowsLeft = delivering ? image.readRow(&image, row) : -1;
        if (rowsLeft < 0) std::memset(row, 0, image.rowBytes);
        if (rowsLeft <= 0) delivering = false;
    }
}

// To the nearest integer, halves away from zero, held at the ends of the range; NaN gives 0.
// Within the range the truncated value and the remainder are exact, so this rounds as
// std::round does, without a call into the maths library for every coordinate.
[[gnu::noinline]] int32_t roundToInt32Slowly(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.5) return INT32_MAX;
    if (value <= -2147483648.5) return INT32_MIN;
    const int32_t whole = static_cast<int32_t>(value);
    const double remainder = value - whole;
    return whole + int32_t(remainder >= 0.5) - int32_t(remainder <= -0.5);
}

int32_t roundToInt32(double value) {
    // One test for nearly every value: NaN and the last half unit below INT32_MIN go the
    // long way.
    if (std::fabs(value) < 2147483647.5) {
        const int32_t whole = static_cast<int32_t>(value);
        const double remainder = value - whole;
        return whole + int32_t(remainder >= 0.5) - int32_t(remainder <= -0.5);
    }
    return roundToInt32Slowly(value);
}

} // namespace

struct Slots {
    static Services &of(HostServices *table) { return Services::from(table); }

    // ---- Bookkeeping ----------------------------------------------------------------------

    [[gnu::format(printf, 2, 3)]] static void error(Services &s, const char *format, ...) {
        if (!s.tracker_) return;
        char message[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
        try {
            s.tracker_->errors.emplace_back(message);
        } catch (const std::bad_alloc &) {
        }
    }

    // Counts one attempt and says whether it may go ahead.
    static bool attempt(Services &s) {
        const uint64_t n = ++s.attempts_;
        return n < s.firstFailure_ || plannedAttempt(s, n);
    }

    [[gnu::noinline]] static bool plannedAttempt(Services &s, uint64_t n) {
        if ((s.failAt_ != 0 && n == s.failAt_) || (s.failFrom_ != 0 && n >= s.failFrom_)) {
            ++s.injected_;
            return false;
        }
        return true;
    }

    static bool record(Services &s, void *block, BlockKind kind, size_t size) {
        Tracker *t = s.tracker_;
        if (!t) return true;
        const auto key = reinterpret_cast<uintptr_t>(block);
        try {
            t->live.emplace(key, Block{kind, size, s.attempts_});
        } catch (const std::bad_alloc &) {
            return false;
        }
        t->freed.erase(key);
        t->liveBytes += size;
        t->peakBytes = std::max(t->peakBytes, t->liveBytes);
        ++countOf(t->made, kind);
        return true;
    }

    // A recorded block of size bytes, zero-filled unless it is plain memory from memAlloc, which
    // gets a fixed non-zero fill so that a reader relying on zeroes shows the same way each run.
    static void *obtain(Services &s, BlockKind kind, size_t size, bool zeroed = true) {
        if (s.pool_) return s.pool_->allocate(size, zeroed);
        void *block = zeroed ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
        if (!block) return nullptr;
        if (!record(s, block, kind, size)) {
            std::free(block);
            return nullptr;
        }
        if (!zeroed && s.tracker_) std::memset(block, kUnsetByte, size);
        return block;
    }

    // A block of a 4-byte header word holding n, then n elements of each bytes, zero-filled.
    static void *obtainArray(Services &s, BlockKind kind, int32_t n, size_t each) {
        constexpr size_t header = sizeof(uint32_t);
        if (n < 0 || size_t(n) > (SIZE_MAX - header) / each) return nullptr;
        void *block = obtain(s, kind, header + size_t(n) * each);
        if (block) *static_cast<uint32_t *>(block) = uint32_t(n);
        return block;
    }

    // Whether block is live and of the kind the slot takes; records what is wrong otherwise.
    static bool owns(Services &s, const void *block, BlockKind kind, const char *slot) {
        Tracker *t = s.tracker_;
        if (!t) return true;
        const auto key = reinterpret_cast<uintptr_t>(block);
        if (auto it = t->live.find(key); it != t->live.end()) {
            if (it->second.kind == kind) return true;
            error(s, "%s: expects %s, got %s", slot, kindName(kind), describe(it->second).text);
        } else if (auto gone = t->freed.find(key); gone != t->freed.end()) {
            error(s, "%s: %s already freed", slot, describe(gone->second).text);
        } else {
            error(s, "%s: %p was never handed out", slot, block);
        }
        return false;
    }

    // Frees a block that owns() accepted.
    static void discard(Services &s, void *block) {
        if (s.pool_) {
            s.pool_->release(block);
            return;
        }
        if (Tracker *t = s.tracker_) {
            const auto key = reinterpret_cast<uintptr_t>(block);
            auto it = t->live.find(key);
            t->liveBytes -= it->second.size;
            try {
                t->freed.insert_or_assign(key, it->second);
            } catch (const std::bad_alloc &) {
            }
            t->live.erase(it);
        }
        std::free(block);
    }

    static void release(Services &s, void *block, BlockKind kind, const char *slot) {
        if (block && owns(s, block, kind, slot)) discard(s, block);
    }

    // Resizes a block that owns() accepted, keeping its kind; null with the block untouched on
    // failure.
    static void *resize(Services &s, void *block, size_t size) {
        Tracker *t = s.tracker_;
        // The record is taken out first and put back whatever happens; moving a map node
        // allocates nothing.
        if (s.pool_) return s.pool_->resize(block, size);
        std::map<uintptr_t, Block>::node_type node;
        if (t) node = t->live.extract(reinterpret_cast<uintptr_t>(block));
        void *moved = std::realloc(block, size ? size : 1);
        if (!t) return moved;
        if (!moved) {
            t->live.insert(std::move(node));
            return nullptr;
        }
        const Block old = node.mapped();
        const uintptr_t oldKey = node.key();
        const auto newKey = reinterpret_cast<uintptr_t>(moved);
        if (old.kind == BlockKind::Memory && size > old.size)
            std::memset(static_cast<uint8_t *>(moved) + old.size, kUnsetByte, size - old.size);
        if (newKey != oldKey) {
            try {
                t->freed.insert_or_assign(oldKey, old);
            } catch (const std::bad_alloc &) {
            }
            t->freed.erase(newKey);
        }
        node.key() = newKey;
        node.mapped() = Block{old.kind, size, s.attempts_};
        t->live.insert(std::move(node));
        t->liveBytes = t->liveBytes - old.size + size;
        t->peakBytes = std::max(t->peakBytes, t->liveBytes);
        return moved;
    }

    // Whether entry is one of the entries of a live scan list.
    static bool isScanEntry(Services &s, const ScanEntry *entry) {
        Tracker *t = s.tracker_;
        if (!t) return true;
        const auto address = reinterpret_cast<uintptr_t>(entry);
        auto it = t->live.upper_bound(address);
        if (it != t->live.begin()) {
            --it;
            const uintptr_t first = it->first + offsetof(ScanList, entry);
            if (it->second.kind == BlockKind::ScanList && address >= first &&
                (address - first) % sizeof(ScanEntry) == 0 &&
                address - first < it->second.size - offsetof(ScanList, entry))
                return true;
        }
        error(s, "addScanSpan: %p is not an entry of a live scan list", static_cast<const void *>(entry));
        return false;
    }

    // ---- Memory ---------------------------------------------------------------------------

    static void *memAlloc(HostServices *table, uint32_t size) {
        Services &s = of(table);
        return attempt(s) ? obtain(s, BlockKind::Memory, size, false) : nullptr;
    }

    // The slots that the untracked host falls back on are kept out of line, so that its fast
    // paths need no stack frame.
    [[gnu::noinline]] static void *memCalloc(HostServices *table, uint32_t count, uint32_t size) {
        Services &s = of(table);
        if (!attempt(s)) return nullptr;
        const uint64_t total = uint64_t(count) * size;
        return total <= SIZE_MAX ? obtain(s, BlockKind::Memory, size_t(total)) : nullptr;
    }

    static void *memRealloc(HostServices *table, void *block, uint32_t size) {
        Services &s = of(table);
        if (!block) return memAlloc(table, size);
        if (!owns(s, block, BlockKind::Memory, "memRealloc") || !attempt(s)) return nullptr;
        return resize(s, block, size);
    }

    static void memFree(HostServices *table, void *block) {
        release(of(table), block, BlockKind::Memory, "memFree");
    }

    // ---- Objects --------------------------------------------------------------------------

    // Writes the host's header of an object into its block.
    static GraphicObject *stampObject(void *block, int32_t type, uint32_t size) {
        auto *object = static_cast<GraphicObject *>(block);
        object->hostHeader[0] = kObjectMagic;
        object->hostHeader[1] = uint32_t(type);
        object->hostHeader[2] = size;
        return object;
    }

    // A zero-filled object with the host's header; the caller has counted the attempt.
    static GraphicObject *makeObject(Services &s, int32_t type) {
        const uint32_t size = objectSize(type);
        void *block = obtain(s, BlockKind::Object, size);
        return block ? stampObject(block, type, size) : nullptr;
    }

    static GraphicObject *newObject(HostServices *table, int32_t type) {
        Services &s = of(table);
        if (objectSize(type) == 0) {
            error(s, "newObject: unknown object type %d", type);
            return nullptr;
        }
        return attempt(s) ? makeObject(s, type) : nullptr;
    }

    // Frees the object and every block its fields refer to.
    static void destroyObject(Services &s, GraphicObject *object, const char *slot) {
        if (!object || !owns(s, object, BlockKind::Object, slot)) return;
        switch (objectType(object)) {
        case GO_POLYLINE:
            release(s, reinterpret_cast<GoPolyline *>(object)->points, BlockKind::PointList, slot);
            break;
        case GO_POLYGON:
            release(s, reinterpret_cast<GoPolygon *>(object)->points, BlockKind::PointList, slot);
            break;
        case GO_REGION:
            destroyScanList(s, reinterpret_cast<GoRegion *>(object)->scans, slot);
            break;
        case GO_TEXT:
            release(s, reinterpret_cast<GoText *>(object)->text, BlockKind::Memory, slot);
            break;
        case GO_TEXT_CLIP:
            release(s, reinterpret_cast<GoTextClip *>(object)->clipPoints, BlockKind::Memory, slot);
            break;
        case GO_FONT:
            release(s, reinterpret_cast<GoFont *>(object)->fontDesc, BlockKind::Memory, slot);
            break;
        case GO_CLIP:
            // Only a GO_RECT is accepted, so that a clip can never lead back to itself.
            if (GoRect *shape = reinterpret_cast<GoClip *>(object)->clipShape;
                shape && owns(s, shape, BlockKind::Object, slot)) {
                if (objectType(&shape->object) == GO_RECT)
                    destroyObject(s, &shape->object, slot);
                else
                    error(s, "%s: clipShape is an object of type %d, not a GO_RECT", slot,
                          objectType(&shape->object));
            }
            break;
        case GO_IMAGE: {
            // The reader of the reader's own images is the reader's; only a copy's is ours.
            ImageFields &image = reinterpret_cast<GoImage *>(object)->image;
            release(s, image.colorTable, BlockKind::ColorTable, slot);
            if (image.unwritten44 == kImageCopyMark)
                release(s, image.reader, BlockKind::ImageStorage, slot);
            break;
        }
        case GO_PATTERN: {
            ImageFields &image = reinterpret_cast<GoPattern *>(object)->image;
            release(s, image.colorTable, BlockKind::ColorTable, slot);
            release(s, image.reader, BlockKind::ImageStorage, slot);
            break;
        }
        default:
            break;
        }
        discard(s, object);
    }

    static void freeObject(HostServices *table, GraphicObject *object) {
        destroyObject(of(table), object, "freeObject");
    }

    // ---- The object queue -----------------------------------------------------------------

    static ObjectQueue *makeQueue(Services &s) {
        if (ObjectQueue *spare = s.spareQueue_) {
            s.spareQueue_ = nullptr;
            return spare;
        }
        void *storage = obtain(s, BlockKind::Queue, sizeof(ObjectQueue));
        if (!storage) return nullptr;
        try {
            return new (storage) ObjectQueue;
        } catch (const std::bad_alloc &) {
            discard(s, storage);
            return nullptr;
        }
    }

    static void destroyQueue(Services &s, ObjectQueue *queue) {
        // An untracked host keeps one emptied queue for the next, so that a queue that fills and
        // drains with every shape costs no allocation.
        if (s.pool_ && !s.spareQueue_ && queue->empty()) {
            s.spareQueue_ = queue;
            return;
        }
        queue->~ObjectQueue();
        discard(s, queue);
    }

    [[gnu::noinline]] static int32_t queueInsert(HostServices *table, ObjectQueue **handle,
                                                 GraphicObject *object, int32_t index) {
        Services &s = of(table);
        if (!handle || !object) {
            error(s, "queueInsert: null %s", handle ? "object" : "queue handle");
            return 0;
        }
        ObjectQueue *queue = *handle;
        if (queue && !owns(s, queue, BlockKind::Queue, "queueInsert")) return 0;
        if (!owns(s, object, BlockKind::Object, "queueInsert")) return 0;
        const size_t size = queue ? queue->size() : 0;
        if (index < -1 || (index >= 0 && size_t(index) > size)) {
            error(s, "queueInsert: index %d outside a queue of %zu", index, size);
            return 0;
        }
        if (!attempt(s)) return 0;
        const bool created = !queue;
        if (created && !(queue = makeQueue(s))) return 0;
        try {
            queue->insert(index < 0 ? queue->size() : size_t(index), object);
        } catch (const std::bad_alloc &) {
            if (created) destroyQueue(s, queue);
            return 0;
        }
        *handle = queue;
        return 1;
    }

    [[gnu::noinline]] static GraphicObject *queueRemove(HostServices *table, ObjectQueue **handle,
                                                        int32_t index) {
        Services &s = of(table);
        if (!handle) {
            error(s, "queueRemove: null queue handle");
            return nullptr;
        }
        ObjectQueue *queue = *handle;
        if (!queue || !owns(s, queue, BlockKind::Queue, "queueRemove")) return nullptr;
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

    static void queueFree(HostServices *table, ObjectQueue **handle) {
        Services &s = of(table);
        if (!handle || !*handle || !owns(s, *handle, BlockKind::Queue, "queueFree")) return;
        ObjectQueue *queue = *handle;
        while (!queue->empty()) destroyObject(s, queue->remove(0), "queueFree");
        destroyQueue(s, queue);
        *handle = nullptr;
    }

    // ---- Point lists, colour tables, scan lists -------------------------------------------

    [[gnu::noinline]] static PointList *newPointList(HostServices *table, int32_t n) {
        Services &s = of(table);
        if (!attempt(s)) return nullptr;
        return static_cast<PointList *>(obtainArray(s, BlockKind::PointList, n, sizeof(DevicePoint)));
    }

    static void freePointList(HostServices *table, PointList *list) {
        release(of(table), list, BlockKind::PointList, "freePointList");
    }

    static ColorTable *newColorTable(HostServices *table, int32_t n) {
        Services &s = of(table);
        if (!attempt(s)) return nullptr;
        return static_cast<ColorTable *>(obtainArray(s, BlockKind::ColorTable, n, sizeof(ColorEntry)));
    }

    static ScanList *newScanList(HostServices *table, int32_t n) {
        Services &s = of(table);
        if (!attempt(s)) return nullptr;
        return static_cast<ScanList *>(obtainArray(s, BlockKind::ScanList, n, sizeof(ScanEntry)));
    }

    static int32_t addScanSpan(HostServices *table, ScanEntry *entry, int32_t left, int32_t right) {
        Services &s = of(table);
        if (!entry) {
            error(s, "addScanSpan: null entry");
            return 0;
        }
        if (!isScanEntry(s, entry)) return 0;
        SpanBlock *spans = loadSpans(entry);
        if (spans && !owns(s, spans, BlockKind::ScanSpans, "addScanSpan")) return 0;
        if (!attempt(s)) return 0;
        if (!spans || spans->count == spans->capacity) {
            constexpr size_t kMaxCapacity = std::min<size_t>(UINT32_MAX, (SIZE_MAX - sizeof(SpanBlock)) / 8);
            const size_t capacity = spans ? size_t(spans->capacity) * 2 : 4;
            if (capacity > kMaxCapacity) return 0;
            const size_t size = sizeof(SpanBlock) + capacity * 2 * sizeof(int32_t);
            auto *grown = static_cast<SpanBlock *>(spans ? resize(s, spans, size)
                                                         : obtain(s, BlockKind::ScanSpans, size));
            if (!grown) return 0;
            grown->capacity = uint32_t(capacity);
            storeSpans(entry, grown);
            spans = grown;
        }
        int32_t *pair = spanPairs(spans) + size_t(spans->count) * 2;
        pair[0] = left;
        pair[1] = right;
        ++spans->count;
        return 1;
    }

    static void destroyScanList(Services &s, ScanList *list, const char *slot) {
        if (!list || !owns(s, list, BlockKind::ScanList, slot)) return;
        for (uint32_t i = 0; i < list->hostHeader; ++i)
            release(s, loadSpans(&list->entry[i]), BlockKind::ScanSpans, slot);
        discard(s, list);
    }

    static void freeScanList(HostServices *table, ScanList *list) {
        destroyScanList(of(table), list, "freeScanList");
    }

    // ---- Image copies ---------------------------------------------------------------------

    static ColorTable *copyColorTable(Services &s, const ColorTable *source) {
        const int32_t n = colorCount(source);
        auto *copy = static_cast<ColorTable *>(obtainArray(s, BlockKind::ColorTable, n, sizeof(ColorEntry)));
        if (copy) std::memcpy(copy->entry, source->entry, size_t(n) * sizeof(ColorEntry));
        return copy;
    }

    // Every row is pulled now: the source's reader lasts only as long as this call.
    static GraphicObject *copyImage(HostServices *table, GraphicObject *object) {
        Services &s = of(table);
        if (!object) {
            error(s, "copyImage: null image");
            return nullptr;
        }
        if (!owns(s, object, BlockKind::Object, "copyImage")) return nullptr;
        if (objectType(object) != GO_IMAGE) {
            error(s, "copyImage: object of type %d, not a GO_IMAGE", objectType(object));
            return nullptr;
        }
        ImageFields &source = reinterpret_cast<GoImage *>(object)->image;
        if (!source.readRow) {
            error(s, "copyImage: the image has no row reader");
            return nullptr;
        }
        if (source.colorTable && !owns(s, source.colorTable, BlockKind::ColorTable, "copyImage"))
            return nullptr;
        if (!attempt(s)) return nullptr;
        // A copy is pixels held whole: an image larger than this host keeps is refused.
        if (source.rowBytes != 0 && source.height > kMaxImageCopyBytes / source.rowBytes)
            return nullptr;

        const size_t pixelBytes = size_t(source.height) * source.rowBytes;
        auto *storage = static_cast<ImageStorage *>(
            obtain(s, BlockKind::ImageStorage, sizeof(ImageStorage) + pixelBytes));
        ColorTable *colors = source.colorTable ? copyColorTable(s, source.colorTable) : nullptr;
        auto *copy = reinterpret_cast<GoImage *>(makeObject(s, GO_IMAGE));
        if (!storage || !copy || (source.colorTable && !colors)) {
            release(s, storage, BlockKind::ImageStorage, "copyImage");
            release(s, colors, BlockKind::ColorTable, "copyImage");
            release(s, copy, BlockKind::Object, "copyImage");
            return nullptr;
        }

        storage->rows = source.height;
        storage->rowBytes = source.rowBytes;
        pullRows(source, storedPixels(storage));
        copy->image = source;
        copy->image.colorTable = colors;
        copy->image.unwritten44 = kImageCopyMark;
        copy->image.readRow = readStoredRow;
        copy->image.reader = storage;
        return &copy->object;
    }

    // ---- Transforms -----------------------------------------------------------------------

    static void transformReset(Transform *transform) {
        transform->kind = 0;
        transform->reserved = 0;
        for (double &element : transform->element) element = 0.0;
        transform->element[0] = 1.0;
        transform->element[4] = 1.0;
    }

    static void transformPoint(int32_t point[2], Transform *transform) {
        const double *e = transform->element;
        point[0] = roundToInt32(point[0] * e[0] + e[6]);
        point[1] = roundToInt32(point[1] * e[4] + e[7]);
    }

    // ---- Untracked: the slots called for every object -------------------------------------
    // With nothing recorded there is nothing to check a block against, so these go straight to
    // the pool; for a reader that keeps the rules they answer exactly as the slots above.

    // Whether the next attempt cannot fail, so that a slot may count it without a call.
    static bool attemptSucceeds(const Services &s) { return s.attempts_ + 1 < s.firstFailure_; }

    // The fast paths below call nothing, so that they need no stack frame; whatever else may
    // happen is left to a function of its own.
    static void *pooledMemAlloc(HostServices *table, uint32_t size) {
        Services &s = of(table);
        if (attemptSucceeds(s)) {
            if (void *reused = s.pool_->reuse(size)) {
                ++s.attempts_;
                return reused;
            }
        }
        return pooledMemAllocSlowly(s, size);
    }

    [[gnu::noinline]] static void *pooledMemAllocSlowly(Services &s, uint32_t size) {
        return attempt(s) ? s.pool_->allocate(size, false) : nullptr;
    }

    static void *pooledMemCalloc(HostServices *table, uint32_t count, uint32_t size) {
        Services &s = of(table);
        const uint64_t total = uint64_t(count) * size;
        if (attemptSucceeds(s) && total <= Pool::kClasses * Pool::kGranule) {
            if (void *reused = s.pool_->reuse(size_t(total))) {
                ++s.attempts_;
                std::memset(reused, 0, size_t(total));
                return reused;
            }
        }
        return memCalloc(table, count, size);
    }

    static void pooledMemFree(HostServices *table, void *block) {
        if (block) of(table).pool_->release(block);
    }

    static PointList *pooledNewPointList(HostServices *table, int32_t n) {
        Services &s = of(table);
        // Only lists that fit a small block, so that the size below cannot overflow.
        constexpr int32_t kMostPooledPoints =
            int32_t(Pool::kClasses * Pool::kGranule / sizeof(DevicePoint));
        if (n >= 0 && n < kMostPooledPoints && attemptSucceeds(s)) {
            const size_t size = sizeof(uint32_t) + size_t(n) * sizeof(DevicePoint);
            if (void *reused = s.pool_->reuse(size)) {
                ++s.attempts_;
                std::memset(reused, 0, size);
                auto *list = static_cast<PointList *>(reused);
                list->count = n;
                return list;
            }
        }
        return newPointList(table, n);
    }

    static void pooledFreePointList(HostServices *table, PointList *list) {
        pooledMemFree(table, list);
    }

    static GraphicObject *pooledNewObject(HostServices *table, int32_t type) {
        Services &s = of(table);
        const uint32_t size = objectSize(type);
        if (size != 0 && size <= kSmallObjectBytes && attemptSucceeds(s)) {
            if (void *block = s.pool_->reuse(kSmallObjectBytes)) {
                ++s.attempts_;
                std::memset(block, 0, kSmallObjectBytes);
                return stampObject(block, type, size);
            }
        }
        return pooledNewObjectSlowly(s, type);
    }

    // As newObject, but a small object's block is of the one small-object size, so that it can
    // serve the fast path once it is freed.
    [[gnu::noinline]] static GraphicObject *pooledNewObjectSlowly(Services &s, int32_t type) {
        const uint32_t size = objectSize(type);
        if (size == 0 || !attempt(s)) return nullptr;
        void *block = s.pool_->allocate(std::max<size_t>(size, kSmallObjectBytes), true);
        return block ? stampObject(block, type, size) : nullptr;
    }

    // Objects that hold at most one plain block are freed here; the others as by a tracked host.
    static void pooledFreeObject(HostServices *table, GraphicObject *object) {
        if (!object) return;
        Services &s = of(table);
        void *held = nullptr;
        switch (objectType(object)) {
        case GO_POLYLINE: held = reinterpret_cast<GoPolyline *>(object)->points; break;
        case GO_POLYGON: held = reinterpret_cast<GoPolygon *>(object)->points; break;
        case GO_TEXT: held = reinterpret_cast<GoText *>(object)->text; break;
        case GO_TEXT_CLIP: held = reinterpret_cast<GoTextClip *>(object)->clipPoints; break;
        case GO_FONT: held = reinterpret_cast<GoFont *>(object)->fontDesc; break;
        case GO_REGION:
        case GO_CLIP:
        case GO_IMAGE:
        case GO_PATTERN:
            destroyObject(s, object, "freeObject");
            return;
        default:
            break;
        }
        Pool &pool = *s.pool_;
        if (Pool::isSmall(object) && (!held || Pool::isSmall(held))) {
            if (held) pool.recycle(held);
            pool.recycle(object);
            return;
        }
        releaseBoth(pool, held, object);
    }

    [[gnu::noinline]] static void releaseBoth(Pool &pool, void *held, void *object) {
        if (held) pool.release(held);
        pool.release(object);
    }

    // A queue with room gets the object at either end without a call; the rest goes the long
    // way, through the tracked slot, which checks nothing more when nothing is tracked.
    static int32_t pooledQueueInsert(HostServices *table, ObjectQueue **handle,
                                     GraphicObject *object, int32_t index) {
        Services &s = of(table);
        // No queue yet: the emptied one kept from the last is taken, as makeQueue would.
        ObjectQueue *queue = *handle ? *handle : s.spareQueue_;
        if (queue && object && queue->count < queue->capacity &&
            (index == -1 || index == 0) && attemptSucceeds(s)) {
            ++s.attempts_;
            if (!*handle) {
                s.spareQueue_ = nullptr;
                *handle = queue;
            }
            if (index == 0)
                queue->head = (queue->head - 1) & queue->mask;
            queue->slots[(queue->head + (index == 0 ? 0 : queue->count)) & queue->mask] = object;
            ++queue->count;
            return 1;
        }
        return queueInsert(table, handle, object, index);
    }

    static GraphicObject *pooledQueueRemove(HostServices *table, ObjectQueue **handle,
                                            int32_t index) {
        ObjectQueue *queue = *handle;
        Services &s = of(table);
        if (queue && index == 0 && queue->count > 0 && (queue->count > 1 || !s.spareQueue_)) {
            GraphicObject *object = queue->slots[queue->head];
            queue->head = (queue->head + 1) & queue->mask;
            if (--queue->count == 0) {
                s.spareQueue_ = queue;
                *handle = nullptr;
            }
            return object;
        }
        return queueRemove(table, handle, index);
    }
};

Services::Services(bool tracking)
    : table_{}, tracker_(tracking ? new Tracker : nullptr), pool_(tracking ? nullptr : new Pool) {
    table_.memAlloc = Slots::memAlloc;
    table_.memCalloc = Slots::memCalloc;
    table_.memRealloc = Slots::memRealloc;
    table_.memFree = Slots::memFree;
    table_.newObject = Slots::newObject;
    table_.freeObject = Slots::freeObject;
    table_.queueInsert = Slots::queueInsert;
    table_.queueRemove = Slots::queueRemove;
    table_.queueFree = Slots::queueFree;
    table_.newColorTable = Slots::newColorTable;
    table_.newPointList = Slots::newPointList;
    table_.freePointList = Slots::freePointList;
    table_.newScanList = Slots::newScanList;
    table_.addScanSpan = Slots::addScanSpan;
    table_.freeScanList = Slots::freeScanList;
    table_.copyImage = Slots::copyImage;
    table_.transformReset = Slots::transformReset;
    table_.transformPoint = Slots::transformPoint;
    if (!tracking) {
        table_.memAlloc = Slots::pooledMemAlloc;
        table_.memCalloc = Slots::pooledMemCalloc;
        table_.memFree = Slots::pooledMemFree;
        table_.newObject = Slots::pooledNewObject;
        table_.freeObject = Slots::pooledFreeObject;
        table_.queueInsert = Slots::pooledQueueInsert;
        table_.queueRemove = Slots::pooledQueueRemove;
        table_.newPointList = Slots::pooledNewPointList;
        table_.freePointList = Slots::pooledFreePointList;
    }
}

Services::~Services() {
    if (spareQueue_) spareQueue_->~ObjectQueue();
    delete pool_;
    if (!tracker_) return;
    for (const auto &[key, block] : tracker_->live) {
        void *storage = reinterpret_cast<void *>(key);
        if (block.kind == BlockKind::Queue) static_cast<ObjectQueue *>(storage)->~ObjectQueue();
        std::free(storage);
    }
    delete tracker_;
}

size_t Services::liveBlocks() const { return tracker_ ? tracker_->live.size() : 0; }

size_t Services::liveBytes() const { return tracker_ ? tracker_->liveBytes : 0; }
size_t Services::peakBytes() const { return tracker_ ? tracker_->peakBytes : 0; }

BlockCounts Services::blocksMade() const { return tracker_ ? tracker_->made : BlockCounts{}; }

size_t Services::errors() const { return tracker_ ? tracker_->errors.size() : 0; }

std::string Services::leakReport() const {
    if (!tracker_) return {};
    std::vector<Block> live;
    for (const auto &[key, block] : tracker_->live) live.push_back(block);
    std::stable_sort(live.begin(), live.end(),
                     [](const Block &a, const Block &b) { return a.sequence < b.sequence; });
    std::string report;
    for (const Block &block : live) report += std::string("leaked ") + describe(block).text + "\n";
    for (const std::string &error : tracker_->errors) report += error + "\n";
    return report;
}

void Services::failAllocation(uint64_t n) {
    failAt_ = n != 0 ? attempts_ + n : 0;
    failFrom_ = 0;
    firstFailure_ = n != 0 ? failAt_ : UINT64_MAX;
}

void Services::failAllAllocationsAfter(uint64_t n) {
    failAt_ = 0;
    failFrom_ = attempts_ + n + 1;
    firstFailure_ = failFrom_;
}

int32_t colorCount(const ColorTable *table) { return table ? int32_t(table->hostHeader) : 0; }

int32_t scanCount(const ScanList *list) { return list ? int32_t(list->hostHeader) : 0; }

std::vector<std::pair<int32_t, int32_t>> scanSpans(const ScanEntry *entry) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    if (SpanBlock *block = loadSpans(entry))
        for (uint32_t i = 0; i < block->count; ++i)
            spans.emplace_back(spanPairs(block)[2 * i], spanPairs(block)[2 * i + 1]);
    return spans;
}

std::vector<uint8_t> readAllRows(ImageFields &image) {
    if (image.rowBytes != 0 && image.height > (SIZE_MAX - 1) / image.rowBytes) return {};
    // One spare byte, so that even an image of empty rows hands the reader a real buffer.
    std::vector<uint8_t> pixels(size_t(image.height) * image.rowBytes + 1);
    pullRows(image, pixels.data());
    pixels.pop_back();
    return pixels;
}

} // namespace wmfhost
