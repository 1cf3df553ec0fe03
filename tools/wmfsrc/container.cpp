// Tells the container and the metafile header of a file from its first bytes.
#include "container.h"

#include <stdio.h>
#include <string.h>

namespace wmfcli {

namespace {

// Builds the value byte by byte, so it works at any alignment and on any host byte order. Each
// byte is widened to unsigned before its shift; a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
uint32_t le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Seeks from the start of the file each time, so calls don't depend on where the last one stopped.
// A short read counts as failure, though dst may then be partly overwritten.
bool readAt(FILE *file, long offset, uint8_t *dst, size_t n)
{
    return fseek(file, offset, SEEK_SET) == 0 && fread(dst, 1, n, file) == n;
}

// The metafile header at offset: placeable or not, and its version.
void sniffMetafile(FILE *file, long offset, bool eps, FileKind &kind)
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
}

} // namespace

FileKind sniffFile(const std::string &path)
{
    FileKind kind;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return kind;
    uint8_t h[20];
    if (readAt(file, 0, h, 4)) {
        if (memcmp(h, "\xC5\xD0\xD3\xC6", 4) == 0) {
            if (readAt(file, 0, h, 20) && le32(h + 12) != 0 && le32(h + 16) != 0 &&
                le32(h + 12) <= 0x7FFFFFFF)
                sniffMetafile(file, static_cast<long>(le32(h + 12)), true, kind);
        } else {
            sniffMetafile(file, 0, false, kind);
        }
    }
    fclose(file);
    return kind;
}

const char *containerName(Container container)
{
    switch (container) {
    case Container::Bare: return "metafile";
    case Container::Placeable: return "placeable metafile";
    case Container::EpsBare: return "EPS with metafile";
    case Container::EpsPlaceable: return "EPS with placeable metafile";
    case Container::Unknown: break;
    }
    return "unknown";
}

} // namespace wmfcli
