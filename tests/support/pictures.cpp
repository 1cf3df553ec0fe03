// Small metafiles that the converter's tests draw: a canvas whose device units are output
// pixels, the fills they take, and the pictures that the PNG and the SVG are both held to.
#include "tests/support/pictures.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace wmftest {

Metafile canvas(int width, int height)
{
    Metafile m;
    m.setMapMode(8).setWindowExt(width, height).setViewportExt(width, height);
    return m;
}

Metafile &redFill(Metafile &m)
{
    return m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_SOLID, 255, 0, 0).select(1);
}

Metafile &halvesBrush(Metafile &m)
{
    Dib pattern;
    pattern.width = pattern.height = 8;
    pattern.palette = {{255, 0, 0}, {0, 0, 255}};
    std::vector<Bytes> rows; // bottom row first
    for (int y = 0; y < 8; ++y)
        rows.push_back({uint8_t(y < 4 ? 0x00 : 0xFF)});
    pattern.pixels = paddedRows(rows);
    m.pen(PS_NULL, 0, 0, 0, 0).select(0);
    return patternBrush(m, pattern).select(1);
}

Params twoBandRegion()
{
    return regionParams({{5, 25, 10, 90}, {25, 45, 40, 60}}, {10, 5, 90, 45});
}

Bytes smallPicture()
{
    Metafile m = canvas(160, 100);
    m.pen(0, 2, 0, 0, 128).select(0).brush(BS_SOLID, 255, 200, 0).select(1);
    m.rectangle(10, 10, 80, 60);
    m.brush(BS_HATCHED, 0, 128, 0, 4).select(2);
    m.record(fn::ELLIPSE, {90, 150, 20, 70});
    m.font(-18, 0, 0, 700, "Arial").select(3);
    m.record(fn::SETBKMODE, {1}).record(fn::TEXTOUT, textOutParams(12, 70, "wmfsrc"));
    m.eof();
    return m.bare();
}

Bytes patternPicture()
{
    Metafile m = canvas(64, 48);
    halvesBrush(m).rectangle(8, 8, 56, 40);
    m.eof();
    return m.bare();
}

Bytes imagePicture()
{
    Dib small, large;
    small.bitCount = large.bitCount = 24;
    small.width = small.height = 2;
    small.pixels = paddedRows({{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}});
    large.width = large.height = 40;
    std::vector<Bytes> rows;
    for (int y = 0; y < 40; ++y) {
        Bytes row;
        for (int x = 0; x < 40; ++x)
            row.insert(row.end(), {uint8_t(x * 6), uint8_t(y * 6), 128});
        rows.push_back(row);
    }
    large.pixels = paddedRows(rows);
    Metafile m = canvas(120, 60);
    m.stretchDib(dibBytes(small), {10, 10, 40, 40});
    m.stretchDib(dibBytes(large), {70, 20, 20, 20});
    m.eof();
    return m.bare();
}

Bytes clipPicture()
{
    Metafile m = canvas(100, 60);
    redFill(m).record(fn::INTERSECTCLIPRECT, {40, 70, 20, 30}).rectangle(10, 10, 90, 50);
    m.brush(BS_SOLID, 0, 0, 255).select(2).rectangle(75, 10, 95, 50);
    m.eof();
    return m.bare();
}

Bytes rasterOpPicture()
{
    Metafile m = canvas(100, 60);
    m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_SOLID, 0, 0, 0).select(1);
    m.rectangle(0, 0, 50, 60);
    m.record(fn::SETROP2, {7}).brush(BS_SOLID, 255, 0, 0).select(2).rectangle(20, 5, 80, 25);
    m.record(fn::SETROP2, {13}).record(fn::CREATEREGION, twoBandRegion());
    m.record(fn::INVERTREGION, {3});
    m.eof();
    return m.bare();
}

Bytes escapementPicture()
{
    Metafile m = canvas(200, 120);
    m.record(fn::SETBKMODE, {1});
    m.font(-24, 0, 300, 700, "Times New Roman").select(0);
    m.record(fn::TEXTOUT, textOutParams(20, 100, "Turned"));
    m.font(-20, 0, 0, 400, "Courier New", 0, 0, 1, 1, 1).select(1);
    m.record(fn::TEXTOUT, textOutParams(100, 20, "Lined"));
    m.font(-16, 16, 0, 400, "Arial").select(2);
    m.record(fn::TEXTOUT, textOutParams(110, 70, "Wide"));
    m.eof();
    return m.bare();
}

Bytes clippedTextPicture()
{
    Metafile m = canvas(200, 60);
    m.font(-24, 0, 0, 400, "Arial").select(0);
    m.record(fn::SETBKCOLOR, Params().color(0, 255, 255));
    Params ext;
    ext.s16(40).s16(10).s16(6).u16(0x0006).s16(10).s16(30).s16(50).s16(70); // clipped, opaque
    for (char c : std::string("HHHHHH"))
        ext.u8(uint8_t(c));
    m.record(fn::EXTTEXTOUT, ext);
    m.record(fn::SETBKMODE, {1}).record(fn::TEXTOUT, textOutParams(120, 10, "HH"));
    m.eof();
    return m.bare();
}

} // namespace wmftest
