// Drawing attributes: background, raster operation, text colour and alignment.
#include "state/attributes.h"

#include "base/changes.h"
#include "base/reader.h"
#include "common/gdi_codes.h"

namespace wmfsrc {

namespace {

constexpr int32_t kKeepRasterOp = -1;

// The host's raster operation for each R2_ mode, R2_BLACK (1) to R2_WHITE (16).
constexpr int32_t kRasterOps[] = {
    0,                // R2_BLACK
    3,                // R2_NOTMERGEPEN
    5,                // R2_MASKNOTPEN
    1,                // R2_NOTCOPYPEN
    5,                // R2_MASKPENNOT
    6,                // R2_NOT
    6,                // R2_XORPEN
    5,                // R2_NOTMASKPEN
    4,                // R2_MASKPEN
    7,                // R2_NOTXORPEN
    kRasterOpNothing, // R2_NOP
    3,                // R2_MERGENOTPEN
    0,                // R2_COPYPEN
    3,                // R2_MERGEPENNOT
    2,                // R2_MERGEPEN
    0,                // R2_WHITE
};

// The colour reference of a colour record: its first three bytes and, when the record holds
// it, the fourth that says what they mean.
template <class Apply> Outcome applyColor(WMFsrc *src, Apply apply)
{
    RecordCursor cursor;
    if (!takeRecord(src, cursor))
        return failed();
    Color color;
    if (cursor.readColor(color)) {
        ColorRef ref = colorRefOf(color);
        cursor.readByte(ref.kind);
        apply(ref);
    }
    return Outcome::Done;
}

} // namespace

int32_t hostRasterOp(int32_t mode)
{
    if (mode < 1 || mode > 16)
        return kKeepRasterOp;
    return kRasterOps[mode - 1];
}

void resetAttributes(WMFsrc *src)
{
    Attributes &a = src->attributes;
    a.textColor = ColorRef{0, 0, 0, 0};
    a.textAlign = 0;
    a.updateCurPos = 0;
    a.bkColor = ColorRef{255, 255, 255, 0};
    a.bkMode = kBkModeOpaque;
    a.rasterOp = 0;
}

Outcome setBkColor(WMFsrc *src)
{
    return applyColor(src, [src](ColorRef color) {
        src->attributes.bkColor = color;
        markChanged(src, kFillChanged);
    });
}

Outcome setTextColor(WMFsrc *src)
{
    return applyColor(src, [src](ColorRef color) {
        markChanged(src, kFontChanged);
        src->attributes.textColor = color;
    });
}

Outcome setBkMode(WMFsrc *src)
{
    return applyShortParams<1>(src, [src](const int32_t *params) {
        src->attributes.bkMode = params[0];
        markChanged(src, kFillChanged);
    });
}

Outcome setROP2(WMFsrc *src)
{
    return applyShortParams<1>(src, [src](const int32_t *params) {
        const int32_t rasterOp = hostRasterOp(params[0]);
        if (rasterOp != kKeepRasterOp)
            src->attributes.rasterOp = rasterOp;
        // An unknown mode still marks pen and fill as changed.
        markChanged(src, kPenChanged | kFillChanged);
    });
}

Outcome setTextAlign(WMFsrc *src)
{
    return applyShortParams<1>(src, [src](const int32_t *params) {
        markChanged(src, kFontChanged);
        src->attributes.textAlign = params[0];
        src->attributes.updateCurPos = (params[0] & kTextAlignUpdateCP) ? 1 : 0;
    });
}

} // namespace wmfsrc
