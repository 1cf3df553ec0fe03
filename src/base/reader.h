// The record reader: keeps the record buffer filled from the stream, splits it into records,
// and gives handlers their record through a bounded cursor.
#pragma once

#include <stdint.h>

#include "base/context.h"
#include "common/cursor.h"

namespace wmfsrc {

// Bytes of the buffer not yet read; never negative.
inline int32_t bufferedBytes(const WMFsrc *src)
{
    const RecordStream &r = src->records;
    return r.readPtr < r.endPtr ? static_cast<int32_t>(r.endPtr - r.readPtr) : 0;
}

// A cursor over the unread bytes of the buffer, records or not.
inline RecordCursor bufferedData(const WMFsrc *src)
{
    return RecordCursor(src->records.readPtr, static_cast<uint32_t>(bufferedBytes(src)));
}

// The record buffer of a new source, from the host; false when it cannot be had.
inline bool allocateRecordBuffer(WMFsrc *src)
{
    src->records.buffer = static_cast<uint8_t *>(src->host().memAlloc(kBufferSize));
    return src->records.buffer != nullptr;
}

// Releases the record buffer, at shutdown.
inline void freeRecordBuffer(WMFsrc *src)
{
    if (src->records.buffer)
        src->host().memFree(src->records.buffer);
    src->records.buffer = nullptr;
}

// The stream position of the first record, to which every rewind seeks.
inline void setFirstRecordPosition(WMFsrc *src, int32_t position)
{
    src->records.firstRecordPos = position;
}

// Moves the unread bytes to the start of the buffer and reads more behind them.
void refillBuffer(WMFsrc *src);

// Starts reading afresh from the stream position the rewind has sought to: fills the buffer
// and forgets how the earlier reading ended.
void loadBuffer(WMFsrc *src);

// True when the whole rest of the current record is in the buffer, after one refill if needed.
bool ensureRecordRefilling(WMFsrc *src);
inline bool ensureRecord(WMFsrc *src)
{
    const int32_t need = src->records.recordLeft;
    if (need >= 0 && need <= bufferedBytes(src))
        return true;
    return ensureRecordRefilling(src);
}

// True once the reading position stands behind the current record.
bool skipRecord(WMFsrc *src);

// Reads the next record header; at the end of the data it yields a synthetic META_EOF.
void readRecordHeaderRefilling(WMFsrc *src);
inline void readRecordHeader(WMFsrc *src)
{
    RecordStream &r = src->records;
    // The size in words, then the function.
    FixedFields<6> header;
    // The common case: a plain header in the buffer (the escaped form starts with 5C 6E). The
    // buffered bytes are counted here without bufferedBytes' test, since a position past the
    // data counts negative.
    if (r.endPtr - r.readPtr >= 6 && RecordCursor(r.readPtr, 6).fixed(header) &&
        !(header.byteAt<0>() == 0x5C && header.byteAt<1>() == 0x6E)) {
        r.recordFunction = header.shortAt<4>();
        // 32-bit arithmetic, as the format's size field is: a size below 3 words is negative.
        r.recordLeft = static_cast<int32_t>(header.longAt<0>() * 2u - 6u);
        r.headerBytes = 6;
        r.readPtr += 6;
        return;
    }
    readRecordHeaderRefilling(src);
}

// Marks the picture as ending at a record shorter than its own header, which nothing can pass.
inline void markUndersizedRecord(WMFsrc *src)
{
    src->records.undersizedRecordMet = 1;
}

// Steps back in front of the record whose header was just read, none of it consumed: the next
// readRecordHeader reads that header again.
inline void unreadRecordHeader(WMFsrc *src)
{
    RecordStream &r = src->records;
    r.readPtr -= r.headerBytes;
    r.recordLeft = 0;
}

// Makes the whole record available and gives a cursor over its parameters, valid until the
// next refill; consumes nothing. False when the record cannot be buffered whole.
inline bool peekRecord(WMFsrc *src, RecordCursor &cursor)
{
    if (!ensureRecord(src))
        return false;
    const RecordStream &r = src->records;
    cursor = RecordCursor(r.readPtr, static_cast<uint32_t>(r.recordLeft));
    return true;
}

// The same, with the record consumed.
inline bool takeRecord(WMFsrc *src, RecordCursor &cursor)
{
    if (!peekRecord(src, cursor))
        return false;
    RecordStream &r = src->records;
    r.readPtr += r.recordLeft;
    r.recordLeft = 0;
    return true;
}

// Records read piece by piece (bitmaps, whose rows the host pulls after the record's header
// has been handled) go through these: none of them reads past the current record or the
// buffered data.

// Bytes of the current record that the buffer holds now.
inline uint32_t recordBytesBuffered(const WMFsrc *src)
{
    const int32_t buffered = bufferedBytes(src);
    const int32_t left = src->records.recordLeft;
    return static_cast<uint32_t>(left < buffered ? (left > 0 ? left : 0) : buffered);
}

// True when the buffer holds a byte of the current record: recordBytesBuffered above 0, in
// fewer steps.
inline bool recordByteBuffered(const WMFsrc *src)
{
    const RecordStream &r = src->records;
    return r.recordLeft > 0 && r.readPtr < r.endPtr;
}

// True when more of the current record can come into the buffer: it is not all there yet.
inline bool recordContinuesPastBuffer(const WMFsrc *src)
{
    return src->records.recordLeft > bufferedBytes(src);
}

// True when the next n bytes of the record are in the buffer, after one refill if needed. The
// refilling half is for callers that know fewer than n are buffered.
bool bufferRecordBytesRefilling(WMFsrc *src, uint32_t n);
inline bool bufferRecordBytes(WMFsrc *src, uint32_t n)
{
    return recordBytesBuffered(src) >= n || bufferRecordBytesRefilling(src, n);
}

// Steps over n buffered bytes of the record.
inline void consumeRecordBytes(WMFsrc *src, uint32_t n)
{
    src->records.readPtr += n;
    src->records.recordLeft -= static_cast<int32_t>(n);
}

// A cursor over the bytes of the current record that the buffer holds now.
inline RecordCursor bufferedRecord(const WMFsrc *src)
{
    return RecordCursor(src->records.readPtr, recordBytesBuffered(src));
}

// A cursor over the next n bytes of the record, buffered after one refill if needed, and not
// consumed; valid until the next refill. False when the record or the data holds fewer.
inline bool peekRecordBytes(WMFsrc *src, uint32_t n, RecordCursor &out)
{
    if (!bufferRecordBytes(src, n))
        return false;
    out = RecordCursor(src->records.readPtr, n);
    return true;
}

// The same, with the n bytes consumed.
inline bool takeRecordBytes(WMFsrc *src, uint32_t n, RecordCursor &out)
{
    if (!peekRecordBytes(src, n, out))
        return false;
    consumeRecordBytes(src, n);
    return true;
}

// Hands the next n bytes of the record to take(bytes, count) in pieces as the buffer holds
// them, each a multiple of granule bytes, refilling as needed, and consumes them. Returns the
// bytes handed over: fewer than n when the record or the stream ends first.
template <class Take> uint32_t pullRecordBytes(WMFsrc *src, uint32_t n, uint32_t granule, Take take)
{
    uint32_t handed = 0;
    bool refilled = false;
    while (handed < n) {
        RecordCursor buffered = bufferedRecord(src);
        uint32_t chunk = buffered.left();
        if (chunk > n - handed)
            chunk = n - handed;
        chunk -= chunk % granule;
        if (chunk == 0) {
            if (refilled || !recordContinuesPastBuffer(src))
                break;
            refillBuffer(src);
            refilled = true;
            continue;
        }
        take(buffered.take(chunk), chunk);
        consumeRecordBytes(src, chunk);
        handed += chunk;
        refilled = false;
    }
    return handed;
}

// The next byte of the record, refilling when the buffer is empty; false at the end of the
// record or of the stream.
inline bool nextRecordByte(WMFsrc *src, uint8_t &byte)
{
    if (!bufferedRecord(src).readByte(byte)) {
        if (!recordContinuesPastBuffer(src))
            return false;
        refillBuffer(src);
        if (!bufferedRecord(src).readByte(byte))
            return false;
    }
    consumeRecordBytes(src, 1);
    return true;
}

} // namespace wmfsrc

namespace wmfsrc {

// The common form of a state record: N signed 16-bit parameters in record order, handed to
// apply. Failed when the record cannot be buffered; a record too short for its parameters is
// consumed and changes nothing.
template <unsigned N, class Apply> Outcome applyShortParams(WMFsrc *src, Apply apply)
{
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t params[N];
    for (int32_t &p : params)
        if (!cursor.readShort(p))
            return Outcome::Done;
    apply(params);
    return Outcome::Done;
}

} // namespace wmfsrc
