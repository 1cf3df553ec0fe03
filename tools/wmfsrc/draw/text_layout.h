// Text runs drawn with Pango: which installed font stands for a metafile's face, and how a run
// is sized, styled, turned and aligned on its point.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pango.h>

#include "wmfsrc/host.h"

namespace wmfcli {

// What a GO_FONT says about the runs after it.
struct TextFont {
    FontDesc desc{};
    int32_t height = 0; // character height, device units
    int32_t width = 0;  // average character width, device units; 0: the face's own
    uint32_t hAlign = WMF_HALIGN_LEFT;
    uint32_t vAlign = WMF_VALIGN_TOP;
    int32_t angle = 0; // tenths of a degree, counter-clockwise
    ColorSlot color{};
};

// The families a face is drawn with, best first: the face itself, then fonts with the same
// metrics or the same look, then a generic family from the font's family and pitch codes. With
// faceFirst the face always leads (for a viewer that may have it); without, it leads only where
// a font of that family is installed or it has no stand-ins.
std::vector<std::string> fontFamilyList(const FontDesc &desc, bool faceFirst);

// The families Pango is asked for, separated by commas: fontFamilyList without faceFirst.
std::string fontFamilies(const FontDesc &desc);

// The context a page's runs are laid out in, as every output lays them out: unhinted,
// unrounded, and in its own units whatever the output's transformation. It is made at the first
// run, since a font map starts fontconfig, which a page without text does not need.
class TextContext {
public:
    TextContext() = default;
    TextContext(const TextContext &) = delete;
    TextContext &operator=(const TextContext &) = delete;
    ~TextContext();

    PangoContext *get();

private:
    PangoContext *context_ = nullptr;
};

// A run laid out as every output draws it, in the run's own frame: x along the run, y down, the
// run's point at the origin, before the scale across.
struct RunLayout {
    double unit = 1;                // the run's units to one unit of the layout
    double across = 1;              // the scale across that the font's width asks for
    double left = 0, top = 0;       // the layout's top-left corner, placed by the alignment
    double baseline = 0;            // y of the baseline
    double width = 0;               // the run's advance
    int32_t height = 0;             // the character height laid out at
    std::string text;               // what was laid out: control characters became spaces
    std::vector<double> characterX; // where each character begins (when asked for and known)
};

// Lays the run (UTF-8) out in a new layout of a TextContext with the font, as drawTextRun
// does; the layout then holds it, ready to show at unit to its own units. characterPositions
// asks for characterX.
RunLayout layOutRun(PangoLayout *layout, const TextFont &font, const std::string &utf8,
                    bool characterPositions);

// Draws one run (UTF-8) at the device point (x, y), laid out in text (a TextContext's). The
// context's user space must be device space with y up; the run stands upright in it.
// outputPixel, one output pixel in context units, is the thinnest underline.
void drawTextRun(cairo_t *cr, PangoContext *text, const TextFont &font, double x, double y,
                 const std::string &utf8, double outputPixel = 1);

} // namespace wmfcli
