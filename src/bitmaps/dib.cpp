// Bitmap decoding. The delivered pixels are packed palette indices of 1, 4 or 8 bits, or 24-bit
// red, green, blue, whatever the stored form; no whole-image buffer is ever made.
//
// Every size that comes from the file is checked before it is used: a width or preset below 0,
// a row of more than 2^31 bytes, a header, colour table or masks that the record does not hold
// are refused. A row reader never reads past the record or the buffered data and never writes
// past the host's row buffer. The rows end where the record or the stream does: a row of which
// neither holds a byte is not delivered (the reader answers -1), the missing part of the last
// row is zero bytes, and the end of the record ends a run-length bitmap. A stored row longer
// than the buffer is read in pieces across refills.
#include "bitmaps/dib.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/reader.h"
#include "common/arith.h"

namespace wmfsrc {

namespace {

constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kMaskBytes = 12;
constexpr uint32_t kDeviceBitmapHeaderBytes = 10;

enum Compression : int32_t { kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitfields = 3 };

// What a row reader answers the host when it delivered no row; otherwise it answers the rows
// still to come.
constexpr int32_t kNoRow = -1;

int32_t readRowPlain(ImageFields *image, uint8_t *row);
int32_t readRowRLE8(ImageFields *image, uint8_t *row);
int32_t readRowRLE4(ImageFields *image, uint8_t *row);
int32_t readRowBitfields(ImageFields *image, uint8_t *row);

// The bit counts and compressions delivered, and what each becomes.
struct DeliveredFormat {
    int32_t bitCount;
    int32_t compression;
    uint32_t bitsPerPixel; // delivered
    uint32_t colorModel;
    int32_t colorCount;
    WMFreadRow readRow;
};

constexpr DeliveredFormat kDeliveredFormats[] = {
    {1, kRGB, 1, WMF_COLOR_BILEVEL, 2, readRowPlain},
    {4, kRGB, 4, WMF_COLOR_PALETTE, 16, readRowPlain},
    {4, kRLE4, 4, WMF_COLOR_PALETTE, 16, readRowRLE4},
    {8, kRGB, 8, WMF_COLOR_PALETTE, 256, readRowPlain},
    {8, kRLE8, 8, WMF_COLOR_PALETTE, 256, readRowRLE8},
    {16, kBitfields, 24, WMF_COLOR_RGB, 0, readRowBitfields},
    {24, kRGB, 24, WMF_COLOR_RGB, 0, readRowPlain},
    // Blue, green, red and a fourth byte that is dropped: the bit-field reader's 32-bit pixels,
    // whose masks it never consults.
    {32, kRGB, 24, WMF_COLOR_RGB, 0, readRowBitfields},
    {32, kBitfields, 24, WMF_COLOR_RGB, 0, readRowBitfields},
};

const DeliveredFormat *deliveredFormat(int32_t bitCount, int32_t compression)
{
    for (const DeliveredFormat &f : kDeliveredFormats)
        if (f.bitCount == bitCount && f.compression == compression)
            return &f;
    return nullptr;
}

// Bytes of w pixels of the given bits, in 64 bits so that no width can overflow it.
constexpr int64_t pixelBytes(int64_t w, int32_t bits)
{
    return (w * bits + 7) / 8;
}

// The mask of the low n bits of a byte, for the columns that pad a one-bit row.
constexpr uint8_t kLowBits[8] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F};

DIBReader &readerOf(ImageFields *image)
{
    return *static_cast<DIBReader *>(image->reader);
}

int32_t rowsOf(const DIBReader &r)
{
    return absValue(r.height);
}

// The common frame of the row readers: kNoRow when no row is to be delivered, else the rows that
// will still come after this one; rowsDone counts the row about to be decoded.
int32_t beginRow(DIBReader &r, int32_t extraRows)
{
    if (r.rowsDone < 0)
        return kNoRow;
    const int32_t rows = rowsOf(r);
    if (r.rowsDone >= rows)
        return kNoRow;
    const int64_t after = int64_t{rows} - r.rowsDone - 1 + extraRows;
    ++r.rowsDone;
    return after > INT32_MAX ? INT32_MAX : static_cast<int32_t>(after);
}

// False once neither the record nor the stream holds a byte of the next stored row: the rows
// end there, however many the header declared, and the reader is detached.
bool nextRowHeld(DIBReader &r)
{
    // The common case first: the buffer holds more of the record.
    if (recordByteBuffered(r.src))
        return true;
    if (r.strideBytes == 0 || bufferRecordBytesRefilling(r.src, 1))
        return true;
    r.rowsDone = -1;
    return false;
}

void padLastByte(const DIBReader &r, uint8_t *row)
{
    if (r.padBits == 0 || r.rowBytes == 0)
        return;
    uint8_t &last = row[r.rowBytes - 1];
    const uint8_t mask = kLowBits[r.padBits];
    last = r.padFill ? static_cast<uint8_t>(last | mask) : static_cast<uint8_t>(last & ~mask);
}

// Copies the next n stored bytes of the record into dst, zero where the stream has no more.
void copyStored(WMFsrc *src, uint8_t *dst, uint32_t n)
{
    uint32_t at = 0;
    pullRecordBytes(src, n, 1, [&](const uint8_t *bytes, uint32_t count) {
        memcpy(dst + at, bytes, count);
        at += count;
    });
    if (at < n)
        memset(dst + at, 0, n - at);
}

void skipStored(WMFsrc *src, uint32_t n)
{
    pullRecordBytes(src, n, 1, [](const uint8_t *, uint32_t) {});
}

// Turns stored blue, green, red pixels into red, green, blue; a partial pixel at the end stays
// as it is. Where the machine allows, five pixels go at a time: shifted by two bytes either
// way, a 16-byte block puts each red byte on its blue one and back, and its last byte, the
// next pixel's, is written back unchanged. Each block is loaded before the one in front of it
// is stored: a load that overlapped a store still in flight would wait for it.
void swapRedAndBlue(uint8_t *row, uint32_t bytes)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i green = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, -1);
    const __m128i blueSlots = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m128i redSlots = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
    if (bytes >= 16) {
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
        for (;;) {
            const __m128i stored = next;
            const bool more = bytes - i >= 31; // the block 15 bytes on fits too
            if (more)
                next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i + 15));
            const __m128i reds = _mm_and_si128(_mm_srli_si128(stored, 2), blueSlots);
            const __m128i blues = _mm_and_si128(_mm_slli_si128(stored, 2), redSlots);
            const __m128i greens = _mm_and_si128(stored, green);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i),
                             _mm_or_si128(greens, _mm_or_si128(reds, blues)));
            i += 15;
            if (!more)
                break;
        }
    }
#endif
    for (; i + 2 < bytes; i += 3) {
        const uint8_t blue = row[i];
        row[i] = row[i + 2];
        row[i + 2] = blue;
    }
}

// Passes the stored rows in front of the source rectangle, before the first row is delivered;
// the rows end if the record ends among them.
void passSkippedRows(DIBReader &r)
{
    int64_t bytes = int64_t{r.skipRowsLeft} * r.strideBytes;
    r.skipRowsLeft = 0;
    while (bytes > 0) {
        const uint32_t piece = bytes > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(bytes);
        if (pullRecordBytes(r.src, piece, 1, [](const uint8_t *, uint32_t) {}) < piece)
            return;
        bytes -= piece;
    }
}

// Moves a packed row shift bits (1 to 7) to the left, the next stored byte's high bits coming
// in at its end.
void shiftRowLeft(uint8_t *row, uint32_t bytes, uint32_t shift, uint8_t next)
{
    for (uint32_t i = 0; i < bytes; ++i) {
        const uint8_t following = i + 1 < bytes ? row[i + 1] : next;
        row[i] = static_cast<uint8_t>(row[i] << shift | following >> (8 - shift));
    }
}

// A stored row of 1, 4, 8 or 24 bits; Cropped for a source rectangle that skips rows in front
// or pixels on the left, which the rows of a whole bitmap never test for.
template <bool Cropped> int32_t readPlainRow(DIBReader &r, uint8_t *row)
{
    const uint32_t rowBytes = static_cast<uint32_t>(r.rowBytes);
    if constexpr (Cropped) {
        if (r.skipRowsLeft != 0)
            passSkippedRows(r);
    }
    if (!nextRowHeld(r))
        return kNoRow;
    const int32_t after = beginRow(r, r.padRows);
    uint32_t used = rowBytes;
    if constexpr (Cropped) {
        // A source origin crops the row on the left: its whole bytes are skipped, and a part of
        // a byte shifted out.
        const uint32_t lead = static_cast<uint32_t>(r.leadBytes);
        if (lead != 0)
            skipStored(r.src, lead);
        used += lead;
    }
    copyStored(r.src, row, rowBytes);
    if constexpr (Cropped) {
        if (r.leadBits != 0) {
            uint8_t next = 0;
            if (r.tailByte) {
                copyStored(r.src, &next, 1);
                ++used;
            }
            shiftRowLeft(row, rowBytes, static_cast<uint32_t>(r.leadBits), next);
        }
    }
    if (r.bitCount == 24)
        swapRedAndBlue(row, rowBytes);
    // A narrower width crops the row on the right; the rest and the stored padding are skipped.
    // Most rows have neither padding to skip nor a last byte to pad: no call for them.
    const uint32_t padding = static_cast<uint32_t>(r.strideBytes) - used;
    if (padding != 0)
        skipStored(r.src, padding);
    if (r.padBits != 0)
        padLastByte(r, row);
    return after;
}

int32_t readRowPlain(ImageFields *image, uint8_t *row)
{
    DIBReader &r = readerOf(image);
    if (r.rowsDone < 0)
        return kNoRow;
    const uint32_t rowBytes = static_cast<uint32_t>(r.rowBytes);
    if (r.rowsDone >= rowsOf(r)) {
        // The rows that pad a one-bit image to a multiple of 8, below it.
        if (r.padRowsLeft == 0)
            return kNoRow;
        ++r.rowsDone;
        --r.padRowsLeft;
        memset(row, r.padFill, rowBytes);
        padLastByte(r, row);
        return r.padRowsLeft;
    }
    return r.cropped ? readPlainRow<true>(r, row) : readPlainRow<false>(r, row);
}

// 5 or 6 bits scaled to 8, truncating: 1, 16, 31 become 8, 131, 255.
constexpr uint8_t scale5(uint32_t v)
{
    return static_cast<uint8_t>((v & 31) * 255 / 31);
}
constexpr uint8_t scale6(uint32_t v)
{
    return static_cast<uint8_t>((v & 63) * 255 / 63);
}

// The red, green and blue of a 16-bit pixel stored low byte first at p.
inline void decode16(const uint8_t *p, bool rgb555, uint8_t *out)
{
    const uint32_t v = readUShort(p);
    out[0] = rgb555 ? scale5(v >> 10) : scale5(v >> 11);
    out[1] = rgb555 ? scale5(v >> 5) : scale6(v >> 5);
    out[2] = scale5(v);
}

// 16- and 32-bit rows; Cropped as for readPlainRow.
template <bool Cropped> int32_t readBitfieldsRow(ImageFields *image, DIBReader &r, uint8_t *row)
{
    if constexpr (Cropped) {
        if (r.skipRowsLeft != 0)
            passSkippedRows(r);
    }
    if (!nextRowHeld(r))
        return kNoRow;
    const int32_t after = beginRow(r, 0);
    if (after == kNoRow)
        return kNoRow;
    WMFsrc *src = r.src;
    memset(row, 0, static_cast<size_t>(r.rowBytes));
    const uint32_t bytesPerPixel = r.bitCount == 32 ? 4 : 2;
    const uint32_t stride = static_cast<uint32_t>(r.strideBytes);
    const uint32_t left = src->records.recordLeft > 0
                              ? static_cast<uint32_t>(src->records.recordLeft)
                              : 0;
    // The record may end inside this row: never more pixels than the row holds. A source
    // origin's pixels in front are skipped.
    uint32_t pixels = static_cast<uint32_t>(r.width);
    const uint32_t storedBytes = stride <= left ? stride : left;
    uint32_t lead = 0;
    if constexpr (Cropped) {
        lead = static_cast<uint32_t>(r.leadBytes) < storedBytes ? static_cast<uint32_t>(r.leadBytes)
                                                                : storedBytes;
        if (lead != 0)
            skipStored(src, lead);
    }
    if ((storedBytes - lead) / bytesPerPixel < pixels)
        pixels = (storedBytes - lead) / bytesPerPixel;
    uint8_t *out = row;
    const bool rgb555 = r.rgb555 != 0;
    // The fourth bytes of uncompressed 32-bit pixels of a DIB go to an observer, which may take
    // them for alpha; the delivered rows stay 24-bit. A device-dependent bitmap's are the
    // device's, and told to none.
    const RecordObserver *observer = r.compression == kRGB && !r.deviceBitmap ? src->observer
                                                                              : nullptr;
    const uint32_t rowIndex = static_cast<uint32_t>(r.rowsDone - 1);
    uint32_t column = 0;
    const uint32_t pulled = pullRecordBytes(
        src, pixels * bytesPerPixel, bytesPerPixel, [&](const uint8_t *p, uint32_t count) {
            if (observer) {
                observer->widePixels(observer->context, image, rowIndex, column, p, count / 4);
                column += count / 4;
            }
            for (const uint8_t *end = p + count; p < end; p += bytesPerPixel, out += 3) {
                if (bytesPerPixel == 4) {
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                    continue;
                }
                decode16(p, rgb555, out);
            }
        });
    if (pulled == pixels * bytesPerPixel)
        skipStored(src, storedBytes - lead - pulled);
    return after;
}

int32_t readRowBitfields(ImageFields *image, uint8_t *row)
{
    DIBReader &r = readerOf(image);
    if (r.rowsDone < 0)
        return kNoRow;
    return r.cropped ? readBitfieldsRow<true>(image, r, row)
                     : readBitfieldsRow<false>(image, r, row);
}

// A run-length row: the pairs and escapes shared by RLE8 and RLE4. Put places the pixels.
enum class RunEnd { Line, Bitmap, Delta };

// Reads count and value; false at the end of the record, which ends the bitmap.
bool nextPair(WMFsrc *src, uint8_t &count, uint8_t &value)
{
    return nextRecordByte(src, count) && nextRecordByte(src, value);
}

int32_t finishRunRow(DIBReader &r, RunEnd end, int32_t after)
{
    if (end == RunEnd::Delta)
        return kNoRow;
    if (end == RunEnd::Bitmap)
        r.rowsDone = rowsOf(r);
    return after;
}

// Decodes the run-length rows in front of the source rectangle into the row buffer and drops
// them, before the first row is delivered. False when the bitmap ends among them: no row of the
// rectangle is stored.
template <class DecodeRow> bool passSkippedRunRows(DIBReader &r, uint8_t *row, DecodeRow decode)
{
    for (; r.skipRowsLeft > 0; --r.skipRowsLeft)
        if (decode(r, row) != RunEnd::Line) {
            r.skipRowsLeft = 0;
            r.rowsDone = rowsOf(r);
            return false;
        }
    return true;
}

// One RLE8 row, its pixels from skipPixels on, into a row of rowBytes.
RunEnd decodeRowRLE8(DIBReader &r, uint8_t *row)
{
    WMFsrc *src = r.src;
    const uint32_t skip = static_cast<uint32_t>(r.skipPixels);
    const uint32_t rowBytes = static_cast<uint32_t>(r.rowBytes);
    // The stored pixels [skip, end) are delivered.
    const uint32_t end = skip + rowBytes;
    memset(row, 0, rowBytes);
    uint32_t x = 0;
    uint8_t c, v;
    while (nextPair(src, c, v)) {
        if (c > 0) {
            const uint32_t start = x;
            x += c;
            // A run that would pass the end of the row is dropped whole; its part in front of
            // the source rectangle is cut.
            if (x <= end && x > skip) {
                const uint32_t from = start > skip ? start : skip;
                memset(row + (from - skip), v, x - from);
            }
            continue;
        }
        if (v < 3) {
            // A delta's two bytes stay unread: a delta ends the image for the host.
            return v == 0 ? RunEnd::Line : v == 1 ? RunEnd::Bitmap : RunEnd::Delta;
        }
        // An absolute run of v pixels, cut to the row, padded to a 16-bit boundary.
        const uint32_t before = x < skip ? (skip - x < v ? skip - x : v) : 0;
        const uint32_t at = x + before;
        const uint32_t kept = at < end ? (v - before < end - at ? v - before : end - at) : 0;
        if (before != 0)
            skipStored(src, before);
        copyStored(src, row + (at - skip), kept);
        x = at + kept;
        skipStored(src, v - before - kept + (v & 1));
    }
    return RunEnd::Bitmap;
}

int32_t readRowRLE8(ImageFields *image, uint8_t *row)
{
    DIBReader &r = readerOf(image);
    const int32_t after = beginRow(r, 0);
    if (after == kNoRow || !passSkippedRunRows(r, row, decodeRowRLE8))
        return kNoRow;
    return finishRunRow(r, decodeRowRLE8(r, row), after);
}

// One RLE4 row, its pixels from skipPixels on, into a row of rowBytes.
RunEnd decodeRowRLE4(DIBReader &r, uint8_t *row)
{
    WMFsrc *src = r.src;
    const uint32_t rowBytes = static_cast<uint32_t>(r.rowBytes);
    const uint32_t width = static_cast<uint32_t>(r.width);
    const uint32_t skip = static_cast<uint32_t>(r.skipPixels);
    memset(row, 0, rowBytes);
    uint32_t x = 0;
    // Stored pixel x is delivered pixel d = x - skip: the high nibble of byte d / 2 when d is
    // even, its low nibble when odd.
    auto put = [&](uint8_t nibble) {
        const uint32_t d = x - skip;
        if (x >= skip && d < width)
            row[d / 2] |= static_cast<uint8_t>(d & 1 ? nibble : nibble << 4);
        ++x;
    };
    uint8_t c, v;
    RunEnd end = RunEnd::Bitmap;
    while (nextPair(src, c, v)) {
        if (c > 0) {
            for (uint32_t i = 0; i < c; ++i)
                put(i & 1 ? v & 0x0F : v >> 4);
            continue;
        }
        if (v < 3) {
            end = v == 0 ? RunEnd::Line : v == 1 ? RunEnd::Bitmap : RunEnd::Delta;
            break;
        }
        // An absolute run of v pixels in (v + 1) / 2 bytes, padded to a 16-bit boundary.
        const uint32_t bytes = (v + 1u) / 2;
        if (skip == 0 && x % 2 == 0) {
            // Whole bytes, as stored: an odd run's last low nibble stays for the next pixel.
            const uint32_t at = x / 2;
            const uint32_t kept = at < rowBytes ? (bytes < rowBytes - at ? bytes : rowBytes - at)
                                                : 0;
            uint8_t stored[128];
            copyStored(src, stored, bytes);
            for (uint32_t i = 0; i < kept; ++i)
                row[at + i] |= stored[i];
            x += v;
        } else {
            for (uint32_t i = 0; i < bytes; ++i) {
                uint8_t b = 0;
                nextRecordByte(src, b);
                put(b >> 4);
                if (2 * i + 1 < v)
                    put(b & 0x0F);
            }
        }
        skipStored(src, bytes & 1);
    }
    // The low nibble of an odd width's last byte lies past the row.
    if (width & 1)
        row[rowBytes - 1] &= 0xF0;
    return end;
}

int32_t readRowRLE4(ImageFields *image, uint8_t *row)
{
    DIBReader &r = readerOf(image);
    const int32_t after = beginRow(r, 0);
    if (after == kNoRow || !passSkippedRunRows(r, row, decodeRowRLE4))
        return kNoRow;
    return finishRunRow(r, decodeRowRLE4(r, row), after);
}

constexpr int64_t clamped(int64_t v, int64_t low, int64_t high)
{
    return v < low ? low : v > high ? high : v;
}

// The preset source rectangle within the bitmap of the given width and height (negative when
// top-down). The preset size may crop the bitmap, never exceed it but where the rule cuts it
// to the bitmap; a preset of 0 takes the bitmap's own size, and a delivered height keeps the
// sign of its preset, or the bitmap's. The origin moves the rectangle as the rule counts it,
// and what then lies outside the bitmap is cut off; a rectangle left with no pixel is marked
// empty. False when the preset is larger than the bitmap.
bool takeSourceRect(DIBReader *reader, int32_t width, int32_t height)
{
    const int64_t absHeight = height < 0 ? -int64_t{height} : height;
    const int64_t presetHeight = reader->height < 0 ? -int64_t{reader->height} : reader->height;
    const bool within = reader->sourceRule == SourceRule::FromTopWithin;
    if (width < 0 || reader->width < 0)
        return false;
    if (!within && (reader->width > width || presetHeight > absHeight))
        return false;
    reader->sourceEmpty = 0;
    reader->skipRows = reader->skipRowsLeft = reader->skipPixels = 0;
    const int32_t ownHeight = height == INT32_MIN ? -INT32_MAX : height;
    if (reader->sourceRule == SourceRule::Size) {
        if (reader->width == 0)
            reader->width = width;
        if (reader->height == 0)
            reader->height = ownHeight;
        return true;
    }
    // Columns and rows as the bitmap is displayed, the top row 0.
    const int64_t w = reader->width ? reader->width : width;
    const int64_t h = presetHeight ? presetHeight : absHeight;
    const int64_t left = clamped(reader->sourceX, 0, width);
    const int64_t right = clamped(int64_t{reader->sourceX} + w, 0, width);
    const int64_t y = reader->sourceRule == SourceRule::FromBottom ? absHeight - reader->sourceY - h
                                                                   : int64_t{reader->sourceY};
    const int64_t top = clamped(y, 0, absHeight);
    const int64_t bottom = clamped(y + h, 0, absHeight);
    if (right <= left || bottom <= top) {
        reader->sourceEmpty = 1;
        reader->width = reader->height = 0;
        return true;
    }
    // A bitmap of 2^31 rows (a height of -2^31) delivers as many as a height can say, as its
    // whole size does.
    const int32_t rows = static_cast<int32_t>(clamped(bottom - top, 0, INT32_MAX));
    const bool negative = presetHeight && !within ? reader->height < 0 : ownHeight < 0;
    reader->width = static_cast<int32_t>(right - left);
    reader->height = negative ? -rows : rows;
    reader->skipPixels = static_cast<int32_t>(left);
    // A bottom-up bitmap stores its bottom row first.
    reader->skipRows = static_cast<int32_t>(height < 0 ? top : absHeight - bottom);
    reader->skipRowsLeft = reader->skipRows;
    return true;
}

// Where each delivered row starts in its stored row, at the given bits per stored pixel.
void takeRowLead(DIBReader *reader, int32_t bits)
{
    const int64_t leadBits = int64_t{reader->skipPixels} * bits;
    reader->leadBytes = static_cast<int32_t>(leadBits / 8);
    reader->leadBits = static_cast<int32_t>(leadBits % 8);
    const int64_t reach = pixelBytes(reader->leadBits + int64_t{reader->width} * bits, 1);
    reader->tailByte = reach > pixelBytes(reader->width, bits) ? 1 : 0;
    reader->cropped = reader->skipRows != 0 || reader->skipPixels != 0 ? 1 : 0;
}

// The delivered and the stored row size; false when either passes 2^31 bytes.
bool takeRowSizes(DIBReader *reader, const DeliveredFormat &format, int64_t strideBytes)
{
    const int64_t rowBytes = pixelBytes(reader->width, static_cast<int32_t>(format.bitsPerPixel));
    if (rowBytes > INT32_MAX || strideBytes > INT32_MAX)
        return false;
    reader->colorCount = format.colorCount;
    reader->rowBytes = static_cast<int32_t>(rowBytes);
    reader->strideBytes = static_cast<int32_t>(strideBytes);
    return true;
}

// The image fields, and the row reader reset, once the size, format and colours are known.
void attachRows(WMFsrc *src, ImageFields *image, DIBReader *reader, const DeliveredFormat &format,
                ColorTable *table)
{
    image->colorTable = table;
    image->reader = reader;
    image->width = static_cast<uint32_t>(reader->width);
    image->bitsPerPixel = format.bitsPerPixel;
    image->rowBytes = static_cast<uint32_t>(reader->rowBytes);
    image->colorModel = format.colorModel;
    if (reader->height > 0) {
        image->topDown = 0;
        image->height = static_cast<uint32_t>(reader->height);
    } else {
        image->topDown = 1;
        image->height = static_cast<uint32_t>(-int64_t{reader->height});
    }
    reader->rowsDone = 0;
    reader->padRows = reader->padRowsLeft = reader->padBits = 0;
    reader->src = src;

    const PictureInfo *info = src->header.picInfo;
    if (info && info->padBilevel == 1 && format.bitsPerPixel == 1) {
        const bool blackFirst = table && table->entry[0].red == 0 && table->entry[0].green == 0 &&
                                table->entry[0].blue == 0;
        reader->padFill = blackFirst ? 0xFF : 0x00;
        while (image->height % 8 && image->height < UINT32_MAX) {
            ++image->height;
            ++reader->padRows;
        }
        reader->padRowsLeft = reader->padRows;
        while (image->width % 8 && image->width < UINT32_MAX) {
            ++image->width;
            ++reader->padBits;
        }
    }
    image->readRow = format.readRow;
}

// The palette index of pixel x of a packed row; the leftmost pixel is in the high bits.
uint32_t indexAt(const uint8_t *row, uint32_t x, int32_t bitCount)
{
    switch (bitCount) {
    case 1:
        return static_cast<uint32_t>(row[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
        return static_cast<uint32_t>(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
    default:
        return row[x];
    }
}

bool sameColor(uint8_t red, uint8_t green, uint8_t blue, Color color)
{
    return red == color.red && green == color.green && blue == color.blue;
}

} // namespace

Outcome readDIB(WMFsrc *src, ImageFields *image, DIBReader *reader)
{
    RecordCursor size;
    uint32_t headerBytes = 0;
    if (!takeRecordBytes(src, 4, size) || !size.readLong(headerBytes))
        return failed();
    const bool core = headerBytes == kCoreHeaderBytes;
    if (!core && headerBytes < kInfoHeaderBytes)
        return failed();
    // The rest of the header, behind its size; its fields at their offsets less the 4 bytes.
    RecordCursor header;
    if (!takeRecordBytes(src, headerBytes - 4, header))
        return failed();
    int32_t width, height, bitCount, compression = kRGB;
    uint32_t colorsUsed = 0;
    if (core) {
        // Width, height, planes and bit count, 16 bits each.
        FixedFields<kCoreHeaderBytes - 4> h;
        if (!header.fixed(h))
            return failed();
        width = h.shortAt<0>();
        height = h.shortAt<2>();
        bitCount = h.shortAt<6>();
    } else {
        // Width, height, planes, bit count, compression, image size, resolution in x and y,
        // colours used and colours important; a longer header's further fields are not used.
        FixedFields<kInfoHeaderBytes - 4> h;
        if (!header.fixed(h))
            return failed();
        width = static_cast<int32_t>(h.longAt<0>());
        height = static_cast<int32_t>(h.longAt<4>());
        bitCount = h.shortAt<10>();
        const uint32_t stored = h.longAt<12>();
        if (stored > kBitfields)
            return failed();
        compression = static_cast<int32_t>(stored);
        colorsUsed = h.longAt<28>();
    }
    reader->coreHeader = core ? 1 : 0;
    reader->bitCount = bitCount;
    reader->compression = compression;
    reader->deviceBitmap = 0;

    if (!takeSourceRect(reader, width, height))
        return failed();
    const DeliveredFormat *format = deliveredFormat(bitCount, compression);
    // Stored rows are padded to a multiple of 4 bytes.
    if (!format || !takeRowSizes(reader, *format, (pixelBytes(width, bitCount) + 3) / 4 * 4))
        return failed();
    takeRowLead(reader, bitCount);

    ColorTable *table = nullptr;
    reader->storedColors = 0;
    if (format->colorCount) {
        const uint32_t storedEntries = core || colorsUsed == 0
                                           ? static_cast<uint32_t>(format->colorCount)
                                           : colorsUsed;
        // Blue, green, red, and a fourth byte but in a core header.
        const uint32_t entryBytes = core ? 3 : 4;
        uint32_t tableBytes = 0;
        RecordCursor colors;
        if (!checkedMultiply(storedEntries, entryBytes, tableBytes) ||
            !peekRecordBytes(src, tableBytes, colors))
            return failed();
        table = src->host().newColorTable(format->colorCount);
        if (!table)
            return failed();
        const uint32_t filled = storedEntries < static_cast<uint32_t>(format->colorCount)
                                    ? storedEntries
                                    : static_cast<uint32_t>(format->colorCount);
        const uint8_t *stored = colors.takeArray(filled, entryBytes);
        for (uint32_t i = 0; i < filled; ++i, stored += entryBytes)
            table->entry[i] = ColorEntry{stored[2], stored[1], stored[0]};
        reader->storedColors = static_cast<int32_t>(filled);
        consumeRecordBytes(src, tableBytes);
    } else if (compression == kBitfields) {
        RecordCursor masks;
        uint32_t redMask = 0;
        if (!takeRecordBytes(src, kMaskBytes, masks) || !masks.readLong(redMask))
            return failed();
        // Only the red mask tells 5-5-5 (0x7C00) from 5-6-5.
        reader->rgb555 = (redMask >> 8 & 0xFF) == 0x7C ? 1 : 0;
    }

    attachRows(src, image, reader, *format, table);
    return Outcome::Done;
}

Outcome readDDB(WMFsrc *src, ImageFields *image, DIBReader *reader)
{
    // The type, then width, height, bytes per row, planes and bits per pixel.
    RecordCursor header;
    FixedFields<kDeviceBitmapHeaderBytes> h;
    if (!takeRecordBytes(src, kDeviceBitmapHeaderBytes, header) || !header.fixed(h))
        return failed();
    const int32_t width = h.shortAt<2>();
    const int32_t height = h.shortAt<4>();
    const int32_t widthBytes = h.shortAt<6>();
    const uint8_t planes = h.byteAt<8>();
    const uint8_t bitsPixel = h.byteAt<9>();
    reader->coreHeader = 0;
    reader->bitCount = bitsPixel;
    reader->compression = kRGB;
    reader->deviceBitmap = 1;
    // One bit is black and white, 24 and 32 bits are blue, green, red (and a fourth byte that
    // is the device's) as in a DIB; 4 and 8 bits index a device palette that the file does not
    // describe.
    if (planes != 1 || (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32) || height < 0 ||
        !takeSourceRect(reader, width, height))
        return failed();
    const DeliveredFormat &format = *deliveredFormat(bitsPixel, kRGB);
    if (widthBytes < pixelBytes(width, bitsPixel) || !takeRowSizes(reader, format, widthBytes))
        return failed();
    takeRowLead(reader, bitsPixel);
    // The rows stand top row first, whatever the sign of the preset.
    if (reader->height > 0)
        reader->height = -reader->height;
    ColorTable *table = nullptr;
    reader->storedColors = 0;
    if (format.colorCount) {
        table = src->host().newColorTable(2);
        if (!table)
            return failed();
        table->entry[0] = ColorEntry{0, 0, 0};
        table->entry[1] = ColorEntry{255, 255, 255};
        reader->storedColors = 2;
    }
    attachRows(src, image, reader, format, table);
    return Outcome::Done;
}

bool rowsAllOf(WMFsrc *src, const DIBReader &reader, const ColorTable *table, Color color)
{
    if (reader.compression == kRLE8 || reader.compression == kRLE4)
        return false;
    const uint32_t rows = static_cast<uint32_t>(rowsOf(reader));
    const uint32_t width = static_cast<uint32_t>(reader.width);
    const uint32_t stride = static_cast<uint32_t>(reader.strideBytes);
    if (rows == 0 || width == 0)
        return true;
    // Every row of the source rectangle within the record and, all at once, in the buffer,
    // behind the rows in front of it; the last one ends with its pixels. The pixels of a row
    // are those from the rectangle's left on.
    const uint32_t first = static_cast<uint32_t>(reader.skipPixels);
    const int64_t lastRowBytes = pixelBytes(int64_t{first} + width, reader.bitCount);
    const int64_t skipped = int64_t{reader.skipRowsLeft} * stride;
    const int64_t need = skipped + int64_t{rows - 1} * stride + lastRowBytes;
    RecordCursor held;
    if (need > src->records.recordLeft ||
        !peekRecordBytes(src, static_cast<uint32_t>(need), held) ||
        !held.skip(static_cast<uint32_t>(skipped)))
        return false;
    const uint32_t pixelRowBytes = static_cast<uint32_t>(lastRowBytes);
    auto everyPixel = [&](auto pixelIs) {
        RecordCursor stored = held;
        for (uint32_t y = 0; y < rows; ++y) {
            const uint8_t *row = stored.take(y + 1 < rows ? stride : pixelRowBytes);
            if (!row)
                return false;
            for (uint32_t x = first; x < first + width; ++x)
                if (!pixelIs(row, x))
                    return false;
        }
        return true;
    };
    switch (reader.bitCount) {
    case 1:
    case 4:
    case 8: {
        // Entries the bitmap's own colours did not fill stand for nothing known.
        bool matches[256] = {};
        for (int32_t i = 0; i < reader.storedColors; ++i)
            matches[i] = sameColor(table->entry[i].red, table->entry[i].green, table->entry[i].blue,
                                   color);
        const int32_t bits = reader.bitCount;
        return everyPixel(
            [&](const uint8_t *row, uint32_t x) { return matches[indexAt(row, x, bits)]; });
    }
    case 16: {
        const bool rgb555 = reader.rgb555 != 0;
        return everyPixel([&](const uint8_t *row, uint32_t x) {
            uint8_t rgb[3];
            decode16(row + 2 * x, rgb555, rgb);
            return sameColor(rgb[0], rgb[1], rgb[2], color);
        });
    }
    case 24:
    case 32: {
        const uint32_t bytes = static_cast<uint32_t>(reader.bitCount) / 8;
        return everyPixel([&](const uint8_t *row, uint32_t x) {
            const uint8_t *p = row + bytes * x;
            return sameColor(p[2], p[1], p[0], color);
        });
    }
    default:
        return false;
    }
}

} // namespace wmfsrc
