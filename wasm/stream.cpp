// The input stream over the JavaScript host's bytes: the reader's reads, seeks and tells as
// calls to the imports of imports.h.
#include "stream.h"

#include "imports.h"

namespace wmfjs {

namespace {

int32_t pictureOf(InputStream *table)
{
    return reinterpret_cast<JsStream *>(table)->picture;
}

int32_t read(InputStream *table, void *dst, int32_t count)
{
    return count > 0 ? wmfjsRead(pictureOf(table), dst, count) : 0;
}

int32_t seek(InputStream *table, int32_t offset, int32_t whence)
{
    const int32_t picture = pictureOf(table);
    if (whence == WMF_SEEK_FORWARD) {
        const int64_t target = int64_t(wmfjsTell(picture)) + offset;
        if (target < 0 || target > INT32_MAX)
            return 0;
        return wmfjsSeek(picture, int32_t(target));
    }
    return whence == WMF_SEEK_SET ? wmfjsSeek(picture, offset) : 0;
}

int32_t tell(InputStream *table)
{
    return wmfjsTell(pictureOf(table));
}

// Opening and closing are the JavaScript side's: it has the bytes before the module is called
// and releases them when the picture is closed.
int32_t rewindToStart(InputStream *table)
{
    return wmfjsSeek(pictureOf(table), 0);
}

} // namespace

void initStream(JsStream &stream, int32_t picture)
{
    stream = {};
    stream.picture = picture;
    stream.table.streamOpen = rewindToStart;
    stream.table.streamRead = read;
    stream.table.streamSeek = seek;
    stream.table.streamTell = tell;
    stream.table.streamClose = nullptr;
}

} // namespace wmfjs
