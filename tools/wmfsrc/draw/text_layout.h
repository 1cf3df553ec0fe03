// Text runs laid out with Pango, as every output places them: which installed font stands for a
// metafile's face, and how a run is sized, styled and aligned on its point.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include <pango/pango.h>

#include "draw/draw_state.h"

namespace wmfcli {

// The families a face is drawn with, best first: the face itself, then fonts with the same
// metrics or the same look, then a generic family from the font's family and pitch codes. With
// faceFirst the face always leads (for a viewer that may have it), and a face that is neither
// installed nor has stand-ins is followed by the family fontconfig draws it with; without, the
// face leads only where a font of that family is installed or it has no stand-ins.
std::vector<std::string> fontFamilyList(const FontDesc &desc, bool faceFirst);

// The families Pango is asked for, separated by commas: fontFamilyList without faceFirst.
std::string fontFamilies(const FontDesc &desc);

// The context a page's runs are laid out in, as every output lays them out: unhinted,
// unrounded, and in its own units whatever the output's transformation. It is made at the first
// run, since a font map starts fontconfig, which a page without text does not need. The font
// map is the process's, and keeps what it found for every face it was asked for as long as the
// process lives: after kMostFaces faces new to it, on any page, it is cleared, so that a picture
// of thousands of faces (a font of its own for every run), or a worker's thousands of pictures,
// hold the fonts of a few at a time.
class TextContext {
public:
    static constexpr size_t kMostFaces = 64;

    TextContext() = default;
    TextContext(const TextContext &) = delete;
    TextContext &operator=(const TextContext &) = delete;
    ~TextContext();

    // The context for a run of the families (fontFamilies of its font).
    PangoContext *get(const std::string &families);

private:
    PangoContext *context_ = nullptr;
};

// A run laid out as every output draws it, in the run's own frame: x along the run, y down, the
// run's point at the origin, before the scale across.
struct RunLayout {
    double unit = 1;          // the run's units to one unit of the layout
    double across = 1;        // the scale across that the font's width asks for
    double left = 0, top = 0; // the layout's top-left corner, placed by the alignment
    double baseline = 0;      // y of the baseline
    double width = 0;         // the run's advance
    double height = 0;        // the character (em) height laid out at
    std::string text;         // what was laid out: control characters became spaces
    // Where each character of text begins by the record's advances, from the run's point before
    // the scale across; empty when the font's own advances place them.
    std::vector<double> advanceX;
};

// Lays the run (UTF-8) out in a new layout of a TextContext with the font; the layout then holds
// it, ready to show at unit to its own units. advances, when given, are the device distance along
// the run from each character to the next; they place the characters (and make the run's width)
// when there is one for each character of a run that reads left to right, and are ignored
// otherwise.
RunLayout layOutRun(PangoLayout *layout, const TextFont &font, const std::string &utf8,
                    const std::vector<double> &advances = {});

// Glyphs of one font as a backend shows them at the advances: at (x, y) of the layout's own
// units, the baseline's start, each glyph string spaced so that every cluster begins where its
// first character's advances put it.
struct PlacedGlyphs {
    PangoFont *font;          // held by the layout
    PangoGlyphString *glyphs; // the run's own copy
    double x, y;
};

// A run as the page hands it to a backend: its font, its point in device units and its
// characters, laid out on first use in the page's text context (a backend that only measures
// never lays it out).
class TextRun {
public:
    // advances: the device distance along the run from each character to the next, or empty.
    TextRun(TextContext &context, const TextFont &font, double x, double y, std::string utf8,
            size_t storedBytes, std::vector<double> advances = {});
    ~TextRun();
    TextRun(const TextRun &) = delete;
    TextRun &operator=(const TextRun &) = delete;

    const TextFont &font() const { return font_; }
    double x() const { return x_; }
    double y() const { return y_; }
    const std::string &utf8() const { return utf8_; }
    // The bytes the run stored, before they became characters.
    size_t storedBytes() const { return storedBytes_; }

    const RunLayout &layout() const;
    // The Pango layout that holds it, ready to show at layout().unit to its own units.
    PangoLayout *pangoLayout() const;
    // Where each character of layout().text begins along the run, in the run's units from its
    // point: by the record's advances where they place the run, otherwise by the layout; empty
    // when they do not stand left to right in the order of the text (right-to-left text), since
    // a position per character then says nothing a viewer's own layout would not.
    const std::vector<double> &characterX() const;
    // The glyphs placed at the record's advances, or empty when the layout is shown as it is.
    const std::vector<PlacedGlyphs> &placedGlyphs() const;

private:
    TextContext &context_;
    const TextFont &font_;
    double x_, y_;
    std::string utf8_;
    size_t storedBytes_;
    std::vector<double> advances_;
    mutable PangoLayout *pango_ = nullptr;
    mutable std::optional<RunLayout> layout_;
    mutable std::optional<std::vector<double>> characterX_;
    mutable std::optional<std::vector<PlacedGlyphs>> placed_;
};

} // namespace wmfcli
