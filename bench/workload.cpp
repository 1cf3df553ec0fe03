// The Reader pass over the plug-in's exports, the header walk that counts a file's records and
// the file loader.
#include "bench/workload.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/services.h"

namespace wmfbench {

namespace {

// A host keeps one row buffer for its images; rows wider than this are declined, as a host
// with a bounded buffer would.
constexpr uint32_t kMaxRowBytes = 64u << 20;

constexpr size_t kMetaHeaderBytes = 18;
constexpr size_t kRecordHeaderBytes = 6;

uint32_t readU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void readRows(ImageFields &image, std::vector<uint8_t> &rowBuffer, ReaderCounts &counts)
{
    if (!image.readRow || image.rowBytes > kMaxRowBytes)
        return;
    if (rowBuffer.size() < image.rowBytes)
        rowBuffer.resize(image.rowBytes);
    for (;;) {
        const int32_t rowsLeft = image.readRow(&image, rowBuffer.data());
        if (rowsLeft < 0)
            break;
        ++counts.rows;
        if (rowsLeft == 0)
            break;
    }
}

} // namespace

bool readerPass(InputStream *stream, HostServices *services, std::vector<uint8_t> &rowBuffer,
                ReaderCounts &counts)
{
    PictureInfo info;
    std::memset(&info, 0, sizeof info);
    info.services = services;
    WMFsrc *src = startSrcWMF(stream, &info);
    if (!src)
        return false;
    bool reachedEnd = false;
    while (!reachedEnd) {
        GraphicObject *object = getWMFobject(src);
        if (!object)
            break;
        ++counts.objects;
        const int32_t type = wmfhost::objectType(object);
        if (type == GO_IMAGE) {
            ++counts.images;
            readRows(reinterpret_cast<GoImage *>(object)->image, rowBuffer, counts);
        } else if (type == GO_PATTERN) {
            ++counts.images;
            readRows(reinterpret_cast<GoPattern *>(object)->image, rowBuffer, counts);
        }
        services->freeObject(services, object);
        reachedEnd = type == GO_END;
    }
    shutDownWMFsrc(src);
    return reachedEnd;
}

bool countRecordsInFile(const std::string &path, uint64_t &records, std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Walks the headers through a buffer of its own, so that a file of any size is never held
    // in memory; only the bytes in front of the next header are kept across reads.
    std::vector<uint8_t> buffer(size_t(64) << 10);
    size_t fill = std::fread(buffer.data(), 1, buffer.size(), file);
    size_t at = kMetaHeaderBytes;
    const bool bare = fill >= kMetaHeaderBytes && (buffer[0] == 1 || buffer[0] == 2) &&
                      buffer[2] == 9;
    uint64_t skip = 0; // parameter bytes of the last record not yet passed
    records = 0;
    while (bare) {
        if (skip > 0) {
            const size_t passed = size_t(std::min<uint64_t>(skip, fill - at));
            at += passed;
            skip -= passed;
        }
        if (skip > 0 || fill - at < kRecordHeaderBytes) {
            const size_t kept = fill - at;
            std::memmove(buffer.data(), buffer.data() + at, kept);
            fill = kept + std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
            at = 0;
            if (fill == kept && (skip > 0 || kept < kRecordHeaderBytes))
                break;
            continue;
        }
        const uint64_t sizeWords = readU32(buffer.data() + at);
        const unsigned function = unsigned(buffer[at + 4]) | unsigned(buffer[at + 5]) << 8;
        ++records;
        if (function == 0 || sizeWords < 3)
            break;
        at += kRecordHeaderBytes;
        skip = sizeWords * 2 - kRecordHeaderBytes;
    }
    const bool failed = std::ferror(file) != 0;
    if (failed)
        error = path + ": read error";
    else if (!bare)
        error = path + ": not a bare metafile";
    std::fclose(file);
    return !failed && bare;
}

bool loadFile(const std::string &path, std::vector<uint8_t> &bytes, std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // One allocation of the file's size, so that a large file is never held twice.
    bytes.clear();
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0)
            bytes.reserve(size_t(size));
        std::rewind(file);
    }
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    if (failed)
        error = path + ": read error";
    std::fclose(file);
    return !failed;
}

} // namespace wmfbench
