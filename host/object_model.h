// The host's object model: the kinds of block the services hand out, the size of each object
// layout, the header the host writes into every object, the blocks an object holds (which go
// when it goes), and the host storage behind scan entries and image copies.
#pragma once

#include "host/services.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wmfhost {

enum class BlockKind : uint8_t {
    Memory, // memAlloc, memCalloc, memRealloc
    Object, // newObject, and the image made by copyImage
    PointList,
    ColorTable,
    ScanList,
    ScanSpans, // the spans of one scan entry
    Queue,
    ImageStorage, // the pixels behind the reader of an image copy
};

struct ObjectLayout {
    int32_t type;
    uint32_t size;
};

#define WMFHOST_OBJECT_LAYOUT(type, value, layout) {type, sizeof(layout)},
inline constexpr ObjectLayout kObjectLayouts[] = {WMF_OBJECT_TYPES(WMFHOST_OBJECT_LAYOUT)};
#undef WMFHOST_OBJECT_LAYOUT

inline constexpr int32_t kLargestType = [] {
    int32_t largest = 0;
    for (const ObjectLayout &layout : kObjectLayouts)
        largest = layout.type > largest ? layout.type : largest;
    return largest;
}();

inline constexpr std::array<uint32_t, kLargestType + 1> kObjectSizes = [] {
    std::array<uint32_t, kLargestType + 1> sizes{};
    for (const ObjectLayout &layout : kObjectLayouts)
        sizes[size_t(layout.type)] = layout.size;
    return sizes;
}();

// The bytes of an object of the type; 0 for a type no layout has.
inline uint32_t objectSize(int32_t type)
{
    return type >= 0 && type <= kLargestType ? kObjectSizes[size_t(type)] : 0;
}

// Every object but an image or a pattern fits this many bytes; the untracked host hands them
// all blocks of this one size, so that clearing one is a clear of a constant size.
inline constexpr size_t kSmallObjectBytes = 64;
static_assert(sizeof(GoText) <= kSmallObjectBytes && sizeof(GoFill) <= kSmallObjectBytes &&
                  sizeof(GoFont) <= kSmallObjectBytes && sizeof(GoPen) <= kSmallObjectBytes,
              "the objects of every shape and text run are small");

// Writes the host's header of an object into its block.
inline GraphicObject *stampObject(void *block, int32_t type, uint32_t size)
{
    auto *object = static_cast<GraphicObject *>(block);
    object->hostHeader[0] = kObjectMagic;
    object->hostHeader[1] = uint32_t(type);
    object->hostHeader[2] = size;
    return object;
}

// "COPY" in unwritten44: the image's reader is host storage, made by copyImage.
inline constexpr uint32_t kImageCopyMark = 0x59504F43;

// A block that an object's field refers to; null when the field is.
struct HeldBlock {
    void *block = nullptr;
    BlockKind kind = BlockKind::Memory;
};

// The blocks an object holds: at most two (an image's colour table and its pixels). A scan
// list holds the spans of its entries, and a clip's shape is an object with holdings of its
// own; every other kind holds nothing.
struct Holdings {
    HeldBlock first;
    HeldBlock second;
};

inline Holdings holdingsOf(GraphicObject *object)
{
    switch (objectType(object)) {
    case GO_POLYLINE:
        return {{reinterpret_cast<GoPolyline *>(object)->points, BlockKind::PointList}, {}};
    case GO_POLYGON:
        return {{reinterpret_cast<GoPolygon *>(object)->points, BlockKind::PointList}, {}};
    case GO_REGION:
        return {{reinterpret_cast<GoRegion *>(object)->scans, BlockKind::ScanList}, {}};
    case GO_TEXT:
        return {{reinterpret_cast<GoText *>(object)->text, BlockKind::Memory}, {}};
    case GO_TEXT_CLIP:
        return {{reinterpret_cast<GoTextClip *>(object)->clipPoints, BlockKind::Memory}, {}};
    case GO_FONT:
        return {{reinterpret_cast<GoFont *>(object)->fontDesc, BlockKind::Memory}, {}};
    case GO_CLIP:
        return {{reinterpret_cast<GoClip *>(object)->clipShape, BlockKind::Object}, {}};
    case GO_IMAGE: {
        // The reader of the reader's own images is the reader's; only a copy's is ours.
        ImageFields &image = reinterpret_cast<GoImage *>(object)->image;
        return {{image.colorTable, BlockKind::ColorTable},
                {image.unwritten44 == kImageCopyMark ? image.reader : nullptr,
                 BlockKind::ImageStorage}};
    }
    case GO_PATTERN: {
        ImageFields &image = reinterpret_cast<GoPattern *>(object)->image;
        return {{image.colorTable, BlockKind::ColorTable}, {image.reader, BlockKind::ImageStorage}};
    }
    default:
        return {};
    }
}

// Whether a block of the kind holds no other block, so that it is freed on its own.
inline bool isPlain(BlockKind kind)
{
    return kind != BlockKind::Object && kind != BlockKind::ScanList && kind != BlockKind::Queue;
}

// The spans of one scan entry: this header, then count (left, right) pairs of int32_t. The
// entry's host bytes hold the pointer to it, unaligned.
struct SpanBlock {
    uint32_t count;
    uint32_t capacity;
};
static_assert(sizeof(SpanBlock *) <= sizeof(ScanEntry::hostSpans));

inline int32_t *spanPairs(SpanBlock *spans)
{
    return reinterpret_cast<int32_t *>(spans + 1);
}

inline SpanBlock *loadSpans(const ScanEntry *entry)
{
    SpanBlock *spans;
    std::memcpy(&spans, entry->hostSpans, sizeof spans);
    return spans;
}

inline void storeSpans(ScanEntry *entry, SpanBlock *spans)
{
    std::memcpy(entry->hostSpans, &spans, sizeof spans);
}

// The pixels of an image copy: this header, then rows * rowBytes bytes in delivery order.
struct ImageStorage {
    uint32_t rows;
    uint32_t rowBytes;
    uint32_t nextRow;
    uint32_t unused;
};

// A copy is pixels held whole: an image larger than this host keeps is refused.
inline constexpr size_t kMaxImageCopyBytes = size_t(256) << 20;

inline uint8_t *storedPixels(ImageStorage *storage)
{
    return reinterpret_cast<uint8_t *>(storage + 1);
}

// The row reader of an image copy, over its storage.
int32_t readStoredRow(ImageFields *image, uint8_t *row);

// Fills pixels with the image's height rows; once the reader stops delivering (a last row
// announced by 0, or -1 for a row not delivered) the remaining rows are zero bytes.
void pullRows(ImageFields &image, uint8_t *pixels);

} // namespace wmfhost
