// Object selection.
#include "objects/selection.h"

#include <string.h>

namespace wmfsrc {

namespace {
constexpr char kDefaultFace[] = "Times";
constexpr int32_t kFamilyRoman = 1;
constexpr int32_t kPitchVariable = 2;
constexpr int32_t kCharsetAnsi = 1;
} // namespace

void resetCurrentObjects(WMFsrc *src)
{
    CurrentObjects &c = src->current;
    c.penStyle = 0;
    c.penWidth = 1;
    c.penColor = Color{0, 0, 0};
    c.brushStyle = 0;
    c.brushColor = Color{255, 255, 255};
    c.brushHatch = 0;
    c.fontHeight = 0;
    c.fontWidth = 0;
    // The escapement and the LOGFONT copy keep the last font selected, across rewinds too.
    memset(&c.font, 0, sizeof c.font);
    memcpy(c.font.faceName, kDefaultFace, sizeof kDefaultFace);
    c.font.family = kFamilyRoman;
    c.font.pitch = kPitchVariable;
    c.font.charset = kCharsetAnsi;
}

} // namespace wmfsrc
