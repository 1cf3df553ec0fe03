// The source lifecycle: startSrcWMF recognises the container (bare, placeable, or a DOS EPS
// binary file carrying a metafile section), checks the metafile header, runs the first rewind
// and reports the picture size; shutDownWMFsrc releases everything the source holds.
#include <string.h>

#include "base/context.h"
#include "common/arith.h"
#include "common/host_api.h"
#include "common/scope_guard.h"
#include "objects/object_table.h"
#include "records/rewind.h"
#include "state/saved_states.h"

namespace wmfsrc {

namespace {

constexpr uint8_t kEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr uint8_t kPlaceableMagic[4] = {0xD7, 0xCD, 0xC6, 0x9A};
constexpr int32_t kEpsHeaderRest = 16;        // file bytes 4 to 19
constexpr int32_t kPlaceableHeaderRest = 18;  // handle, box, units, reserved, checksum
constexpr int32_t kMetaHeaderBytes = 18;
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

// mtType memory (1) or disk (2), mtHeaderSize 9 words, mtVersion 0x0100 or 0x0300.
bool metaHeaderValid(const uint8_t *h)
{
    return (h[0] == 1 || h[0] == 2) && h[1] == 0 && h[2] == 9 && h[3] == 0 && h[4] == 0 &&
           (h[5] == 1 || h[5] == 3);
}

// Reads the container headers up to and including the metafile header. The four bytes in the
// buffer are the start of the stream.
bool readContainer(const Stream &stream, uint8_t *buffer, Inches &inches)
{
    if (memcmp(buffer, kEpsMagic, 4) == 0) {
        uint8_t eps[kEpsHeaderRest];
        if (!stream.readExactly(eps, kEpsHeaderRest))
            return false;
        const uint32_t offset = readLong(eps + 8);
        const uint32_t length = readLong(eps + 12);
        // Stream positions are signed 32-bit: a section beyond them cannot be reached.
        if (offset == 0 || length == 0 || offset > INT32_MAX)
            return false;
        if (!stream.seekTo(static_cast<int32_t>(offset)) || !stream.readExactly(buffer, 4))
            return false;
    }
    if (memcmp(buffer, kPlaceableMagic, 4) == 0) {
        uint8_t placeable[kPlaceableHeaderRest];
        if (!stream.readExactly(placeable, kPlaceableHeaderRest))
            return false;
        const int32_t left = readShort(placeable + 2);
        const int32_t top = readShort(placeable + 4);
        const int32_t right = readShort(placeable + 6);
        const int32_t bottom = readShort(placeable + 8);
        const int32_t units = readShort(placeable + 10);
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
    host.queueFree(&src->pending);
    if (src->polyPolygon.polyPolygonPoints)
        host.freePointList(src->polyPolygon.polyPolygonPoints);
    if (src->polyPolygon.polyPolygonCounts)
        host.memFree(src->polyPolygon.polyPolygonCounts);
    if (src->patterns.patterns)
        host.memFree(src->patterns.patterns);
    if (src->records.buffer)
        host.memFree(src->records.buffer);
    host.memFree(src);
}

} // namespace

} // namespace wmfsrc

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

    src->records.buffer = static_cast<uint8_t *>(host.memAlloc(kBufferSize));
    if (!src->records.buffer)
        return nullptr;
    if (input.hasOpen() && !input.open())
        return nullptr;
    streamOpened = true;

    uint8_t *buffer = src->records.buffer;
    Inches inches{false, 0, 0};
    if (!input.readExactly(buffer, 4) || !readContainer(input, buffer, inches) ||
        !metaHeaderValid(buffer))
        return nullptr;
    src->records.firstRecordPos = input.tell();

    src->header.magic = WMF_SOURCE_MAGIC;
    src->header.picInfo = info;
    info->hostWord10 = kInfoWord10;
    info->hostWord60 = kInfoWord60;
    info->hostWord08 = kInfoWord08;
    info->hostWord58 = kInfoWord58;
    if (!rewindWMFsrc(src, 1))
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
