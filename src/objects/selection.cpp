// Object selection. Selecting decodes the object's stored parameters into the current pen,
// brush or font and raises the dirty flags of the attribute objects that carry them.
//
// A stored block shorter than the fields selection reads is read as if the missing bytes were
// zero, as the table keeps them behind a short copy: nothing beyond the copy's room is ever
// read, and a pen, brush or font that lost its tail still takes what it holds. A face name
// without a NUL ends where the copy ends.
#include "objects/selection.h"

#include <string.h>

#include "base/changes.h"
#include "base/reader.h"
#include "common/arith.h"
#include "common/gdi_codes.h"
#include "objects/object_table.h"
#include "objects/pattern_table.h"
#include "state/mapping.h"

namespace wmfsrc {

namespace {

constexpr char kDefaultFace[] = "Times";
constexpr int32_t kFamilyRoman = 1;
constexpr int32_t kPitchVariable = 2;
constexpr int32_t kCharsetAnsi = 1;
constexpr int32_t kBoldAbove = 400;
constexpr uint32_t kFaceNameOffset = 18;

// The spans of the stored parameters that selection reads: a pen's style, width (x and y) and
// colour; a brush's style, colour and hatch; a font's fields and face name.
constexpr uint32_t kPenSpan = 10;
constexpr uint32_t kBrushSpan = 8;
constexpr uint32_t kFontSpan = kFaceNameOffset + 32;

static_assert(kFontSpan == kFaceNameOffset + sizeof(FontFields::faceName),
              "a font's face name is the last field read");
static_assert(kFontSpan <= kStoredInEntryBytes && kPenSpan <= kStoredInEntryBytes &&
                  kBrushSpan <= kStoredInEntryBytes,
              "a copy in its entry is followed by zeros over every span");

// The first Span bytes of an object's stored parameters, read as if zeros followed their end:
// a copy shorter than any span lies in its entry in front of zeros up to the entry's end, a
// longer one in a block longer than every span, so that no read needs a test of its own. The
// slot holds a copy: a pen, brush or font is always stored.
template <uint32_t Span> FixedFields<Span> storedFields(const ObjectSlot &slot)
{
    const uint32_t readable = slot.dataBytes > kStoredInEntryBytes ? slot.dataBytes
                                                                   : kStoredInEntryBytes;
    RecordCursor stored(storedData(slot), readable);
    FixedFields<Span> fields;
    stored.fixed(fields); // never short: readable is at least every span
    return fields;
}

int32_t familyCode(uint8_t pitchAndFamily)
{
    const int32_t family = pitchAndFamily & 0xF0;
    // FF_ROMAN 0x10 to FF_DECORATIVE 0x50 are the codes 1 to 5; FF_DONTCARE and the rest are 0.
    return family >= 0x10 && family <= 0x50 ? family >> 4 : 0;
}

int32_t pitchCode(uint8_t pitchAndFamily)
{
    const int32_t pitch = pitchAndFamily & 0x0F;
    return pitch == 1 || pitch == 2 ? pitch : 0;
}

// ANSI_CHARSET, DEFAULT_CHARSET, SYMBOL_CHARSET, then every other set.
int32_t fontCharsetCode(uint8_t lfCharSet)
{
    switch (lfCharSet) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    default:
        return 2;
    }
}

void selectPen(WMFsrc *src, const FixedFields<kPenSpan> &block)
{
    CurrentObjects &c = src->current;
    c.penStyle = block.shortAt<0>();
    c.penWidth = block.shortAt<2>();
    c.penColor = block.colorRefAt<6>();
    if (c.penStyle != kPenNull && c.penWidth == 0)
        c.penWidth = 1;
    // A GO_FILL carries the pen's line as well.
    markChanged(src, kPenChanged | kFillChanged);
    double rx, ry;
    if (sizeRatios(src, rx, ry))
        c.penWidth = roundHalfUp(c.penWidth * rx);
}

void selectBrush(WMFsrc *src, const FixedFields<kBrushSpan> &block)
{
    CurrentObjects &c = src->current;
    c.brushStyle = block.shortAt<0>();
    c.brushColor = block.colorRefAt<2>();
    c.brushHatch = block.shortAt<6>();
    markChanged(src, kFillChanged);
}

int32_t normalisedEscapement(int32_t e)
{
    e %= kFullCircle;
    return e < 0 ? e + kFullCircle : e;
}

void selectFont(WMFsrc *src, const FixedFields<kFontSpan> &block)
{
    CurrentObjects &c = src->current;
    const Mapping &m = src->mapping;
    LogFont &lf = c.logFont;
    FontFields &font = c.font;
    markChanged(src, kFontChanged);

    const int32_t height = block.shortAt<0>();
    const int32_t width = block.shortAt<2>();
    const int32_t escapement = block.shortAt<4>();
    lf.lfHeight = height;
    c.storedFontHeight = height;
    c.fontHeight = absValue(height);
    lf.lfWidth = width;
    c.fontWidth = absValue(width);
    // The record's own orientation is not used: the text runs along the escapement.
    lf.lfEscapement = lf.lfOrientation = escapement;
    c.escapement = normalisedEscapement(escapement);
    if (m.windowExtY < 0 || m.viewportExtY < 0)
        c.escapement = kFullCircle - c.escapement;
    if (c.fontWidth == 0)
        c.fontWidth = c.fontHeight * 6 / 10;
    if (c.fontHeight == 0)
        c.fontHeight = c.fontWidth * 10 / 6;

    lf.lfWeight = block.shortAt<8>();
    font.bold = lf.lfWeight > kBoldAbove ? 1 : 0;
    lf.lfItalic = block.byteAt<10>();
    lf.lfUnderline = block.byteAt<11>();
    lf.lfStrikeOut = block.byteAt<12>();
    font.italic = lf.lfItalic ? 1 : 0;
    font.underline = lf.lfUnderline ? 1 : 0;
    font.strikeOut = lf.lfStrikeOut ? 1 : 0;
    lf.lfCharSet = block.byteAt<13>();
    font.charset = fontCharsetCode(lf.lfCharSet);
    lf.lfOutPrecision = block.byteAt<14>();
    lf.lfClipPrecision = block.byteAt<15>();
    lf.lfQuality = block.byteAt<16>();
    lf.lfPitchAndFamily = block.byteAt<17>();
    font.pitch = pitchCode(lf.lfPitchAndFamily);
    font.family = familyCode(lf.lfPitchAndFamily);

    // NUL-terminated, at most 31 bytes; the zeros behind a short block end it where the block
    // ends.
    const uint8_t *face = block.bytesAt<kFaceNameOffset, sizeof font.faceName>();
    uint32_t faceLength = 0;
    while (faceLength < sizeof font.faceName - 1 && face[faceLength] != 0)
        ++faceLength;
    memset(font.faceName, 0, sizeof font.faceName);
    if (faceLength)
        memcpy(font.faceName, face, faceLength);
    memcpy(lf.lfFaceName, font.faceName, sizeof lf.lfFaceName);

    double rx, ry;
    if (sizeRatios(src, rx, ry)) {
        c.fontHeight = roundHalfUp(c.fontHeight * ry);
        c.fontWidth = roundHalfUp(c.fontWidth * rx);
    }
    lf.lfHeight = -c.fontHeight;
}

} // namespace

void selectStoredBrush(WMFsrc *src, const ObjectSlot &slot)
{
    selectBrush(src, storedFields<kBrushSpan>(slot));
}

void resetCurrentObjects(WMFsrc *src)
{
    CurrentObjects &c = src->current;
    c.penStyle = 0;
    c.penWidth = 1;
    c.penColor = ColorRef{0, 0, 0, 0};
    c.brushStyle = 0;
    c.brushColor = ColorRef{255, 255, 255, 0};
    c.palette = kNoObjectIndex;
    c.brushHatch = 0;
    c.fontHeight = 0;
    c.storedFontHeight = 0;
    c.fontWidth = 0;
    // The escapement and the LOGFONT copy keep the last font selected, across rewinds too.
    memset(&c.font, 0, sizeof c.font);
    memcpy(c.font.faceName, kDefaultFace, sizeof kDefaultFace);
    c.font.family = kFamilyRoman;
    c.font.pitch = kPitchVariable;
    c.font.charset = kCharsetAnsi;
}

Outcome selectObject(WMFsrc *src)
{
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    int32_t index;
    if (!cursor.readShort(index))
        return Outcome::Done;
    ObjectSlot *slot = findObjectSlot(src, index);
    if (!slot || !slot->inUse)
        return Outcome::Done;
    slot->selected = 1;
    switch (slot->recordFunction) {
    case kMetaCreatePenIndirect:
        selectPen(src, storedFields<kPenSpan>(*slot));
        return Outcome::Done;
    case kMetaCreateBrushIndirect:
        selectBrush(src, storedFields<kBrushSpan>(*slot));
        return Outcome::Done;
    case kMetaCreateFontIndirect:
        selectFont(src, storedFields<kFontSpan>(*slot));
        return Outcome::Done;
    case kMetaDibCreatePatternBrush: {
        src->current.brushStyle = kBrushDibPattern;
        // A pattern brush whose pattern was never recorded ends the picture.
        const int32_t position = findPattern(src, index);
        if (position < 0)
            return failed();
        src->current.brushHatch = position;
        markChanged(src, kFillChanged);
        return Outcome::Done;
    }
    default:
        // Palettes, regions and the other kinds are only marked as selected.
        return Outcome::Done;
    }
}

} // namespace wmfsrc
