// The record reader: keeps the record buffer filled from the stream, splits it into records,
// and gives handlers their record through a bounded cursor.
#pragma once

#include <stdint.h>

#include "boundary/context.h"
#include "common/cursor.h"

namespace wmfsrc {

// Bytes of the buffer not yet read; never negative.
inline int32_t bufferedBytes(const WMFsrc *src)
{
    const RecordStream &r = src->records;
    return r.readPtr < r.endPtr ? static_cast<int32_t>(r.endPtr - r.readPtr) : 0;
}

// Moves the unread bytes to the start of the buffer and reads more behind them.
void refillBuffer(WMFsrc *src);

// Fills the buffer from the stream position the rewind has sought to.
void loadBuffer(WMFsrc *src);

// 1 when the whole rest of the current record is in the buffer, after one refill if needed.
int32_t ensureRecord(WMFsrc *src);

// 1 once the reading position stands behind the current record.
int32_t skipRecord(WMFsrc *src);

// Reads the next record header; at the end of the data it yields a synthetic META_EOF.
void readRecordHeader(WMFsrc *src);

// Makes the whole record available, consumes it and gives a cursor over its parameters, valid
// until the next refill. False when the record cannot be buffered whole.
bool takeRecord(WMFsrc *src, RecordCursor &cursor);

} // namespace wmfsrc

namespace wmfsrc {

// The common form of a state record: N signed 16-bit parameters in record order, handed to
// apply. 0 when the record cannot be buffered; a record too short for its parameters is
// consumed and changes nothing.
template <unsigned N, class Apply> int32_t applyShortParams(WMFsrc *src, Apply apply)
{
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return 0;
    int32_t params[N];
    for (int32_t &p : params)
        if (!cursor.readShort(p))
            return 1;
    apply(params);
    return 1;
}

} // namespace wmfsrc
