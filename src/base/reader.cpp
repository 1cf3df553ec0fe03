// The record reader: buffer refills, whole-record access, skips and record headers.
//
// The buffer holds at most kBufferData bytes of stream data; readPtr walks through it, and a
// record larger than that can be skipped (by seeking) but never buffered whole. The stream
// position always stands right after the last byte read into the buffer.
#include "base/reader.h"

#include <string.h>

namespace wmfsrc {

namespace {

constexpr uint32_t kHeaderBytes = 6;
constexpr uint32_t kEscapedHeaderBytes = 7;

// Some writers escaped a leading 0x0A byte as backslash-n; the two bytes stand for one.
constexpr uint8_t kEscape0 = 0x5C;
constexpr uint8_t kEscape1 = 0x6E;

} // namespace

void refillBuffer(WMFsrc *src)
{
    RecordStream &r = src->records;
    if (r.readPtr > r.endPtr)
        r.readPtr = r.endPtr;
    const int32_t kept = static_cast<int32_t>(r.endPtr - r.readPtr);
    memmove(r.buffer, r.readPtr, static_cast<size_t>(kept));
    r.bufferFill = kept;
    r.bufferFill += Stream(src->header.stream).read(r.buffer + kept, kBufferData - kept);
    r.readPtr = r.buffer;
    r.endPtr = r.buffer + r.bufferFill;
}

void loadBuffer(WMFsrc *src)
{
    RecordStream &r = src->records;
    r.readPtr = r.endPtr = r.buffer;
    r.dataEnded = 0;
    r.undersizedRecordMet = 0;
    refillBuffer(src);
}

bool ensureRecordRefilling(WMFsrc *src)
{
    const int32_t need = src->records.recordLeft;
    if (need < 0)
        return false;
    if (need <= bufferedBytes(src))
        return true;
    refillBuffer(src);
    return need <= bufferedBytes(src);
}

bool skipRecord(WMFsrc *src)
{
    RecordStream &r = src->records;
    if (r.recordLeft < 0)
        return false;
    const int32_t available = bufferedBytes(src);
    if (available > r.recordLeft) {
        r.readPtr += r.recordLeft;
        r.recordLeft = 0;
        return true;
    }
    if (!Stream(src->header.stream).seekForward(r.recordLeft - available))
        return false;
    r.recordLeft = 0;
    r.readPtr = r.endPtr;
    refillBuffer(src);
    return true;
}

void readRecordHeaderRefilling(WMFsrc *src)
{
    RecordStream &r = src->records;
    if (bufferedData(src).left() < kHeaderBytes)
        refillBuffer(src);
    FixedFields<2> start;
    const bool escaped = bufferedData(src).fixed(start) && start.byteAt<0>() == kEscape0 &&
                         start.byteAt<1>() == kEscape1;
    if (escaped && bufferedData(src).left() < kEscapedHeaderBytes)
        refillBuffer(src);
    // The size in words and the function; escaped, the escape stands for the size's low byte.
    FixedFields<kHeaderBytes> plain;
    FixedFields<kEscapedHeaderBytes> escapedForm;
    RecordCursor buffered = bufferedData(src);
    if (escaped ? !buffered.fixed(escapedForm) : !buffered.fixed(plain)) {
        // The data ends inside a header: the picture ends here. The slack behind the buffer's
        // data has room for the synthetic record.
        static constexpr uint8_t kEndRecord[kHeaderBytes] = {3, 0, 0, 0, 0, 0};
        memcpy(r.readPtr, kEndRecord, sizeof kEndRecord);
        r.readPtr += kHeaderBytes;
        r.headerBytes = static_cast<int32_t>(kHeaderBytes);
        r.recordFunction = 0;
        r.recordLeft = 0;
        r.dataEnded = 1;
        return;
    }
    uint32_t sizeWords;
    if (escaped) {
        sizeWords = 0x0Au | (uint32_t{escapedForm.byteAt<2>()} << 8) |
                    (uint32_t{escapedForm.byteAt<3>()} << 16) |
                    (uint32_t{escapedForm.byteAt<4>()} << 24);
        r.recordFunction = escapedForm.shortAt<5>();
        r.headerBytes = static_cast<int32_t>(kEscapedHeaderBytes);
    } else {
        sizeWords = plain.longAt<0>();
        r.recordFunction = plain.shortAt<4>();
        r.headerBytes = static_cast<int32_t>(kHeaderBytes);
    }
    r.readPtr += r.headerBytes;
    // 32-bit arithmetic, as the format's size field is: a size below 3 words is negative.
    r.recordLeft = static_cast<int32_t>(sizeWords * 2u - 6u);
}

bool bufferRecordBytesRefilling(WMFsrc *src, uint32_t n)
{
    if (!recordContinuesPastBuffer(src))
        return false;
    refillBuffer(src);
    return recordBytesBuffered(src) >= n;
}

} // namespace wmfsrc
