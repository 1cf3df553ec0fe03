// The reference host's memory and file streams: the slot functions behind their tables and the
// switch handling the two share.
#include "host/streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

namespace wmfhost {

// A pointer to a standard-layout object can be converted to a pointer to its first member and
// back, which streamOf relies on. A virtual function, or data members of mixed access, would break
// that and stop the build here.
static_assert(std::is_standard_layout_v<MemoryStream>, "slots recover the stream from its table");
static_assert(std::is_standard_layout_v<FileStream>, "slots recover the stream from its table");

namespace {

// The table must be the one embedded in a Stream of this very type; a copy of the table kept
// elsewhere would lead to a wrong object.
template <class Stream> Stream &streamOf(InputStream *table)
{
    return *reinterpret_cast<Stream *>(table);
}

InputStream streamTable(const StreamSwitches &switches, decltype(InputStream::streamOpen) open,
                        decltype(InputStream::streamRead) read,
                        decltype(InputStream::streamSeek) seek,
                        decltype(InputStream::streamTell) tell,
                        decltype(InputStream::streamClose) close)
{
    // Value-initialised, so the reserved slots are null. noOpen and noClose act only here, at
    // construction; the other switches are consulted on each call.
    InputStream table{};
    table.streamOpen = switches.noOpen ? nullptr : open;
    table.streamRead = read;
    table.streamSeek = seek;
    table.streamTell = tell;
    table.streamClose = switches.noClose ? nullptr : close;
    return table;
}

// Counts an open and says whether failOpen lets it succeed.
bool openAllowed(const StreamSwitches &switches, StreamCounts &counts)
{
    // Counted before the switch is looked at, so refused opens show in the counts too.
    ++counts.opens;
    return !switches.failOpen;
}

// The bytes one read may deliver: never negative, at most maxReadChunk when that is set.
int32_t readLimit(const StreamSwitches &switches, int32_t count)
{
    if (count <= 0)
        return 0;
    // With maxReadChunk 512, a request for 4096 bytes gives 512 and one for 100 gives 100.
    return switches.maxReadChunk > 0 ? std::min(count, switches.maxReadChunk) : count;
}

// Counts a seek and says whether failSeeksAfter lets it through.
bool seekAllowed(const StreamSwitches &switches, StreamCounts &counts)
{
    ++counts.seeks;
    // The limit is compared with successful seeks, not attempts: with failSeeksAfter 2, a seek
    // refused for a bad target uses up nothing, and all seeks after the second success fail. 0
    // refuses every seek.
    return switches.failSeeksAfter < 0 || counts.successfulSeeks < switches.failSeeksAfter;
}

} // namespace

// ---- MemoryStream ----------------------------------------------------------------------------

MemoryStream::MemoryStream(std::vector<uint8_t> bytes, StreamSwitches switches)
    : table_(streamTable(switches, open, read, seek, tell, close)), switches_(switches),
      bytes_(std::move(bytes)), size_(int32_t(std::min<size_t>(bytes_.size(), INT32_MAX)))
{
}

int32_t MemoryStream::open(InputStream *table)
{
    auto &s = streamOf<MemoryStream>(table);
    if (!openAllowed(s.switches_, s.counts_))
        return 0;
    // The only rewind a new source gets: with noOpen set, reading starts wherever the last source
    // left off.
    s.position_ = 0;
    return 1;
}

int32_t MemoryStream::read(InputStream *table, void *dst, int32_t count)
{
    auto &s = streamOf<MemoryStream>(table);
    ++s.counts_.reads;
    // The difference is negative after a seek past the end, which the next test turns into 0. With
    // 100 bytes and position 90, a request for 32 gives 10; at position 120 the result is -20 and
    // nothing is copied.
    const int32_t n = std::min(readLimit(s.switches_, count), s.size_ - s.position_);
    if (n <= 0)
        return 0;
    std::memcpy(dst, s.bytes_.data() + s.position_, size_t(n));
    s.position_ += n;
    s.counts_.bytesRead += n;
    return n;
}

int32_t MemoryStream::seek(InputStream *table, int32_t offset, int32_t whence)
{
    auto &s = streamOf<MemoryStream>(table);
    if (!seekAllowed(s.switches_, s.counts_))
        return 0;
    // 64 bits wide, so that a position near INT32_MAX plus an offset cannot overflow before the
    // range check. A negative forward offset passes as long as the target is not below 0.
    int64_t target;
    if (whence == WMF_SEEK_SET)
        target = offset;
    else if (whence == WMF_SEEK_FORWARD)
        target = int64_t(s.position_) + offset;
    else
        return 0;
    // As with a file, a position past the end is allowed and reads nothing there.
    if (target < 0 || target > INT32_MAX)
        return 0;
    // Reached only when every check has passed, so a failed seek leaves the position where it was.
    s.position_ = int32_t(target);
    ++s.counts_.successfulSeeks;
    return 1;
}

int32_t MemoryStream::tell(InputStream *table)
{
    auto &s = streamOf<MemoryStream>(table);
    ++s.counts_.tells;
    return s.position_;
}

int32_t MemoryStream::close(InputStream *table)
{
    ++streamOf<MemoryStream>(table).counts_.closes;
    return 1;
}

// ---- FileStream ------------------------------------------------------------------------------

FileStream::FileStream(const std::string &path, StreamSwitches switches)
    : table_(streamTable(switches, open, read, seek, tell, close)), switches_(switches),
      file_(std::fopen(path.c_str(), "rb"))
{
    // A failed open does not throw: file_ stays null, and from then on open, read and seek return
    // 0 and tell reports 0.
    if (!file_)
        error_ = path + ": " + std::strerror(errno);
}

FileStream::~FileStream()
{
    if (file_)
        std::fclose(file_);
}

int32_t FileStream::position() const
{
    // ftell gives -1 on failure, which the clamp turns into 0, so a caller cannot tell that from
    // the start of the file.
    const long position = file_ ? std::ftell(file_) : 0;
    return int32_t(std::clamp<long>(position, 0, INT32_MAX));
}

int32_t FileStream::open(InputStream *table)
{
    auto &s = streamOf<FileStream>(table);
    if (!openAllowed(s.switches_, s.counts_) || !s.file_)
        return 0;
    // A successful fseek also clears the end-of-file flag left by a source that read to the end.
    return std::fseek(s.file_, 0, SEEK_SET) == 0;
}

int32_t FileStream::read(InputStream *table, void *dst, int32_t count)
{
    auto &s = streamOf<FileStream>(table);
    ++s.counts_.reads;
    const int32_t n = readLimit(s.switches_, count);
    // readLimit has already turned negative counts into 0, so the conversion to size_t below
    // cannot produce a huge size.
    if (!s.file_ || n == 0)
        return 0;
    const int32_t got = int32_t(std::fread(dst, 1, size_t(n), s.file_));
    s.counts_.bytesRead += got;
    return got;
}

int32_t FileStream::seek(InputStream *table, int32_t offset, int32_t whence)
{
    auto &s = streamOf<FileStream>(table);
    if (!seekAllowed(s.switches_, s.counts_) || !s.file_)
        return 0;
    int origin;
    // A negative offset from the start is refused here; a negative forward offset is left for
    // fseek to judge.
    if (whence == WMF_SEEK_SET && offset >= 0)
        origin = SEEK_SET;
    else if (whence == WMF_SEEK_FORWARD)
        origin = SEEK_CUR;
    else
        return 0;
    if (std::fseek(s.file_, offset, origin) != 0)
        return 0;
    ++s.counts_.successfulSeeks;
    return 1;
}

int32_t FileStream::tell(InputStream *table)
{
    auto &s = streamOf<FileStream>(table);
    ++s.counts_.tells;
    return s.position();
}

int32_t FileStream::close(InputStream *table)
{
    ++streamOf<FileStream>(table).counts_.closes;
    return 1;
}

} // namespace wmfhost
