// Text output. Each run becomes a GO_TEXT with the run's bytes as stored, one position in device
// units and the host character set of the current font; the reader converts no character.
// Extended text is cut into runs wherever a character advance leaves a gap wider than twice the
// average character width, except in the double-byte character sets, whose strings are never
// cut (a cut could split a character).
//
// A record with one advance per character places each run where the advances of the runs
// before it lead, and moves the current position by the advances of every run; a record
// without them spaces its characters by the average width. The advances run along the text's
// angle, the one the GO_FONT hands the host: level text moves along logical x in integers, as
// the advances are given; turned text moves along the angle as the picture shows it, each
// position rounded once from the advance accumulated since the record's start.
//
// Malformed records read nothing beyond their end: META_TEXTOUT whose string leaves no room for
// its position, or a negative string length, yields nothing; META_EXTTEXTOUT whose string runs
// past the record keeps the characters the record holds.
#include "text/text_out.h"

#include <string.h>

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/reader.h"
#include "common/arith.h"
#include "common/gdi_codes.h"
#include "common/scope_guard.h"
#include "objects/attribute_objects.h"
#include "state/current_position.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

constexpr uint32_t kEtoOpaque = 0x0002;
constexpr uint32_t kEtoClipped = 0x0004;
constexpr uint32_t kTextClipKind = 5;

// SHIFTJIS_CHARSET, JOHAB_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET.
constexpr uint8_t kUncutCharsets[] = {0x80, 0x82, 0x86, 0x88};

constexpr std::array<bool, 256> uncutCharsets()
{
    std::array<bool, 256> uncut{};
    for (uint8_t charset : kUncutCharsets)
        uncut[charset] = true;
    return uncut;
}

// Every extended text record asks: one look-up, not a search.
constexpr std::array<bool, 256> kUncutCharsetOf = uncutCharsets();

bool mayCutRuns(const WMFsrc *src)
{
    return !kUncutCharsetOf[src->current.logFont.lfCharSet];
}

// memcpy for the few bytes of a typical run, without a call: two overlapping moves of one
// fixed size cover every length from that size to twice it.
[[gnu::always_inline]] inline void copyRunBytes(char *to, const uint8_t *from, uint32_t n)
{
    if (n >= 8 && n <= 16) {
        memcpy(to, from, 8);
        memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        memcpy(to, from, 4);
        memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 16) {
        memcpy(to, from, n);
    } else {
        for (uint32_t i = 0; i < n; ++i)
            to[i] = static_cast<char>(from[i]);
    }
}

// A GO_TEXT holding a copy of the bytes and a NUL. Made for every run, so it is built into
// its callers: a frame of its own would cost about as much as its body.
[[gnu::always_inline]] inline GoText *makeRun(WMFsrc *src, const uint8_t *bytes, uint32_t length)
{
    const Host host = src->host();
    GoText *text = host.newObject<GoText>();
    if (!text)
        return nullptr;
    char *buffer = static_cast<char *>(host.memAlloc(length + 1));
    if (!buffer) {
        host.freeObject(text);
        return nullptr;
    }
    copyRunBytes(buffer, bytes, length);
    buffer[length] = '\0';
    text->text = buffer;
    text->textKind = 1;
    return text;
}

void placeRun(GoText *text, int32_t x, int32_t y)
{
    text->x1 = text->x2 = x;
    text->y1 = text->y2 = y;
}

void advanceCurPos(WMFsrc *src, int64_t by)
{
    setCurrentPosition(src, saturate(int64_t{src->curPosX} + by), src->curPosY);
}

// Places a run at the current position, or at the logical point (x, y) mapped.
void placeAt(WMFsrc *src, GoText *text, bool atCurPos, int32_t x, int32_t y)
{
    if (atCurPos) {
        placeRun(text, src->curPosX, src->curPosY);
        return;
    }
    int32_t point[2] = {x, y};
    mapPoint(src, point);
    placeRun(text, point[0], point[1]);
}

// The extended text record's fields.
struct ExtText {
    int32_t start[2]; // logical x, y
    uint32_t options;
    int32_t rect[4] = {}; // left, top, right, bottom; only with the options that need it
    const uint8_t *string;
    uint32_t length;
    // Exactly one advance per character, or empty: the span inside which the advance loops
    // run, length values of 16 bits.
    RecordCursor dx;
};

// False when the record is too short for its fixed fields or its length is negative.
bool readExtText(RecordCursor &cursor, ExtText &t)
{
    // The fixed fields are taken whole, so that one test covers each group: y, x, the string's
    // length and the options, then the rectangle's left, top, right and bottom.
    FixedFields<8> fixed;
    if (!cursor.fixed(fixed))
        return false;
    t.start[1] = fixed.shortAt<0>();
    t.start[0] = fixed.shortAt<2>();
    const int32_t n = fixed.shortAt<4>();
    t.options = fixed.ushortAt<6>();
    if (n < 0)
        return false;
    uint32_t header = 8;
    if (t.options & (kEtoOpaque | kEtoClipped)) {
        FixedFields<8> rect;
        if (!cursor.fixed(rect))
            return false;
        t.rect[0] = rect.shortAt<0>();
        t.rect[1] = rect.shortAt<2>();
        t.rect[2] = rect.shortAt<4>();
        t.rect[3] = rect.shortAt<6>();
        header = 16;
    }
    t.length = static_cast<uint32_t>(n) < cursor.left() ? static_cast<uint32_t>(n) : cursor.left();
    t.string = cursor.take(t.length);
    if ((header + t.length) % 2)
        cursor.skip(1);
    t.dx = RecordCursor();
    if (t.length > 0 && cursor.left() == 2 * t.length)
        cursor.sub(cursor.left(), t.dx);
    return true;
}

GoRect *makeOpaqueRect(WMFsrc *src, const ExtText &t)
{
    GoRect *rect = src->host().newObject<GoRect>();
    if (!rect)
        return nullptr;
    int32_t leftTop[2] = {t.rect[0], t.rect[1]};
    int32_t rightBottom[2] = {t.rect[2], t.rect[3]};
    mapPoint(src, leftTop);
    mapPoint(src, rightBottom);
    rect->x1 = leftTop[0];
    rect->y1 = leftTop[1];
    rect->x2 = rightBottom[0];
    rect->y2 = rightBottom[1];
    return rect;
}

GoTextClip *makeTextClip(WMFsrc *src, const ExtText &t)
{
    const Host host = src->host();
    GoTextClip *clip = host.newObject<GoTextClip>();
    if (!clip)
        return nullptr;
    DevicePoint *points = static_cast<DevicePoint *>(host.memAlloc(2 * sizeof(DevicePoint)));
    if (!points) {
        host.freeObject(clip);
        return nullptr;
    }
    int32_t rightTop[2] = {t.rect[2], t.rect[1]};
    int32_t leftBottom[2] = {t.rect[0], t.rect[3]};
    mapPoint(src, rightTop);
    mapPoint(src, leftBottom);
    points[0] = DevicePoint{rightTop[0], rightTop[1]};
    points[1] = DevicePoint{leftBottom[0], leftBottom[1]};
    clip->clipKind = kTextClipKind;
    clip->clipBytes = 2 * sizeof(DevicePoint);
    clip->clipPoints = points;
    return clip;
}

bool appendPending(WMFsrc *src, GraphicObject *object)
{
    if (src->pending.insertLast(src->host(), object))
        return true;
    src->host().freeObject(object);
    return false;
}

// The one GO_FILL ahead of the opaque rectangle paints with the background colour and draws
// no outline; the next GO_FILL puts the real pen and brush back.
void overrideForBackground(WMFsrc *src)
{
    const CurrentObjects &c = src->current;
    overrideBrush(src, kBrushSolid, src->attributes.bkColor, c.brushHatch);
    overridePen(src, kPenNull, c.penWidth, c.penColor);
}

// The index of the first of the advances [from, n) above limit, or n, with the sum of the
// advances up to and including it (or up to n), in one pass: eight are compared and summed at
// a time where the machine can. A string holds at most 32767 advances of at most 32768 each,
// so no 32-bit lane of pair sums can overflow.
[[gnu::always_inline]] inline uint32_t scanAdvances(const uint8_t *dx, uint32_t from, uint32_t n,
                                                    int32_t limit, int64_t &sum)
{
    uint32_t i = from;
    int64_t total = 0;
#if defined(__SSE2__)
    if (n - i >= 8) {
        const __m128i limits = _mm_set1_epi16(static_cast<int16_t>(limit));
        const __m128i ones = _mm_set1_epi16(1);
        __m128i sums = _mm_setzero_si128();
        auto addUp = [&sums] {
            sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
            sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
            return int64_t{_mm_cvtsi128_si32(sums)};
        };
        for (; n - i >= 8; i += 8) {
            __m128i advances = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dx + 2 * i));
            const int above = _mm_movemask_epi8(_mm_cmpgt_epi16(advances, limits));
            if (above) {
                const int lane = __builtin_ctz(static_cast<unsigned>(above)) / 2;
                // Only the advances up to the gap's count.
                const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
                const __m128i upToGap = _mm_cmpgt_epi16(
                    _mm_set1_epi16(static_cast<int16_t>(lane + 1)), lanes);
                advances = _mm_and_si128(advances, upToGap);
                sums = _mm_add_epi32(sums, _mm_madd_epi16(advances, ones));
                sum = addUp();
                return i + static_cast<uint32_t>(lane);
            }
            sums = _mm_add_epi32(sums, _mm_madd_epi16(advances, ones));
        }
        total = addUp();
    }
#endif
    for (; i < n; ++i) {
        const int32_t advance = readShort(dx + 2 * i);
        total += advance;
        if (advance > limit) {
            sum = total;
            return i;
        }
    }
    sum = total;
    return n;
}

// The sine of every tenth of a degree in a quarter turn, 0 to 900, worked out by the compiler
// from the Taylor series rather than by the maths library, so that every build gives the same
// bits: up to an eighth of a turn from the sine's series, beyond it from the cosine's of the
// rest, each to the 16th power and within a unit in the last place there.
constexpr uint32_t kQuarterTurn = kFullCircle / 4;

constexpr double taylorSine(double a)
{
    // 1 / (2k)(2k + 1), the steps of the series from its last term down, as factors.
    constexpr double kSteps[] = {1.0 / 210, 1.0 / 156, 1.0 / 110, 1.0 / 72,
                                 1.0 / 42,  1.0 / 20,  1.0 / 6};
    double s = 1;
    for (const double step : kSteps)
        s = 1 - a * a * step * s;
    return s * a;
}

constexpr double taylorCosine(double a)
{
    // 1 / (2k - 1)(2k).
    constexpr double kSteps[] = {1.0 / 240, 1.0 / 182, 1.0 / 132, 1.0 / 90,
                                 1.0 / 56,  1.0 / 30,  1.0 / 12,  1.0 / 2};
    double c = 1;
    for (const double step : kSteps)
        c = 1 - a * a * step * c;
    return c;
}

constexpr std::array<double, kQuarterTurn + 1> kQuarterSines = [] {
    constexpr double kRadiansPerTenth = 3.14159265358979323846 / 1800;
    std::array<double, kQuarterTurn + 1> sines{};
    for (uint32_t tenths = 0; tenths <= kQuarterTurn; ++tenths)
        sines[tenths] = 2 * tenths <= kQuarterTurn
                            ? taylorSine(tenths * kRadiansPerTenth)
                            : taylorCosine((kQuarterTurn - tenths) * kRadiansPerTenth);
    return sines;
}();

// Cosine and sine of an angle in tenths of a degree, 0 to 3599, exact at the right angles.
void turnOf(uint32_t angle, double &cosine, double &sine)
{
    const uint32_t rest = angle % kQuarterTurn;
    const double s = kQuarterSines[rest], c = kQuarterSines[kQuarterTurn - rest];
    switch (angle / kQuarterTurn) {
    case 0:
        cosine = c;
        sine = s;
        break;
    case 1:
        cosine = -s;
        sine = c;
        break;
    case 2:
        cosine = -c;
        sine = -s;
        break;
    default:
        cosine = s;
        sine = -c;
        break;
    }
}

// Where the runs of a record with turned text start: the record's start moved along the angle
// by the advance travelled so far, in logical units for the start and in the same figures on
// the picture for the current position.
struct TurnedStart {
    double cosine = 1, sine = 0, logicalSine = 0;
    int32_t startX = 0, startY = 0, curPosX = 0, curPosY = 0;

    TurnedStart() = default;
    TurnedStart(const WMFsrc *src, const ExtText &t)
        : startX(t.start[0]), startY(t.start[1]), curPosX(src->curPosX), curPosY(src->curPosY)
    {
        turnOf(static_cast<uint32_t>(src->current.escapement % kFullCircle), cosine, sine);
        logicalSine = sine * yUnitsPerXUnit(src);
    }

    static int32_t moved(int32_t from, int64_t travelled, double along)
    {
        return addRounded(from, static_cast<double>(travelled) * along);
    }
};

// What an observer is told of a run: its advances, and the device step of one logical unit of
// advance along it (level text runs along logical x, turned text along its angle).
struct AdvanceStep {
    double x = 0, y = 0;

    AdvanceStep() = default;
    AdvanceStep(WMFsrc *src, const ExtText &t, const TurnedStart &turn)
    {
        // Mapped as points are, over a reach long enough that rounding to device units stays
        // well below a part in a thousand.
        constexpr double kReach = 65536;
        int32_t from[2] = {t.start[0], t.start[1]};
        int32_t to[2] = {addRounded(from[0], kReach * turn.cosine),
                         addRounded(from[1], kReach * turn.logicalSine)};
        mapPoint(src, from);
        mapPoint(src, to);
        x = (double(to[0]) - from[0]) / kReach;
        y = (double(to[1]) - from[1]) / kReach;
    }
};

// Out of the run loop's way: only a program that observes the records pays for it.
[[gnu::noinline, gnu::cold]] void tellAdvances(WMFsrc *src, const GoText *run,
                                               const uint8_t *advances, uint32_t count,
                                               const AdvanceStep &step)
{
    const RecordObserver &observer = *src->observer;
    observer.advances(observer.context, &run->object, advances, advances ? count : 0, step.x,
                      step.y);
}

[[gnu::noinline, gnu::cold]] void tellRunAdvances(WMFsrc *src, const ExtText &t,
                                                  const TurnedStart &turn, const GoText *run,
                                                  const uint8_t *advances, uint32_t count)
{
    tellAdvances(src, run, advances, count, AdvanceStep(src, t, turn));
}

// The sum of the advances [from, n), for the last run, which the scan for gaps may not reach.
int64_t sumAdvances(const uint8_t *dx, uint32_t from, uint32_t n)
{
    int64_t sum = 0;
    scanAdvances(dx, from, n, INT16_MAX, sum);
    return sum;
}

// Makes the runs of the string, placed one after another, Turned when the text has advances and
// an angle. Every run is appended to the pending queue except, when keepLast, the last, which
// is returned. Null on failure.
template <bool Turned, bool Observed>
bool makeRuns(WMFsrc *src, ExtText &t, bool keepLast, GoText **last)
{
    const int32_t fontWidth = src->current.fontWidth;
    // Twice the average width, never negative: beyond the advances' range nothing is a gap.
    const int32_t threshold = 2 * int64_t{fontWidth} < INT16_MAX ? 2 * fontWidth : INT16_MAX;
    const uint8_t *advances = t.dx.left() > 0 ? t.dx.position() : nullptr;
    const uint8_t *dx = advances && mayCutRuns(src) ? advances : nullptr;
    const uint32_t charset = static_cast<uint32_t>(charsetCode(src));
    const bool updateCurPos = src->attributes.updateCurPos != 0;
    const TurnedStart turn = Turned ? TurnedStart(src, t) : TurnedStart();
    int64_t travelled = 0;
    int32_t x = t.start[0], y = t.start[1];
    uint32_t runStart = 0, cuts = 0;
    for (;;) {
        // This run ends after the first character whose advance is a gap, while cuts remain
        // (at most n - 1); the last run takes the rest, and is empty after a final cut. Its
        // advance, the sum of its advances, comes from the same scan.
        uint32_t runEnd = t.length;
        int32_t gap = 0;
        int64_t advance = 0;
        const bool scanned = dx && cuts + 1 < t.length;
        if (scanned) {
            const uint32_t i = scanAdvances(dx, runStart, t.length, threshold, advance);
            if (i < t.length) {
                runEnd = i + 1;
                gap = readShort(dx + 2 * i);
            }
        }
        const bool lastRun = gap == 0 && runEnd == t.length;
        const uint32_t m = runEnd - runStart;
        GoText *run = makeRun(src, t.string + runStart, m);
        if (!run)
            return false;
        run->textCharset = charset;
        placeAt(src, run, updateCurPos, x, y);
        if constexpr (Observed)
            tellRunAdvances(src, t, turn, run, advances ? advances + 2 * runStart : nullptr, m);
        // After the last run only the current position moves on: by the run's advances, or
        // without them by the average width of each character.
        if (lastRun && updateCurPos && !scanned)
            advance = advances ? sumAdvances(advances, runStart, t.length) : int64_t{fontWidth} * m;
        if (!lastRun || updateCurPos) {
            if constexpr (!Turned) {
                if (updateCurPos)
                    advanceCurPos(src, advance);
                else
                    x = saturate(x + advance);
            } else {
                travelled += advance;
                if (updateCurPos) {
                    setCurrentPosition(src,
                                       TurnedStart::moved(turn.curPosX, travelled, turn.cosine),
                                       TurnedStart::moved(turn.curPosY, travelled, turn.sine));
                } else {
                    x = TurnedStart::moved(turn.startX, travelled, turn.cosine);
                    y = TurnedStart::moved(turn.startY, travelled, turn.logicalSine);
                }
            }
        }
        if (lastRun) {
            if (keepLast) {
                *last = run;
                return true;
            }
            return appendPending(src, &run->object);
        }
        if (!appendPending(src, &run->object))
            return false;
        ++cuts;
        runStart = runEnd;
    }
}

} // namespace

Outcome textOut(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t n;
    if (!cursor.readShort(n) || n < 0)
        return Outcome::Done;
    const uint32_t length = static_cast<uint32_t>(n);
    const uint8_t *string = cursor.take(length);
    int32_t y, x;
    if (!string || !cursor.skip(length % 2) || !cursor.readShort(y) || !cursor.readShort(x))
        return Outcome::Done;
    int32_t point[2] = {x, y};
    GoText *text = makeRun(src, string, length);
    if (!text)
        return failed();
    text->textCharset = static_cast<uint32_t>(charsetCode(src));
    if (src->observer) [[unlikely]]
        tellAdvances(src, text, nullptr, 0, AdvanceStep());
    if (src->attributes.updateCurPos) {
        placeRun(text, src->curPosX, src->curPosY);
        advanceCurPos(src, int64_t{src->current.fontWidth} * length);
    } else {
        mapPoint(src, point);
        placeRun(text, point[0], point[1]);
    }
    *object = &text->object;
    return Outcome::Done;
}

Outcome extTextOut(WMFsrc *src, GraphicObject **object)
{
    *object = nullptr;
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    ExtText t;
    if (!readExtText(cursor, t))
        return Outcome::Done;
    const bool opaque = t.options & kEtoOpaque;
    const bool clipped = t.options & kEtoClipped;
    const Host host = src->host();
    if (t.length == 0 && !opaque && !clipped) {
        GoText *empty = makeRun(src, nullptr, 0);
        *object = empty ? &empty->object : nullptr;
        return empty ? Outcome::Done : failed();
    }

    GoRect *rect = nullptr;
    GoTextClip *textClip = nullptr;
    ScopeGuard release([&] {
        if (rect)
            host.freeObject(rect);
        if (textClip)
            host.freeObject(textClip);
    });
    if (opaque && !(rect = makeOpaqueRect(src, t)))
        return failed();
    if (clipped && !(textClip = makeTextClip(src, t)))
        return failed();
    if (opaque && textClip) {
        GoTextClip *queued = textClip;
        textClip = nullptr;
        if (!appendPending(src, &queued->object))
            return failed();
    }
    GoText *last = nullptr;
    // Only advances turn: without them the text moves along x by the average width. The
    // escapement runs from 0 to 3600, both level.
    const int32_t escapement = src->current.escapement;
    const bool turned = t.dx.left() > 0 && escapement != 0 && escapement != kFullCircle;
    const bool keepLast = !opaque && !clipped;
    // The observed loops are apart, so that the others test for an observer once a record.
    const bool observed = src->observer != nullptr;
    const bool made = observed ? (turned ? makeRuns<true, true>(src, t, keepLast, &last)
                                         : makeRuns<false, true>(src, t, keepLast, &last))
                               : (turned ? makeRuns<true, false>(src, t, keepLast, &last)
                                         : makeRuns<false, false>(src, t, keepLast, &last));
    if (!made)
        return failed();
    if (opaque)
        overrideForBackground(src);
    release.release();
    *object = rect ? &rect->object : textClip ? &textClip->object : &last->object;
    return Outcome::Done;
}

} // namespace wmfsrc
