// The source lifecycle: startSrcWMF recognises the container (bare, placeable, or a DOS EPS
// binary file carrying a metafile section), checks the metafile header, runs the first rewind
// and reports the picture size; shutDownWMFsrc releases everything the source holds.
#include <string.h>

#include "base/context.h"
#include "base/reader.h"
#include "bitmaps/pattern_brush.h"
#include "common/arith.h"
#include "common/host_api.h"
#include "common/scope_guard.h"
#include "objects/object_table.h"
#include "records/rewind.h"
#include "shapes/poly_polygon.h"
#include "state/mapping.h"
#include "state/saved_states.h"

namespace wmfsrc {

namespace {

// The first four bytes of the container, low byte first: C5 D0 D3 C6 and D7 CD C6 9A.
constexpr uint32_t kEpsMagic = 0xC6D3D0C5;
constexpr uint32_t kPlaceableMagic = 0x9AC6CDD7;
constexpr uint32_t kEpsHeaderRest = 16;       // file bytes 4 to 19
constexpr uint32_t kPlaceableHeaderRest = 18; // handle, box, units, reserved, checksum
constexpr uint32_t kMetaHeaderBytes = 18;
constexpr double kInchesPerDeviceUnit = 1.0 / 96.0;

// The constants the host expects in its picture-information record.
constexpr uint32_t kInfoWord08 = 20;
constexpr uint32_t kInfoWord10 = 1;
constexpr uint32_t kInfoWord58 = 4;
constexpr uint32_t kInfoWord60 = 1;

struct Inches {
    bool known;
    double width, height;
};

// A placeable header's bounding box.
struct Box {
    bool known;
    int32_t left, top, right, bottom;
};

// mtType memory (1) or disk (2), mtHeaderSize 9 words, mtVersion 0x0100 or 0x0300.
bool metaHeaderValid(const FixedFields<kMetaHeaderBytes> &h)
{
    const uint32_t type = h.ushortAt<0>();
    const uint32_t version = h.ushortAt<4>();
    return (type == 1 || type == 2) && h.ushortAt<2>() == 9 &&
           (version == 0x0100 || version == 0x0300);
}

// Reads the container headers up to and including the metafile header. The four bytes in the
// buffer are the start of the stream.
bool readContainer(const Stream &stream, uint8_t *buffer, Inches &inches, Box &box)
{
    uint32_t magic = 0;
    RecordCursor(buffer, 4).readLong(magic);
    if (magic == kEpsMagic) {
        uint8_t eps[kEpsHeaderRest];
        if (!stream.readExactly(eps, kEpsHeaderRest))
            return false;
        // The metafile section's offset and length, file bytes 12 and 16.
        const FixedFields<kEpsHeaderRest> header(eps);
        const uint32_t offset = header.longAt<8>();
        const uint32_t length = header.longAt<12>();
        // Stream positions are signed 32-bit: a section beyond them cannot be reached.
        if (offset == 0 || length == 0 || offset > INT32_MAX)
            return false;
        if (!stream.seekTo(static_cast<int32_t>(offset)) || !stream.readExactly(buffer, 4))
            return false;
        RecordCursor(buffer, 4).readLong(magic);
    }
    if (magic == kPlaceableMagic) {
        uint8_t placeable[kPlaceableHeaderRest];
        if (!stream.readExactly(placeable, kPlaceableHeaderRest))
            return false;
        const FixedFields<kPlaceableHeaderRest> header(placeable);
        const int32_t left = header.shortAt<2>();
        const int32_t top = header.shortAt<4>();
        const int32_t right = header.shortAt<6>();
        const int32_t bottom = header.shortAt<8>();
        const int32_t units = header.shortAt<10>();
        box = Box{true, left, top, right, bottom};
        if (right != left && bottom != top && units != 0) {
            // Only the difference is made absolute: negative units give negative sizes.
            inches = Inches{true, absValue(right - left) / static_cast<double>(units),
                            absValue(bottom - top) / static_cast<double>(units)};
        }
        return stream.readExactly(buffer, kMetaHeaderBytes);
    }
    return stream.readExactly(buffer + 4, kMetaHeaderBytes - 4);
}

// Releases what a source holds; the stream is closed by the caller where it must be.
void releaseSource(WMFsrc *src)
{
    const Host host = src->host();
    src->header.magic = 0;
    freeSavedStates(src);
    freeObjectTable(src);
    src->pending.release(host);
    releasePolyPolygon(src);
    freePatternTable(src);
    freeRecordBuffer(src);
    host.memFree(src);
}

} // namespace

} // namespace wmfsrc

void wmfsrc::observeRecords(WMFsrc *src, const RecordObserver *observer)
{
    src->observer = observer;
}

extern "C" void shutDownWMFsrc(WMFsrc *src)
{
    using namespace wmfsrc;
    if (!src)
        return;
    src->header.magic = 0;
    Stream(src->header.stream).close();
    releaseSource(src);
}

extern "C" WMFsrc *startSrcWMF(InputStream *stream, PictureInfo *info)
{
    using namespace wmfsrc;
    if (!stream || !info || !info->services)
        return nullptr;
    const Host host(info->services);
    WMFsrc *src = static_cast<WMFsrc *>(host.memCalloc(1, sizeof(WMFsrc)));
    if (!src)
        return nullptr;
    src->header.services = info->services;
    src->header.servicesData = info->servicesData;
    src->header.stream = stream;
    const Stream input(stream);
    bool streamOpened = false;
    ScopeGuard release([&] {
        if (streamOpened)
            input.close();
        releaseSource(src);
    });

    if (!allocateRecordBuffer(src))
        return nullptr;
    if (input.hasOpen() && !input.open())
        return nullptr;
    streamOpened = true;

    uint8_t *buffer = src->records.buffer;
    Inches inches{false, 0, 0};
    Box box{false, 0, 0, 0, 0};
    FixedFields<kMetaHeaderBytes> metaHeader;
    if (!input.readExactly(buffer, 4) || !readContainer(input, buffer, inches, box) ||
        !RecordCursor(buffer, kMetaHeaderBytes).fixed(metaHeader) || !metaHeaderValid(metaHeader))
        return nullptr;
    setFirstRecordPosition(src, input.tell());

    src->header.magic = WMF_SOURCE_MAGIC;
    src->header.picInfo = info;
    info->hostWord10 = kInfoWord10;
    info->hostWord60 = kInfoWord60;
    info->hostWord08 = kInfoWord08;
    info->hostWord58 = kInfoWord58;
    if (box.known)
        setPlaceableWindow(src, box.left, box.top, box.right, box.bottom);
    if (rewindWMFsrc(src, kRewindRestart) != kRewound)
        return nullptr;

    info->originX = info->originY = 0;
    info->pixelWidth = absValue(src->mapping.viewportExtX);
    info->pixelHeight = absValue(src->mapping.viewportExtY);
    if (inches.known) {
        info->widthInches = inches.width;
        info->heightInches = inches.height;
    } else {
        info->widthInches = info->pixelWidth * kInchesPerDeviceUnit;
        info->heightInches = info->pixelHeight * kInchesPerDeviceUnit;
    }
    src->header.getObject = getWMFobject;
    src->header.shutDown = shutDownWMFsrc;
    src->header.rewind = rewindWMFsrc;
    release.release();
    return src;
}
