// The Floor pass: the least work any reader of a metafile must do, for comparison with the
// plug-in on the same bytes. It reads through the same InputStream into a buffer of the
// plug-in's size, refilled as the plug-in refills (the unread tail moves to the front and the
// stream is asked for the rest of the 32767 bytes), walks the record headers, maps every
// coordinate pair of the drawing records (window origin subtracted, then the host's
// transformPoint through the services table with a Transform holding the scale and offsets the
// plug-in would hold) into a preallocated array, and sums every other parameter word, so that
// no read can be dropped. Bitmap records stream their pixels through the buffer and touch each
// byte once.
#include "bench/workload.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "tests/support/metafile_builder.h"

namespace wmfbench {

namespace {

constexpr int32_t kBufferData = 32767;
constexpr int32_t kMetaHeaderBytes = 18;
constexpr int32_t kRecordHeaderBytes = 6;
// The most coordinate pairs a record buffered whole can hold.
constexpr uint32_t kMaxPoints = kBufferData / 4 + 1;
// The mapping of a fresh picture: MM_TEXT over 1440 by 1440, y turned over.
constexpr double kDefaultExtent = 1440.0;
// ETO_OPAQUE or ETO_CLIPPED: the text record carries a rectangle.
constexpr uint32_t kTextRectangleOptions = 0x0006;

namespace fn = wmftest::fn;

int32_t s16(const uint8_t *p)
{
    return int16_t(uint16_t(p[0] | p[1] << 8));
}
uint32_t u16(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t u32(const uint8_t *p)
{
    return u16(p) | u16(p + 2) << 16;
}

// A count read from a record, kept to what the record holds.
uint32_t fitCount(int32_t count, uint32_t fit)
{
    return count < 0 ? 0 : uint32_t(count) < fit ? uint32_t(count) : fit;
}

bool metaHeaderValid(const uint8_t *h)
{
    return (h[0] == 1 || h[0] == 2) && h[1] == 0 && h[2] == 9 && h[3] == 0 && h[4] == 0 &&
           (h[5] == 1 || h[5] == 3);
}

// Parameter bytes in front of the bitmap of each bitmap record; their last four words are the
// destination height, width, y and x.
uint32_t bitmapParamBytes(int32_t function)
{
    switch (function) {
    case fn::DIBBITBLT:
        return 16;
    case fn::DIBSTRETCHBLT:
        return 20;
    case fn::STRETCHDIB:
        return 22;
    default:
        return 0;
    }
}

class Floor {
public:
    Floor(InputStream *stream, HostServices *services) : stream_(stream), services_(services) {}

    bool run(FloorCounts &counts)
    {
        if (stream_->streamOpen && !stream_->streamOpen(stream_))
            return false;
        const bool walked = walk();
        if (stream_->streamClose)
            stream_->streamClose(stream_);
        counts = counts_;
        return walked;
    }

private:
    uint32_t buffered() const { return uint32_t(end_ - read_); }

    void refill()
    {
        const int32_t kept = int32_t(end_ - read_);
        std::memmove(buffer_, read_, size_t(kept));
        const int32_t got = stream_->streamRead(stream_, buffer_ + kept, kBufferData - kept);
        read_ = buffer_;
        end_ = buffer_ + kept + (got > 0 ? got : 0);
    }

    bool walk()
    {
        read_ = end_ = buffer_;
        refill();
        if (buffered() < uint32_t(kMetaHeaderBytes) || !metaHeaderValid(read_))
            return false;
        read_ += kMetaHeaderBytes;
        resetMapping();
        for (;;) {
            if (buffered() < uint32_t(kRecordHeaderBytes)) {
                refill();
                // The data ends without META_EOF: the picture ends here, as in the plug-in.
                if (buffered() < uint32_t(kRecordHeaderBytes))
                    return true;
            }
            const uint64_t sizeWords = u32(read_);
            const int32_t function = s16(read_ + 4);
            read_ += kRecordHeaderBytes;
            ++counts_.records;
            if (function == fn::EOF_RECORD)
                return true;
            if (sizeWords < 3 || sizeWords * 2 - 6 > uint64_t(INT32_MAX))
                return false;
            const uint32_t bytes = uint32_t(sizeWords * 2 - 6);
            const uint32_t bitmapParams = bitmapParamBytes(function);
            if (bitmapParams != 0 && bytes >= bitmapParams + 4) {
                if (!bitmapRecord(bitmapParams, bytes))
                    return false;
                continue;
            }
            if (bytes > buffered())
                refill();
            if (bytes > buffered()) {
                // Beyond what any buffering reader holds at once: streamed through in pieces.
                if (!sumPieces(bytes))
                    return false;
                continue;
            }
            record(function, read_, bytes);
            read_ += bytes;
        }
    }

    void resetMapping()
    {
        services_->transformReset(&transform_);
        transform_.kind = WMF_TRANSFORM_KIND;
        transform_.element[0] = 1.0;
        transform_.element[4] = -1.0;
        transform_.element[6] = 0.0;
        transform_.element[7] = kDefaultExtent;
        originX_ = originY_ = 0;
    }

    // MM_TEXT: the viewport takes the window's extent, so the scale is 1 or -1 per axis and y
    // turns over about the extent's height.
    void setWindowExt(int32_t x, int32_t y)
    {
        if (x == 0 || y == 0)
            return;
        const double viewportX = x < 0 ? -x : x;
        const double viewportY = y < 0 ? -y : y;
        transform_.element[0] = viewportX / x;
        transform_.element[4] = -(viewportY / y);
        transform_.element[7] = viewportY;
    }

    void map(int32_t x, int32_t y)
    {
        int32_t point[2] = {x - originX_, y - originY_};
        services_->transformPoint(point, &transform_);
        points_[pointCount_++] = DevicePoint{point[0], point[1]};
    }

    // The record stores y before x.
    void mapYX(const uint8_t *p) { map(s16(p + 2), s16(p)); }
    void mapXY(const uint8_t *p) { map(s16(p), s16(p + 2)); }

    void sumWords(const uint8_t *p, uint32_t bytes)
    {
        uint64_t sum = 0;
        for (uint32_t i = 0; i + 1 < bytes; i += 2)
            sum += u16(p + i);
        if (bytes % 2)
            sum += p[bytes - 1];
        counts_.checksum += sum;
    }

    // Each byte once, eight at a time.
    void sumBytes(const uint8_t *p, uint32_t bytes)
    {
        uint64_t sum = 0;
        uint32_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            sum += word;
        }
        for (; i < bytes; ++i)
            sum += p[i];
        counts_.checksum += sum;
    }

    // The rest of a record that is not in the buffer whole.
    bool sumPieces(uint32_t bytes)
    {
        while (bytes > 0) {
            if (buffered() == 0) {
                refill();
                if (buffered() == 0)
                    return false;
            }
            const uint32_t piece = bytes < buffered() ? bytes : buffered();
            sumBytes(read_, piece);
            read_ += piece;
            bytes -= piece;
        }
        return true;
    }

    // The parameters in front of the bitmap, then the bitmap itself piece by piece.
    bool bitmapRecord(uint32_t paramBytes, uint32_t bytes)
    {
        if (buffered() < paramBytes)
            refill();
        if (buffered() < paramBytes)
            return false;
        const uint8_t *p = read_;
        const uint8_t *destination = p + paramBytes - 8;
        const int32_t height = s16(destination), width = s16(destination + 2);
        const int32_t y = s16(destination + 4), x = s16(destination + 6);
        pointCount_ = 0;
        map(x, y);
        map(x + width, y + height);
        sumWords(p, paramBytes - 8);
        foldPoints();
        read_ += paramBytes;
        return sumPieces(bytes - paramBytes);
    }

    void foldPoints()
    {
        counts_.points += pointCount_;
        if (pointCount_ > 0) {
            const DevicePoint &last = points_[pointCount_ - 1];
            counts_.checksum += uint32_t(last.x) ^ uint32_t(last.y);
        }
    }

    // A record whose parameters are all in the buffer, at p.
    void record(int32_t function, const uint8_t *p, uint32_t bytes)
    {
        pointCount_ = 0;
        uint32_t used = 0; // parameter bytes mapped or read as state; the rest is summed
        switch (function) {
        case fn::SETWINDOWORG:
            if (bytes >= 4) {
                originY_ = s16(p);
                originX_ = s16(p + 2);
                used = 4;
            }
            break;
        case fn::SETWINDOWEXT:
            if (bytes >= 4) {
                setWindowExt(s16(p + 2), s16(p));
                used = 4;
            }
            break;
        case fn::MOVETO:
        case fn::LINETO:
            if (bytes >= 4) {
                mapYX(p);
                used = 4;
            }
            break;
        case fn::POLYLINE:
        case fn::POLYGON:
            if (bytes >= 2) {
                const uint32_t n = fitCount(s16(p), (bytes - 2) / 4);
                counts_.checksum += u16(p);
                for (uint32_t i = 0; i < n; ++i)
                    mapXY(p + 2 + 4 * i);
                used = 2 + 4 * n;
            }
            break;
        case fn::POLYPOLYGON:
            if (bytes >= 2) {
                const uint32_t n = fitCount(s16(p), (bytes - 2) / 2);
                const uint32_t at = 2 + 2 * n;
                int64_t points = 0;
                for (uint32_t i = 0; i < n; ++i)
                    points += fitCount(s16(p + 2 + 2 * i), UINT32_MAX);
                const uint32_t total = fitCount(int32_t(std::min<int64_t>(points, INT32_MAX)),
                                                (bytes - at) / 4);
                sumWords(p, at);
                for (uint32_t i = 0; i < total; ++i)
                    mapXY(p + at + 4 * i);
                used = at + 4 * total;
            }
            break;
        case fn::RECTANGLE:
        case fn::ELLIPSE:
        case fn::INTERSECTCLIPRECT:
            if (bytes >= 8) {
                mapYX(p);     // bottom, right
                mapYX(p + 4); // top, left
                used = 8;
            }
            break;
        case fn::ROUNDRECT:
            if (bytes >= 12) {
                sumWords(p, 4); // corner height and width
                mapYX(p + 4);
                mapYX(p + 8);
                used = 12;
            }
            break;
        case fn::ARC:
        case fn::PIE:
        case fn::CHORD:
            if (bytes >= 16) {
                for (uint32_t at = 0; at < 16; at += 4)
                    mapYX(p + at); // end, start, (bottom, right), (top, left)
                used = 16;
            }
            break;
        case fn::PATBLT:
            if (bytes >= 12) {
                sumWords(p, 4); // raster operation
                const int32_t height = s16(p + 4), width = s16(p + 6);
                const int32_t y = s16(p + 8), x = s16(p + 10);
                map(x, y);
                map(x + width, y + height);
                used = 12;
            }
            break;
        case fn::TEXTOUT:
            if (bytes >= 2) {
                const int32_t length = s16(p);
                const uint32_t n = length < 0 ? 0 : uint32_t(length);
                const uint64_t position = 2 + uint64_t(n) + n % 2;
                if (position + 4 <= bytes) {
                    sumWords(p, uint32_t(position));
                    mapYX(p + position);
                    used = uint32_t(position) + 4;
                }
            }
            break;
        case fn::EXTTEXTOUT:
            if (bytes >= 8) {
                mapYX(p);
                sumWords(p + 4, 4); // length, options
                used = 8;
                if ((u16(p + 6) & kTextRectangleOptions) && bytes >= 16) {
                    mapXY(p + 8);  // left, top
                    mapXY(p + 12); // right, bottom
                    used = 16;
                }
            }
            break;
        default:
            break;
        }
        sumWords(p + used, bytes - used);
        foldPoints();
    }

    InputStream *stream_;
    HostServices *services_;
    const uint8_t *read_ = nullptr;
    const uint8_t *end_ = nullptr;
    int32_t originX_ = 0, originY_ = 0;
    Transform transform_{};
    uint32_t pointCount_ = 0; // points stored for the current record
    FloorCounts counts_;
    DevicePoint points_[kMaxPoints];
    uint8_t buffer_[kBufferData];
};

} // namespace

bool floorPass(InputStream *stream, HostServices *services, FloorCounts &counts)
{
    // The buffers are as large as the plug-in's and are allocated once per pass, as its are.
    auto floor = std::make_unique<Floor>(stream, services);
    return floor->run(counts);
}

} // namespace wmfbench
