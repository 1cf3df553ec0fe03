// wmfsrc-generate: writes the large metafiles the benchmarks read, deterministic from a variant,
// a size and a seed. Records are built with the test builder in chunks and streamed to disk,
// so that a file of any size is never held in memory whole; the header, which carries the
// file's size, is written last.
//
//   wmfsrc-generate VARIANT SIZE SEED OUT
//
// VARIANT is mix, vectors, text, bitmap, objtable or tiny; SIZE is in bytes, with an optional
// K, M or G suffix (powers of 1024). The file is a bare metafile: a META_SETWINDOWORG and
// META_SETWINDOWEXT prologue, records until SIZE is reached, then META_EOF. Every record but a
// bitmap record has at most 32767 parameter bytes, as the reader buffers no more at once.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/metafile_builder.h"

namespace {

using wmftest::Bytes;
using wmftest::Dib;
using wmftest::Metafile;
using wmftest::Params;
namespace fn = wmftest::fn;

constexpr uint16_t kSetRop2 = 0x0104;
constexpr uint16_t kSetPolyFillMode = 0x0106; // not read by the plug-in: skipped
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr int kMaxParamBytes = 32767;
constexpr size_t kChunkBytes = size_t(4) << 20;
constexpr size_t kMetaHeaderBytes = 18;
constexpr size_t kEofBytes = 6;
// Indices a record can name: they are signed 16-bit.
constexpr int kSelectableIndices = 32768;

// The picture's logical area.
constexpr int kOriginX = -1000, kOriginY = -800;
constexpr int kExtentX = 16000, kExtentY = 12000;

// splitmix64: the same stream on every platform and library, unlike the standard
// distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    bool chance(int percent) { return range(0, 99) < percent; }
    uint8_t byte() { return uint8_t(next()); }

private:
    uint64_t state_;
};

// The object indices the reader hands out: each creation takes the lowest free index.
class ObjectIndices {
public:
    int create()
    {
        int index;
        if (!free_.empty()) {
            index = *free_.begin();
            free_.erase(free_.begin());
        } else {
            index = next_++;
        }
        ++live_;
        most_ = std::max(most_, live_);
        return index;
    }
    void remove(int index)
    {
        free_.insert(index);
        --live_;
    }
    int most() const { return most_; }

private:
    std::set<int> free_;
    int next_ = 0;
    int live_ = 0;
    int most_ = 0;
};

// The file being written. Each record goes through next(), which returns the builder to add
// exactly one record to; the record before it is then complete and is measured and checked.
class Output {
public:
    explicit Output(FILE *file) : file_(file)
    {
        const Bytes placeholder(kMetaHeaderBytes, 0);
        write(placeholder);
    }

    Metafile &next()
    {
        commit();
        return chunk_;
    }

    uint64_t bytes() const { return kMetaHeaderBytes + written_ + chunk_.records().size(); }
    uint64_t records() const { return records_; }

    // META_EOF, the last chunk, then the header with the file's size in words, the most
    // objects alive at once and the largest record.
    bool finish(int mostObjects)
    {
        next().eof();
        commit();
        flush();
        const uint64_t total = kMetaHeaderBytes + written_;
        Bytes header = wmftest::metaHeader(wmftest::MetaHeader{}, uint32_t(total / 2));
        header[10] = uint8_t(mostObjects);
        header[11] = uint8_t(mostObjects >> 8);
        for (int i = 0; i < 4; ++i)
            header[12 + i] = uint8_t(largestRecordWords_ >> (8 * i));
        return fseek(file_, 0, SEEK_SET) == 0 && write(header) && !failed_;
    }

private:
    void commit()
    {
        const Bytes &data = chunk_.records();
        if (data.size() == committed_)
            return;
        const size_t recordBytes = data.size() - committed_;
        const unsigned function = data[committed_ + 4] | data[committed_ + 5] << 8;
        const bool bitmap = function == fn::STRETCHDIB || function == fn::DIBBITBLT ||
                            function == fn::DIBSTRETCHBLT;
        if (!bitmap && recordBytes - 6 > size_t(kMaxParamBytes)) {
            fprintf(stderr, "wmfsrc-generate: record 0x%04X of %zu bytes\n", function, recordBytes);
            abort();
        }
        ++records_;
        largestRecordWords_ = std::max<uint64_t>(largestRecordWords_, recordBytes / 2);
        committed_ = data.size();
        if (committed_ >= kChunkBytes)
            flush();
    }

    void flush()
    {
        write(chunk_.records());
        written_ += chunk_.records().size();
        chunk_ = Metafile();
        committed_ = 0;
    }

    bool write(const Bytes &data)
    {
        if (!data.empty() && fwrite(data.data(), 1, data.size(), file_) != data.size())
            failed_ = true;
        return !failed_;
    }

    FILE *file_;
    Metafile chunk_;
    size_t committed_ = 0;
    uint64_t written_ = 0;
    uint64_t records_ = 0;
    uint64_t largestRecordWords_ = 0;
    bool failed_ = false;
};

struct Point {
    int x, y;
};

enum class Attribute { Pen, Brush, Font };

// What every variant draws with: random geometry inside the picture, attribute objects that
// are created, selected and deleted again, and the records themselves.
class Generator {
public:
    Generator(FILE *file, uint64_t target, uint64_t seed)
        : out_(file), random_(seed), target_(target)
    {
    }

    bool full() const { return out_.bytes() + kEofBytes >= target_; }
    uint64_t remaining() const { return full() ? 0 : target_ - out_.bytes() - kEofBytes; }
    bool finish() { return out_.finish(objects_.most()); }
    uint64_t records() const { return out_.records(); }
    Random &random() { return random_; }
    Metafile &next() { return out_.next(); }

    void prologue()
    {
        next().setWindowOrg(kOriginX, kOriginY);
        next().setWindowExt(kExtentX, kExtentY);
    }

    Point point()
    {
        return {random_.range(kOriginX, kOriginX + kExtentX - 1),
                random_.range(kOriginY, kOriginY + kExtentY - 1)};
    }

    // A point near another, kept inside the picture.
    Point near(Point from, int reach)
    {
        return {
            std::clamp(from.x + random_.range(-reach, reach), kOriginX, kOriginX + kExtentX - 1),
            std::clamp(from.y + random_.range(-reach, reach), kOriginY, kOriginY + kExtentY - 1)};
    }

    // ---- Attribute objects --------------------------------------------------------------

    int createPen()
    {
        const int styles[] = {0, 0, 0, 1, 2, 3, 4, 5};
        next().pen(styles[random_.range(0, 7)], random_.range(0, 24), random_.byte(),
                   random_.byte(), random_.byte());
        return objects_.create();
    }

    int createBrush()
    {
        const int style = random_.chance(70) ? 0 : random_.chance(50) ? 1 : 2;
        next().brush(style, random_.byte(), random_.byte(), random_.byte(), random_.range(0, 5));
        return objects_.create();
    }

    int createFont()
    {
        static const char *const kFaces[] = {"Times", "Arial", "Courier", "Symbol"};
        const int height = random_.range(8, 96) * (random_.chance(50) ? -1 : 1);
        const int width = random_.chance(40) ? 0 : random_.range(4, 48);
        const int escapement = random_.chance(80) ? 0 : 450 * random_.range(1, 7);
        next().font(height, width, escapement, random_.chance(70) ? 400 : 700,
                    kFaces[random_.range(0, 3)], 0, uint8_t(random_.range(0, 0x32)),
                    uint8_t(random_.chance(10)), uint8_t(random_.chance(5)),
                    uint8_t(random_.chance(5)));
        const int index = objects_.create();
        // The width the reader spaces text with when the font gives none.
        fontWidths_[index] = width != 0 ? width : std::abs(height) * 6 / 10;
        return index;
    }

    // Creates a pen, brush or font and selects it; now and then deletes one of that kind that
    // is not selected, or selects an older one again instead of creating.
    void churn(Attribute kind)
    {
        std::vector<int> &live = live_[int(kind)];
        if (live.size() > 2 && random_.chance(25)) {
            const int index = live[size_t(random_.range(0, int(live.size()) - 2))];
            next().select(index);
            if (kind == Attribute::Font)
                fontWidth_ = fontWidths_[index];
            return;
        }
        const int index = kind == Attribute::Pen     ? createPen()
                          : kind == Attribute::Brush ? createBrush()
                                                     : createFont();
        next().select(index);
        if (kind == Attribute::Font)
            fontWidth_ = fontWidths_[index];
        live.push_back(index);
        if (live.size() > kLivePerKind) {
            const size_t victim = size_t(random_.range(0, int(live.size()) - 2));
            next().deleteObject(live[victim]);
            objects_.remove(live[victim]);
            live.erase(live.begin() + long(victim));
        }
    }

    // ---- Shapes ----------------------------------------------------------------------------

    Params pointRun(int count, int reach)
    {
        Params p;
        p.s16(count);
        Point at = point();
        for (int i = 0; i < count; ++i) {
            p.s16(at.x).s16(at.y);
            at = near(at, reach);
        }
        return p;
    }

    void polyline() { next().record(fn::POLYLINE, pointRun(random_.range(4, 200), 400)); }
    void polygon() { next().record(fn::POLYGON, pointRun(random_.range(4, 200), 400)); }

    void polyPolygon()
    {
        const int polygons = random_.range(2, 8);
        std::vector<int> counts;
        for (int i = 0; i < polygons; ++i)
            counts.push_back(random_.range(3, 60));
        Params p;
        p.s16(polygons);
        for (int count : counts)
            p.s16(count);
        for (int count : counts) {
            Point at = point();
            for (int i = 0; i < count; ++i) {
                p.s16(at.x).s16(at.y);
                at = near(at, 300);
            }
        }
        next().record(fn::POLYPOLYGON, p);
    }

    // Box parameters in record order: bottom, right, top, left.
    Params box()
    {
        const Point a = point(), b = near(a, 3000);
        return Params().s16(b.y).s16(b.x).s16(a.y).s16(a.x);
    }

    void rectangle() { next().record(fn::RECTANGLE, box()); }
    void ellipse() { next().record(fn::ELLIPSE, box()); }

    void roundRect()
    {
        Params p;
        p.s16(random_.range(0, 400)).s16(random_.range(0, 400)).bytes(box().data());
        next().record(fn::ROUNDRECT, p);
    }

    // META_ARC, META_PIE or META_CHORD: end y, end x, start y, start x, then the box.
    void arcLike(uint16_t function)
    {
        const Point start = point(), end = point();
        next().record(function,
                      Params().s16(end.y).s16(end.x).s16(start.y).s16(start.x).bytes(box().data()));
    }

    void line()
    {
        const Point from = point(), to = near(from, 2000);
        next().moveTo(from.x, from.y);
        next().lineTo(to.x, to.y);
    }

    Bytes words(int length)
    {
        Bytes text;
        for (int i = 0; i < length; ++i)
            text.push_back(i > 0 && random_.chance(15) ? ' ' : uint8_t('a' + random_.range(0, 25)));
        return text;
    }

    void textOut()
    {
        const Bytes text = words(random_.range(1, 48));
        const Point at = point();
        Params p;
        p.s16(int(text.size())).bytes(text);
        if (text.size() % 2)
            p.u8(0);
        next().record(fn::TEXTOUT, p.s16(at.y).s16(at.x));
    }

    // With a character advance per byte; wide advances after spaces cut the string into runs.
    void extTextOut()
    {
        const int optionChoices[] = {0, 0, 0, 2, 4, 6};
        const int options = optionChoices[random_.range(0, 5)];
        const Bytes text = words(random_.range(1, 64));
        const Point at = point();
        Params p;
        p.s16(at.y).s16(at.x).s16(int(text.size())).u16(unsigned(options));
        if (options) {
            const Point corner = near(at, 1500);
            p.s16(std::min(at.x, corner.x)).s16(std::min(at.y, corner.y));
            p.s16(std::max(at.x, corner.x)).s16(std::max(at.y, corner.y));
        }
        p.bytes(text);
        if (text.size() % 2)
            p.u8(0);
        const int width = std::max(fontWidth_, 1);
        for (uint8_t c : text) {
            const bool gap = c == ' ' && random_.chance(50);
            p.s16(gap ? 3 * width + random_.range(1, 20) : width + random_.range(-2, 2));
        }
        next().record(fn::EXTTEXTOUT, p);
    }

    void textColor()
    {
        next().record(fn::SETTEXTCOLOR,
                      Params().color(random_.byte(), random_.byte(), random_.byte()));
    }

    void textAlign()
    {
        const int alignments[] = {0, 6, 24, 2, 8, 30};
        next().record(fn::SETTEXTALIGN, {alignments[random_.range(0, 5)]});
    }

    void backgroundMode() { next().record(fn::SETBKMODE, {random_.range(1, 2)}); }

    // META_STRETCHDIB of a bitmap of the given size and depth (8 or 24 bits), drawn at its own
    // size at a random place.
    void bitmap(int width, int height, int bitCount)
    {
        Dib dib;
        dib.width = width;
        dib.height = height;
        dib.bitCount = bitCount;
        if (bitCount == 8) {
            for (int i = 0; i < 256; ++i)
                dib.palette.push_back({random_.byte(), random_.byte(), random_.byte()});
        }
        const size_t stride = (size_t(width) * size_t(bitCount) / 8 + 3) / 4 * 4;
        dib.pixels.resize(stride * size_t(height));
        for (size_t i = 0; i < dib.pixels.size(); i += 8) {
            const uint64_t word = random_.next();
            for (size_t k = 0; k < 8 && i + k < dib.pixels.size(); ++k)
                dib.pixels[i + k] = uint8_t(word >> (8 * k));
        }
        const Point at = point();
        const int destWidth = std::min(width, 4000), destHeight = std::min(height, 3000);
        Params p;
        p.u32(kSrcCopy).s16(0).s16(height).s16(width).s16(0).s16(0);
        p.s16(destHeight).s16(destWidth).s16(at.y).s16(at.x);
        p.bytes(wmftest::dibBytes(dib));
        next().record(fn::STRETCHDIB, p);
    }

    void smallBitmap()
    {
        bitmap(random_.range(8, 48), random_.range(8, 48), random_.chance(50) ? 8 : 24);
    }

    // Any shape but text and bitmaps.
    void vectorShape()
    {
        switch (random_.range(0, 9)) {
        case 0:
        case 1:
            polyline();
            break;
        case 2:
        case 3:
            polygon();
            break;
        case 4:
            polyPolygon();
            break;
        case 5:
            rectangle();
            break;
        case 6:
            ellipse();
            break;
        case 7:
            roundRect();
            break;
        case 8:
            arcLike(random_.chance(34) ? fn::ARC : random_.chance(50) ? fn::PIE : fn::CHORD);
            break;
        default:
            line();
            break;
        }
    }

    // META_SAVEDC, a clip rectangle, a few shapes, META_RESTOREDC.
    void clipGroup()
    {
        next().record(fn::SAVEDC, Bytes{});
        next().record(fn::INTERSECTCLIPRECT, box());
        for (int i = random_.range(1, 5); i > 0; --i)
            vectorShape();
        next().record(fn::RESTOREDC, {-1});
    }

    void saveRestore()
    {
        next().record(fn::SAVEDC, Bytes{});
        next().record(fn::RESTOREDC, {-1});
    }

    void selectLive(Attribute kind)
    {
        const std::vector<int> &live = live_[int(kind)];
        next().select(live[size_t(random_.range(0, int(live.size()) - 1))]);
    }

    ObjectIndices &objects() { return objects_; }

private:
    static constexpr size_t kLivePerKind = 12;

    Output out_;
    Random random_;
    uint64_t target_;
    ObjectIndices objects_;
    std::vector<int> live_[3];
    int fontWidth_ = 0;             // of the font selected, which spaces the text
    std::map<int, int> fontWidths_; // of every font made, by object index
};

// Picks one of the weighted choices.
template <size_t N> int weighted(Random &random, const int (&weights)[N])
{
    int total = 0;
    for (int w : weights)
        total += w;
    int pick = random.range(0, total - 1);
    for (size_t i = 0; i < N; ++i) {
        if (pick < weights[i])
            return int(i);
        pick -= weights[i];
    }
    return int(N) - 1;
}

void mix(Generator &g)
{
    g.churn(Attribute::Pen);
    g.churn(Attribute::Brush);
    g.churn(Attribute::Font);
    const int weights[] = {4, 4, 3, 14, 14, 4, 10, 6, 3, 3, 3, 3, 8, 8, 3, 2, 5};
    while (!g.full()) {
        switch (weighted(g.random(), weights)) {
        case 0:
            g.churn(Attribute::Pen);
            break;
        case 1:
            g.churn(Attribute::Brush);
            break;
        case 2:
            g.churn(Attribute::Font);
            break;
        case 3:
            g.polyline();
            break;
        case 4:
            g.polygon();
            break;
        case 5:
            g.polyPolygon();
            break;
        case 6:
            g.rectangle();
            break;
        case 7:
            g.ellipse();
            break;
        case 8:
            g.roundRect();
            break;
        case 9:
            g.arcLike(fn::ARC);
            break;
        case 10:
            g.arcLike(fn::PIE);
            break;
        case 11:
            g.arcLike(fn::CHORD);
            break;
        case 12:
            g.textOut();
            break;
        case 13:
            g.extTextOut();
            break;
        case 14:
            g.clipGroup();
            break;
        case 15:
            g.smallBitmap();
            break;
        default:
            g.line();
            break;
        }
    }
}

void vectors(Generator &g)
{
    g.churn(Attribute::Pen);
    g.churn(Attribute::Brush);
    while (!g.full()) {
        const int pick = g.random().range(0, 19);
        if (pick == 0)
            g.churn(Attribute::Pen);
        else if (pick == 1)
            g.churn(Attribute::Brush);
        else
            g.vectorShape();
    }
}

void text(Generator &g)
{
    g.churn(Attribute::Font);
    const int weights[] = {8, 4, 2, 2, 40, 40, 4};
    while (!g.full()) {
        switch (weighted(g.random(), weights)) {
        case 0:
            g.churn(Attribute::Font);
            break;
        case 1:
            g.textColor();
            break;
        case 2:
            g.textAlign();
            break;
        case 3:
            g.backgroundMode();
            break;
        case 4:
            g.textOut();
            break;
        case 5:
            g.extTextOut();
            break;
        default:
            g.churn(Attribute::Brush);
            break;
        }
    }
}

// Large bitmaps, 24-bit and 8-bit in turn, each the largest of its ladder that still fits in
// what is left of the size; at least one.
void bitmaps(Generator &g)
{
    struct Size {
        int width, height;
    };
    constexpr size_t kSteps = 6;
    static const Size kLadder24[kSteps] = {{1024, 1024}, {512, 512}, {256, 256},
                                           {128, 128},   {64, 64},   {16, 16}};
    static const Size kLadder8[kSteps] = {{2048, 1024}, {1024, 512}, {512, 256},
                                          {256, 128},   {64, 32},    {16, 16}};
    bool deep = true;
    for (bool drawn = false; !drawn || !g.full(); drawn = true, deep = !deep) {
        const Size *ladder = deep ? kLadder24 : kLadder8;
        // The record's header and parameters, the bitmap header and the colour table.
        const uint64_t overhead = 6 + 22 + 40 + (deep ? 0 : 1024);
        const auto recordBytes = [&](size_t step) {
            return overhead +
                   uint64_t(ladder[step].width) * uint64_t(ladder[step].height) * (deep ? 3 : 1);
        };
        size_t step = 0;
        while (step + 1 < kSteps && recordBytes(step) > g.remaining())
            ++step;
        if (drawn && recordBytes(step) > g.remaining())
            break;
        g.bitmap(ladder[step].width, ladder[step].height, deep ? 24 : 8);
    }
}

// Up to 60,000 pens and brushes (no more than half the file), then selections of random
// indices, each followed by a shape.
void objectTable(Generator &g)
{
    constexpr uint64_t kObjects = 60000;
    constexpr uint64_t kBytesPerObject = 16;
    const uint64_t objects = std::min<uint64_t>(kObjects, g.remaining() / 2 / kBytesPerObject);
    const uint64_t created = std::max<uint64_t>(objects, 2);
    for (uint64_t i = 0; i < created; ++i) {
        if (i % 2)
            g.createBrush();
        else
            g.createPen();
    }
    const int selectable = int(std::min<uint64_t>(created, kSelectableIndices));
    while (!g.full()) {
        g.next().select(g.random().range(0, selectable - 1));
        if (g.random().chance(50))
            g.rectangle();
        else
            g.line();
    }
}

// Records of three to five words only.
void tiny(Generator &g)
{
    for (int i = 0; i < 4; ++i)
        g.churn(Attribute::Pen);
    const int weights[] = {30, 20, 5, 5, 5, 5, 5, 5, 5, 5};
    while (!g.full()) {
        Random &r = g.random();
        const Point at = g.point();
        switch (weighted(r, weights)) {
        case 0:
            g.next().lineTo(at.x, at.y);
            break;
        case 1:
            g.next().moveTo(at.x, at.y);
            break;
        case 2:
            g.backgroundMode();
            break;
        case 3:
            g.textColor();
            break;
        case 4:
            g.next().record(fn::SETBKCOLOR, Params().color(r.byte(), r.byte(), r.byte()));
            break;
        case 5:
            g.next().record(kSetRop2, {r.range(1, 16)});
            break;
        case 6:
            g.textAlign();
            break;
        case 7:
            g.saveRestore();
            break;
        case 8:
            g.selectLive(Attribute::Pen);
            break;
        default:
            g.next().record(kSetPolyFillMode, {r.range(1, 2)});
            break;
        }
    }
}

bool parseSize(const char *text, uint64_t &size)
{
    char *end;
    const unsigned long long value = strtoull(text, &end, 10);
    uint64_t scale = 1;
    if (*end == 'K' || *end == 'k')
        scale = uint64_t(1) << 10;
    else if (*end == 'M' || *end == 'm')
        scale = uint64_t(1) << 20;
    else if (*end == 'G' || *end == 'g')
        scale = uint64_t(1) << 30;
    if (end == text || (scale != 1 && end[1] != '\0') || (scale == 1 && *end != '\0'))
        return false;
    size = uint64_t(value) * scale;
    return true;
}

int usage()
{
    fprintf(stderr, "usage: wmfsrc-generate mix|vectors|text|bitmap|objtable|tiny SIZE SEED OUT\n"
                    "  SIZE in bytes, or with a K, M or G suffix\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return usage();
    const std::string variant = argv[1];
    void (*draw)(Generator &) = variant == "mix"        ? mix
                                : variant == "vectors"  ? vectors
                                : variant == "text"     ? text
                                : variant == "bitmap"   ? bitmaps
                                : variant == "objtable" ? objectTable
                                : variant == "tiny"     ? tiny
                                                        : nullptr;
    uint64_t size;
    char *seedEnd;
    const uint64_t seed = strtoull(argv[3], &seedEnd, 10);
    // Stream positions are signed 32-bit.
    if (!draw || !parseSize(argv[2], size) || *seedEnd != '\0' || size > uint64_t(INT32_MAX))
        return usage();

    // Written under a temporary name, so that a file of the final name is always complete.
    const std::string out = argv[4];
    const std::string partial = out + ".partial";
    FILE *file = fopen(partial.c_str(), "wb");
    if (!file) {
        perror(partial.c_str());
        return 1;
    }
    Generator g(file, size, seed);
    g.prologue();
    draw(g);
    const bool written = g.finish();
    if (fclose(file) != 0 || !written || rename(partial.c_str(), out.c_str()) != 0) {
        perror(out.c_str());
        remove(partial.c_str());
        return 1;
    }
    printf("%s: %s, %llu records\n", out.c_str(), variant.c_str(),
           static_cast<unsigned long long>(g.records()));
    return 0;
}
