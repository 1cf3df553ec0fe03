// Text runs drawn with Pango: which installed font stands for a metafile's face, and how a run
// is sized, styled, turned and aligned on its point.
#pragma once

#include <stdint.h>

#include <string>

#include <cairo.h>

#include "wmfsrc/host.h"

namespace wmfcli {

// What a GO_FONT says about the runs after it.
struct TextFont {
    FontDesc desc{};
    int32_t height = 0;       // character height, device units
    int32_t width = 0;        // average character width, device units; 0: the face's own
    uint32_t hAlign = WMF_HALIGN_LEFT;
    uint32_t vAlign = WMF_VALIGN_TOP;
    int32_t angle = 0;        // tenths of a degree, counter-clockwise
    ColorSlot color{};
};

// The families Pango is asked for, best first, separated by commas: the face itself where a
// font of that family is installed, then a font with the same metrics or the same look, then a
// generic family from the font's family and pitch codes.
std::string fontFamilies(const FontDesc &desc);

// Draws one run (UTF-8) at the device point (x, y). The context's user space must be device
// space with y up; the run stands upright in it. outputPixel, one output pixel in context units,
// is the thinnest underline.
void drawTextRun(cairo_t *cr, const TextFont &font, double x, double y, const std::string &utf8,
                 double outputPixel = 1);

} // namespace wmfcli
