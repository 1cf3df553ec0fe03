// Small metafiles that the converter's tests draw: a canvas whose device units are output
// pixels, the fills they take, and the pictures that the PNG and the SVG are both held to.
#pragma once

#include "tests/support/metafile_builder.h"

namespace wmftest {

constexpr int PS_NULL = 5;
constexpr int BS_SOLID = 0, BS_HATCHED = 2;

// A picture width x height device units where logical (x, y) is pixel (x, y) of the output, y
// growing downwards as in the metafile.
Metafile canvas(int width, int height);

// A red solid brush with no outline, selected (objects 0 and 1).
Metafile &redFill(Metafile &m);

// An 8 x 8 one-bit pattern brush, top half set bits (blue), the rest red, selected with a null
// pen (objects 0 and 1).
Metafile &halvesBrush(Metafile &m);

// Two bands: 10..90 by 5..25, and 40..60 by 25..45.
Params twoBandRegion();

// Whole metafiles, ended: shapes (a rectangle from 10,10 to 80,60), a hatched ellipse and the
// bold text "wmfsrc".
Bytes smallPicture();
// The pattern brush over 8,8 - 56,40.
Bytes patternPicture();
// A 2 x 2 bitmap enlarged to 40 x 40 at 10,10, and a 40 x 40 one reduced to 20 x 20 at 70,20.
Bytes imagePicture();
// A red box clipped to its middle, and a blue one clipped away.
Bytes clipPicture();
// Black and white halves under red in exclusive or, and a region inverted across both.
Bytes rasterOpPicture();
// "Turned" at 30 degrees, "Lined" underlined and struck out in italics, "Wide" widened by its
// font.
Bytes escapementPicture();
// "HHHHHH", a record clipped to the left of its run on an opaque background, then "HH" of
// another record beside it, unclipped.
Bytes clippedTextPicture();

} // namespace wmftest
