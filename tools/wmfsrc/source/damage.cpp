// Finds the first record a file's reading fails on, by reading cuts of the file.
#include "source/damage.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host/memory_budget.h"
#include "host/services.h"
#include "source/container.h"
#include "source/pull.h"
#include "wmfsrc/host.h"

namespace wmfcli {

namespace {

// The records of a metafile, walked by their size fields as the plug-in walks them. Every
// kStride-th record's offset is kept, so that a walk to any record takes fewer than kStride
// header reads and the index stays small for a file of millions of records.
class RecordWalk {
public:
    static constexpr uint64_t kStride = 256;

    RecordWalk(FILE *file, int64_t begin, int64_t end) : file_(file), end_(end), marks_{begin}
    {
        int64_t at = begin;
        for (;;) {
            Header h;
            if (!read(at, h))
                break; // the data ends: the plug-in ends the picture there
            if (h.words < 3 || at + h.bytes > end_) {
                broken_ = at;
                brokenFunction_ = h.function;
                break;
            }
            at += h.bytes;
            // Kept as soon as counted, so that every start up to count() has its mark.
            if (++count_ % kStride == 0)
                marks_.push_back(at);
            if (h.function == 0)
                break; // META_EOF: nothing behind it is read
        }
    }

    uint64_t count() const { return count_; }  // whole records, up to META_EOF
    int64_t broken() const { return broken_; } // the first record whose size cannot be right
    uint16_t brokenFunction() const { return brokenFunction_; }

    // The offset where record n (from 0) starts, and its function; n == count() is behind the
    // last whole record.
    int64_t start(uint64_t n, uint16_t *function = nullptr) const
    {
        int64_t at = marks_[n / kStride];
        for (uint64_t i = n / kStride * kStride; i < n; ++i) {
            Header h;
            read(at, h); // read once already by the walk
            at += h.bytes;
        }
        Header h;
        if (function && read(at, h))
            *function = h.function;
        return at;
    }

private:
    struct Header {
        uint32_t words = 0;
        uint16_t function = 0;
        int64_t bytes = 0; // the whole record's, header included
    };

    // A plain header is the size in words and the function; an escaped one (5C 6E) carries the
    // size's upper three bytes above a low byte of 0x0A, and is a byte longer than a plain one,
    // which the record is too (the plug-in takes the size as counting a plain header).
    bool read(int64_t at, Header &h) const
    {
        uint8_t b[7];
        const int64_t left = end_ - at;
        if (left < 6 || fseeko(file_, at, SEEK_SET) != 0)
            return false;
        const size_t got = fread(b, 1, left < 7 ? 6 : 7, file_);
        if (got < 6)
            return false;
        if (b[0] == 0x5C && b[1] == 0x6E) {
            if (got < 7)
                return false;
            h.words = 0x0Au | uint32_t(b[2]) << 8 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 24;
            h.function = uint16_t(b[5] | b[6] << 8);
            h.bytes = int64_t(h.words) * 2 + 1;
        } else {
            h.words = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                      uint32_t(b[3]) << 24;
            h.function = uint16_t(b[4] | b[5] << 8);
            h.bytes = int64_t(h.words) * 2;
        }
        return true;
    }

    FILE *file_;
    int64_t end_;
    std::vector<int64_t> marks_;
    uint64_t count_ = 0;
    int64_t broken_ = -1;
    uint16_t brokenFunction_ = 0;
};

// The file's bytes up to cut, then a META_EOF record, then nothing.
struct CutStream {
    InputStream table; // first, so that a slot finds the stream from its argument
    FILE *file;
    int64_t cut;
    int64_t position = 0;

    static constexpr uint8_t kEnd[6] = {3, 0, 0, 0, 0, 0};

    CutStream(FILE *f, int64_t at) : table(), file(f), cut(at)
    {
        table.streamRead = readSlot;
        table.streamSeek = seekSlot;
        table.streamTell = tellSlot;
    }

    static CutStream &of(InputStream *t) { return *reinterpret_cast<CutStream *>(t); }

    static int32_t readSlot(InputStream *t, void *dst, int32_t count)
    {
        CutStream &s = of(t);
        auto *out = static_cast<uint8_t *>(dst);
        int32_t done = 0;
        if (s.position < s.cut && count > 0) {
            const int64_t n = std::min<int64_t>(count, s.cut - s.position);
            if (fseeko(s.file, s.position, SEEK_SET) != 0)
                return 0;
            done = int32_t(fread(out, 1, size_t(n), s.file));
            s.position += done;
            if (done < n)
                return done;
        }
        const int64_t intoEnd = s.position - s.cut;
        if (intoEnd >= 0 && intoEnd < int64_t(sizeof kEnd) && done < count) {
            const int32_t n = int32_t(
                std::min<int64_t>(count - done, int64_t(sizeof kEnd) - intoEnd));
            memcpy(out + done, kEnd + intoEnd, size_t(n));
            done += n;
            s.position += n;
        }
        return done;
    }

    static int32_t seekSlot(InputStream *t, int32_t offset, int32_t whence)
    {
        CutStream &s = of(t);
        const int64_t target = whence == WMF_SEEK_SET ? offset : s.position + offset;
        if (target < 0 || target > INT32_MAX ||
            (whence != WMF_SEEK_SET && whence != WMF_SEEK_FORWARD))
            return 0;
        s.position = target;
        return 1;
    }

    static int32_t tellSlot(InputStream *t) { return int32_t(of(t).position); }
};

static_assert(offsetof(CutStream, table) == 0);

// Whether reading the file cut at offset meets a record it cannot handle (or cannot start),
// with readerBytes of memory.
bool cutFails(FILE *file, int64_t cut, uint64_t readerBytes)
{
    CutStream stream(file, cut);
    wmfhost::MemoryBudget budget(readerBytes);
    wmfhost::Services services(false);
    services.chargeTo(&budget);
    PictureInfo info{};
    info.services = services.table();
    WMFsrc *src = startSrcWMF(&stream.table, &info);
    if (!src)
        return true;
    const PullResult result = pullObjects(src, services.table(), true, [&](GraphicObject *o) {
        services.table()->freeObject(services.table(), o);
    });
    shutDownWMFsrc(src);
    return result.failures > 0;
}

} // namespace

FailedRecord findFailedRecord(const std::string &path, uint64_t readerBytes)
{
    FailedRecord found;
    const FileKind kind = sniffFile(path);
    if (kind.recordsOffset < 0 || kind.recordsOffset > INT32_MAX)
        return found;
    const std::unique_ptr<FILE, int (*)(FILE *)> opened(fopen(path.c_str(), "rb"), fclose);
    FILE *file = opened.get();
    if (!file)
        return found;
    const RecordWalk walk(file, kind.recordsOffset, std::min<int64_t>(kind.recordsEnd, INT32_MAX));
    // The smallest count of whole records whose cut fails. A cut of no record must not fail,
    // or cuts tell nothing (a container that wants all its bytes).
    uint64_t low = 0, high = walk.count();
    if (cutFails(file, walk.start(0), readerBytes))
        return found;
    if (high > 0 && cutFails(file, walk.start(high), readerBytes)) {
        while (high - low > 1) {
            const uint64_t middle = low + (high - low) / 2;
            if (cutFails(file, walk.start(middle), readerBytes))
                high = middle;
            else
                low = middle;
        }
        found.found = true;
        found.offset = uint64_t(walk.start(high - 1, &found.function));
    } else if (walk.broken() >= 0) {
        found.found = true;
        found.broken = true;
        found.offset = uint64_t(walk.broken());
        found.function = walk.brokenFunction();
    }
    return found;
}

std::string describeRecord(const FailedRecord &record)
{
    char text[96];
    snprintf(text, sizeof text, "on the record at byte %llu (function 0x%04X%s)",
             static_cast<unsigned long long>(record.offset), record.function,
             record.broken ? ", its size cannot be right" : "");
    return text;
}

void nameFailedRecord(const std::string &path, PullResult &result, uint64_t readerBytes)
{
    if (result.failures == 0 || result.warnings.empty())
        return;
    const FailedRecord record = findFailedRecord(path, readerBytes);
    if (record.found)
        result.warnings.front() = failureWarning(result, describeRecord(record));
}

} // namespace wmfcli
