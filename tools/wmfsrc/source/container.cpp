// Tells the container and the metafile header of a file from its first bytes, and whether a
// bare metafile's records give it a frame before they draw.
#include "source/container.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>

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

// The records that draw, as the first of them ends the records that set up the picture.
constexpr uint16_t kDrawingRecords[] = {
    0x012A, 0x012B, 0x0213, 0x0228, 0x0324, 0x0325, 0x0418, 0x0419, 0x041B,
    0x041F, 0x0429, 0x0521, 0x0538, 0x0548, 0x061C, 0x061D, 0x062F, 0x0817,
    0x081A, 0x0830, 0x0922, 0x0940, 0x0A32, 0x0B23, 0x0B41, 0x0D33, 0x0F43,
};

constexpr uint16_t kSetWindowExt = 0x020C;

// Walks the records from at to end by their size fields, as the plug-in walks them, handing
// visit each record's function, offset and size in bytes until it answers true; a header whose
// size cannot be right ends the walk as it ends the picture. Whether visit answered true.
template <class Visit> bool walkRecords(FILE *file, int64_t at, int64_t end, Visit visit)
{
    for (;;) {
        uint8_t h[7];
        if (end - at < 6 || !readAt(file, long(at), h, 6))
            return false;
        int64_t bytes = int64_t(le32(h)) * 2;
        uint16_t function = uint16_t(h[4] | h[5] << 8);
        // An escaped header carries the size's upper three bytes above a low byte of 0x0A, and
        // is a byte longer.
        if (h[0] == 0x5C && h[1] == 0x6E) {
            if (end - at < 7 || !readAt(file, long(at), h, 7))
                return false;
            bytes = int64_t(0x0Au | uint32_t(h[2]) << 8 | uint32_t(h[3]) << 16 |
                            uint32_t(h[4]) << 24) *
                        2 +
                    1;
            function = uint16_t(h[5] | h[6] << 8);
        }
        if (function == 0 || bytes < 6)
            return false;
        if (visit(function, at, bytes))
            return true;
        at += bytes;
    }
}

// Whether a META_SETWINDOWEXT stands before the first drawing record (or the end of the
// records).
bool windowExtentFirst(FILE *file, int64_t at, int64_t end)
{
    bool found = false;
    walkRecords(file, at, end, [&](uint16_t function, int64_t, int64_t) {
        found = function == kSetWindowExt;
        return found || std::find(std::begin(kDrawingRecords), std::end(kDrawingRecords),
                                  function) != std::end(kDrawingRecords);
    });
    return found;
}

// The records that combine with the page, and the ternary operation each one copies by: a
// mix mode (its first word, R2_COPYPEN copies), a pattern or bitmap blit (the third byte of
// its first double word), a region inverted.
struct CombiningRecord {
    uint16_t function;
    enum class Reads { Mix, Blit, Nothing } reads;
    uint8_t copies;
};
constexpr CombiningRecord kCombiningRecords[] = {
    {0x0104, CombiningRecord::Reads::Mix, 13},    {0x012A, CombiningRecord::Reads::Nothing, 0},
    {0x061D, CombiningRecord::Reads::Blit, 0xF0}, {0x0922, CombiningRecord::Reads::Blit, 0xCC},
    {0x0B23, CombiningRecord::Reads::Blit, 0xCC}, {0x0940, CombiningRecord::Reads::Blit, 0xCC},
    {0x0B41, CombiningRecord::Reads::Blit, 0xCC}, {0x0F43, CombiningRecord::Reads::Blit, 0xCC},
};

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
            kind.unframed = kind.container == Container::Bare &&
                            !windowExtentFirst(file, kind.recordsOffset, size);
        }
    }
    fclose(file);
    return kind;
}

bool combinesWithPage(const std::string &path, const FileKind &kind)
{
    if (kind.recordsOffset < 0)
        return false;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool combines = walkRecords(
        file, kind.recordsOffset, kind.recordsEnd,
        [&](uint16_t function, int64_t at, int64_t bytes) {
            for (const CombiningRecord &record : kCombiningRecords) {
                if (record.function != function)
                    continue;
                if (record.reads == CombiningRecord::Reads::Nothing)
                    return true;
                // The byte that tells the operation, within the record and the records' end: a
                // record too short for it is the plug-in's to refuse.
                const int64_t byte = at + 6 + (record.reads == CombiningRecord::Reads::Mix ? 0 : 2);
                uint8_t code = 0;
                if (byte >= at + bytes || byte >= kind.recordsEnd ||
                    !readAt(file, long(byte), &code, 1))
                    return false;
                return code != record.copies;
            }
            return false;
        });
    fclose(file);
    return combines;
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
        const uint32_t psOffset = le32(h + 4), psLength = le32(h + 8);
        if (offset >= psOffset && offset - psOffset < psLength) {
            char text[160];
            snprintf(text, sizeof text,
                     "EPS metafile section: offset %u points into the PostScript section (bytes "
                     "%u to %llu), which holds no metafile",
                     offset, psOffset, static_cast<unsigned long long>(psOffset) + psLength - 1);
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
