// Tells the container and the metafile header of a file from its first bytes.
#include "source/container.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

namespace wmfcli {

namespace {

uint32_t le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool readAt(FILE *file, long offset, uint8_t *dst, size_t n)
{
    return fseek(file, offset, SEEK_SET) == 0 && fread(dst, 1, n, file) == n;
}

// The metafile header at offset: placeable or not, and its version.
void sniffMetafile(FILE *file, long offset, bool eps, int64_t end, FileKind &kind)
{
    uint8_t h[22];
    if (!readAt(file, offset, h, 4))
        return;
    const bool placeable = memcmp(h, "\xD7\xCD\xC6\x9A", 4) == 0;
    if (placeable)
        offset += 22;
    if (!readAt(file, offset, h, 18))
        return;
    // Without a wrapper only a metafile header says the file is a metafile at all.
    const bool typeAndSize = (h[0] == 1 || h[0] == 2) && h[1] == 0 && h[2] == 9 && h[3] == 0;
    if (!eps && !placeable && !typeAndSize)
        return;
    kind.container = eps ? (placeable ? Container::EpsPlaceable : Container::EpsBare)
                         : (placeable ? Container::Placeable : Container::Bare);
    kind.version = static_cast<uint16_t>(h[4] | (h[5] << 8));
    kind.headerValid = typeAndSize && (kind.version == 0x0100 || kind.version == 0x0300);
    kind.recordsOffset = offset + 18;
    kind.recordsEnd = end;
}

} // namespace

FileKind sniffFile(const std::string &path)
{
    FileKind kind;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return kind;
    uint8_t h[20];
    struct stat st;
    const int64_t size = fstat(fileno(file), &st) == 0 ? int64_t(st.st_size) : INT64_MAX;
    if (readAt(file, 0, h, 4)) {
        if (memcmp(h, "\xC5\xD0\xD3\xC6", 4) == 0) {
            if (readAt(file, 0, h, 20) && le32(h + 12) != 0 && le32(h + 16) != 0 &&
                le32(h + 12) <= 0x7FFFFFFF)
                sniffMetafile(file, static_cast<long>(le32(h + 12)), true,
                              std::min<int64_t>(size, int64_t(le32(h + 12)) + le32(h + 16)), kind);
        } else {
            sniffMetafile(file, 0, false, size, kind);
        }
    }
    fclose(file);
    return kind;
}

std::string refusalReason(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return "";
    if (S_ISDIR(st.st_mode))
        return "is a directory";
    if (S_ISREG(st.st_mode) && st.st_size == 0)
        return "is empty";
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return "";
    std::string reason;
    uint8_t h[44];
    const size_t got = fread(h, 1, sizeof h, file);
    fclose(file);
    if (got >= 4 && memcmp(h, "\xC5\xD0\xD3\xC6", 4) == 0) {
        if (got < 20)
            return "EPS header: shorter than its 30 bytes";
        const uint32_t offset = le32(h + 12), length = le32(h + 16);
        if (offset == 0)
            return "EPS metafile section: offset 0";
        if (length == 0)
            return "EPS metafile section: length 0";
        if (S_ISREG(st.st_mode) && uint64_t(offset) + length > uint64_t(st.st_size)) {
            char text[160];
            snprintf(text, sizeof text,
                     "EPS metafile section: offset %u and length %u run past the end of the file "
                     "(%lld bytes)",
                     offset, length, static_cast<long long>(st.st_size));
            return text;
        }
        return "";
    }
    // An enhanced metafile starts with its header record, type 1, with " EMF" at byte 40.
    if (got >= 44 && le32(h) == 1 && memcmp(h + 40, " EMF", 4) == 0)
        return "is an EMF file, not a WMF";
    if (got >= 22 && memcmp(h, "\xD7\xCD\xC6\x9A", 4) == 0) {
        uint32_t sum = 0;
        for (int word = 0; word < 10; ++word)
            sum ^= uint32_t(h[2 * word] | (h[2 * word + 1] << 8));
        if (sum != uint32_t(h[20] | (h[21] << 8)))
            return "placeable header: checksum does not match";
    }
    return "";
}

const char *containerName(Container container)
{
    switch (container) {
    case Container::Bare:
        return "metafile";
    case Container::Placeable:
        return "placeable metafile";
    case Container::EpsBare:
        return "EPS with metafile";
    case Container::EpsPlaceable:
        return "EPS with placeable metafile";
    case Container::Unknown:
        break;
    }
    return "unknown";
}

} // namespace wmfcli
