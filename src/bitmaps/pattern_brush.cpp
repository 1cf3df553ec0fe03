// Pattern brushes. The bitmap can be read only while its record is in the buffer, so it is
// decoded at once, the host makes a self-contained copy of it, and the copy reaches the host as
// a GO_PATTERN numbered by its position in the pattern table. The brush takes its object index
// like every other object.
#include "bitmaps/pattern_brush.h"

#include <string.h>

#include "base/reader.h"
#include "bitmaps/dib.h"
#include "common/scope_guard.h"
#include "objects/object_table.h"

namespace wmfsrc {

namespace {

constexpr int32_t kTableGrowth = 32;
// A brush tile is small; the host copies it whole, row by row, so a bitmap that claims more
// than this (counting a byte for every row, however narrow) is refused rather than handed over
// as megabytes, or billions of empty rows, that the record never held.
constexpr uint64_t kMaxPatternBytes = 1u << 20;
constexpr int32_t kMaxPatterns = 0x7FFFFFFF / static_cast<int32_t>(sizeof(PatternEntry));

// Room for one more entry; new entries are zero.
bool reservePattern(WMFsrc *src)
{
    PatternTable &t = src->patterns;
    if (t.patterns && t.patternCount < t.patternCapacity)
        return true;
    if (t.patternCapacity > kMaxPatterns - kTableGrowth)
        return false;
    const int32_t capacity = t.patternCapacity + kTableGrowth;
    void *grown = src->host().memRealloc(
        t.patterns, static_cast<uint32_t>(capacity) * static_cast<uint32_t>(sizeof(PatternEntry)));
    if (!grown)
        return false;
    t.patterns = static_cast<PatternEntry *>(grown);
    memset(t.patterns + t.patternCapacity, 0, kTableGrowth * sizeof(PatternEntry));
    t.patternCapacity = capacity;
    return true;
}

GoPattern *createPatternBrush(WMFsrc *src, int32_t objectIndex)
{
    // The brush style, then the colour usage, which is not used: the colour table is always
    // read as RGB entries.
    RecordCursor params;
    int32_t style;
    if (!takeRecordBytes(src, 4, params) || !params.readShort(style))
        return nullptr;

    const Host host = src->host();
    GoImage *image = host.newObject<GoImage>();
    if (!image)
        return nullptr;
    ScopeGuard releaseImage([&] { host.freeObject(image); });
    if (!reservePattern(src))
        return nullptr;
    DIBReader reader;
    memset(&reader, 0, sizeof reader);
    if (readDIB(src, &image->image, &reader) == Outcome::Failed)
        return nullptr;
    if ((uint64_t{image->image.rowBytes} + 1) * image->image.height > kMaxPatternBytes)
        return nullptr;
    GoImage *copy = host.copyImage(image);
    if (!copy)
        return nullptr;
    GoPattern *pattern = host.newObject<GoPattern>();
    if (!pattern) {
        host.freeObject(copy);
        return nullptr;
    }
    // The pattern takes over the copy's colour table and row storage.
    pattern->image = copy->image;
    copy->image.colorTable = nullptr;
    copy->image.reader = nullptr;
    host.freeObject(copy);

    PatternTable &t = src->patterns;
    PatternEntry &entry = t.patterns[t.patternCount];
    entry.objectIndex = objectIndex;
    entry.style = style;
    if (const ColorTable *colors = image->image.colorTable) {
        entry.color0 = Color{colors->entry[0].red, colors->entry[0].green, colors->entry[0].blue};
        entry.color1 = Color{colors->entry[1].red, colors->entry[1].green, colors->entry[1].blue};
    }
    pattern->patternKind = 1;
    pattern->patternIndex = t.patternCount++;
    if (!skipRecord(src)) {
        host.freeObject(pattern);
        return nullptr;
    }
    return pattern;
}

} // namespace

void freePatternTable(WMFsrc *src)
{
    PatternTable &t = src->patterns;
    if (t.patterns)
        src->host().memFree(t.patterns);
    t = PatternTable{nullptr, 0, 0};
}

Outcome dibCreatePatternBrush(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    const int32_t index = createObjectSlot(src, true);
    if (index < 0)
        return failed();
    GoPattern *pattern = createPatternBrush(src, index);
    if (!pattern)
        return failed();
    *object = &pattern->object;
    return Outcome::Done;
}

} // namespace wmfsrc
