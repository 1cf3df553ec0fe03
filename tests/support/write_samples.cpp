// Writes the bundled samples (samples/*.wmf) with the test builder: small pictures that use
// the common records, in each container.
#include <stdio.h>

#include <string>

#include "tests/support/metafile_builder.h"

using namespace wmftest;

namespace {

// Variable pitch, swiss family.
constexpr uint8_t kPitchAndFamily = 0x22;

Metafile shapes()
{
    // Created objects take slots in order of creation: the pen is 0, the solid brush 1, the
    // hatched brush 2, the font 3. The SELECTOBJECT records below use these numbers, so adding or
    // moving a create record shifts them.
    Metafile m;
    m.record(fn::SETMAPMODE, {8});
    m.setWindowOrg(0, 0).setWindowExt(400, 300);
    // A raw record takes its words in stored order, y before x, so {300, 400} matches the window
    // extent (400, 300) set above.
    m.record(fn::SETVIEWPORTEXT, {300, 400});
    m.record(fn::CREATEPENINDIRECT, Params().s16(0).s16(3).s16(0).color(0, 0, 128));
    m.record(fn::CREATEBRUSHINDIRECT, Params().s16(0).color(255, 200, 0).s16(0));
    m.record(fn::CREATEBRUSHINDIRECT, Params().s16(2).color(0, 128, 0).s16(4));
    m.font(-24, 0, 0, 700, "Arial", 0, kPitchAndFamily);
    m.record(fn::SELECTOBJECT, {0}).record(fn::SELECTOBJECT, {1});
    m.rectangle(20, 20, 180, 120);
    m.record(fn::SELECTOBJECT, {2});
    // Stored as bottom, right, top, left: the ellipse fills x 220..380 and y 40..280.
    m.record(fn::ELLIPSE, {280, 380, 40, 220});
    m.record(
        fn::POLYLINE,
        Params().s16(4).s16(20).s16(280).s16(100).s16(160).s16(180).s16(280).s16(260).s16(160));
    m.record(fn::SELECTOBJECT, {3});
    m.record(fn::SETTEXTCOLOR, Params().color(128, 0, 0));
    m.record(fn::SETBKMODE, {1});
    Params text;
    // The length 12 counts the 11 characters and the zero byte written after them. That byte also
    // keeps y (128) and x (20), which follow, on a word boundary.
    text.s16(12);
    for (char c : std::string("wmfsrc demo"))
        text.u8(static_cast<uint8_t>(c));
    text.u8(0).s16(128).s16(20);
    m.record(fn::TEXTOUT, text);
    m.eof();
    return m;
}

// Text in two character sets, aligned three ways, and a rotated line.
Metafile text()
{
    Metafile m;
    m.record(fn::SETMAPMODE, {8});
    m.setWindowExt(400, 200).record(fn::SETVIEWPORTEXT, {200, 400});
    m.record(fn::SETBKMODE, {1});
    m.font(-28, 0, 0, 400, "Times New Roman", 0, kPitchAndFamily);
    m.font(-28, 0, 0, 700, "Arial", 0xCC, kPitchAndFamily);
    m.font(-20, 0, 300, 400, "Courier New", 0, kPitchAndFamily);
    m.record(fn::SELECTOBJECT, {0});
    m.record(fn::SETTEXTALIGN, {0x0018});
    m.textOut(20, 50, "Caf\xe9 na\xefve");
    m.record(fn::SELECTOBJECT, {1}).record(fn::SETTEXTCOLOR, Params().color(160, 0, 0));
    // Centred on the baseline, so x = 200 is the middle of the 400-wide window.
    m.record(fn::SETTEXTALIGN, {0x0006 | 0x0018});
    // "Привет, мир" in code page 1251.
    m.textOut(200, 110, "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0");
    m.record(fn::SELECTOBJECT, {2}).record(fn::SETTEXTCOLOR, Params().color(0, 0, 160));
    m.record(fn::SETTEXTALIGN, {0x0018});
    m.textOut(250, 190, "rotated");
    m.eof();
    return m;
}

// A 24-bit gradient and an 8-bit palette image side by side.
Metafile bitmap()
{
    Metafile m;
    m.record(fn::SETMAPMODE, {8});
    m.setWindowExt(300, 150).record(fn::SETVIEWPORTEXT, {150, 300});
    Dib rgb;
    rgb.bitCount = 24;
    rgb.width = rgb.height = 32;
    std::vector<Bytes> rows;
    for (int y = 0; y < 32; ++y) {
        Bytes row;
        // A 24-bit pixel is stored blue, green, red: blue grows with the row and red with the
        // column, up to 31 * 8 = 248.
        for (int x = 0; x < 32; ++x)
            row.insert(row.end(), {uint8_t(y * 8), uint8_t(128), uint8_t(x * 8)});
        rows.push_back(row);
    }
    rgb.pixels = paddedRows(rows);
    Dib palette;
    palette.bitCount = 8;
    palette.width = palette.height = 16;
    palette.colorsUsed = 4;
    palette.palette = {{255, 255, 255}, {220, 30, 30}, {30, 160, 30}, {30, 30, 220}};
    // The vector is reused, so the 32 gradient rows must go before the palette image's 16 rows are
    // added.
    rows.clear();
    for (int y = 0; y < 16; ++y) {
        Bytes row;
        for (int x = 0; x < 16; ++x)
            row.push_back(uint8_t(((x / 4) + (y / 4)) % 4));
        rows.push_back(row);
    }
    palette.pixels = paddedRows(rows);
    // The braces fill Placement in field order and leave rasterOp at SRCCOPY. The images cover x
    // 10..140 and 160..290 of the 300-wide window.
    for (const auto &[dib, x] : {std::pair{rgb, 10}, std::pair{palette, 160}})
        m.stretchDib(dibBytes(dib), {x, 10, 130, 130, dib.width, dib.height});
    m.eof();
    return m;
}

// A pattern fill, a region painted and filled, and a clip that cuts an ellipse.
Metafile patternRegionClip()
{
    Metafile m;
    m.record(fn::SETMAPMODE, {8});
    m.setWindowExt(300, 200).record(fn::SETVIEWPORTEXT, {200, 300});
    Dib pattern;
    pattern.width = pattern.height = 8;
    pattern.palette = {{20, 60, 160}, {250, 250, 210}};
    std::vector<Bytes> rows;
    // One bit per pixel, the default bitCount: 0xF0 and 0x0F swap halves after four rows, which
    // gives a checker of 4 x 4 blocks.
    for (int y = 0; y < 8; ++y)
        rows.push_back({uint8_t(y < 4 ? 0xF0 : 0x0F)});
    pattern.pixels = paddedRows(rows);
    m.patternBrush(dibBytes(pattern));
    m.record(fn::SELECTOBJECT, {0});
    m.rectangle(10, 10, 140, 90);
    // A region of two bands: 160..290 by 10..50 and 200..250 by 50..90.
    m.record(fn::CREATEREGION,
             regionParams({{10, 50, 160, 290}, {50, 90, 200, 250}}, {160, 10, 290, 90}));
    m.brush(0, 200, 60, 0);
    // Region slot 1 filled with brush slot 2. The pattern brush holds slot 0, and the hatched
    // brush and the pen made later take 3 and 4.
    m.record(fn::FILLREGION, {1, 2});
    m.record(fn::SAVEDC, {});
    // Bottom, right, top, left: the clip is x 100..200, y 110..190. The ellipse below spans x
    // 60..240, so it loses both its sides.
    m.record(fn::INTERSECTCLIPRECT, {190, 200, 110, 100});
    m.brush(2, 0, 120, 0, 5).select(3);
    m.record(fn::ELLIPSE, {190, 240, 110, 60});
    // Returns to the state saved before the clip, which also drops the brush selected since. That
    // is why slot 3 is selected again for the last ellipse.
    m.record(fn::RESTOREDC, {-1});
    m.pen(1, 2, 0, 0, 0).select(4).record(fn::SELECTOBJECT, {3});
    m.record(fn::ELLIPSE, {190, 290, 110, 200});
    m.eof();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : "samples";
    const Metafile picture = shapes();
    // The && chain stops at the first file that fails, so the later ones are not written and errno
    // still belongs to that failure when perror runs.
    const bool ok = writeFile(dir + "/shapes.wmf", picture.bare()) &&
                    writeFile(dir + "/shapes-placeable.wmf",
                              picture.placeable(PlaceableBox{0, 0, 400, 300, 100})) &&
                    writeFile(dir + "/shapes.eps",
                              epsWrap(picture.placeable(PlaceableBox{0, 0, 400, 300, 100}))) &&
                    writeFile(dir + "/text.wmf", text().bare()) &&
                    writeFile(dir + "/bitmap.wmf", bitmap().bare()) &&
                    writeFile(dir + "/pattern-region-clip.wmf", patternRegionClip().bare());
    if (!ok) {
        perror(dir.c_str());
        return 1;
    }
    return 0;
}
