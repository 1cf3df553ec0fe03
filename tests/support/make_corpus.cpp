// Writes the seed corpus with the test builder: small metafiles that together use every
// record the reader handles, in every container, plus the bitmaps and regions the DIB and
// region fuzz targets start from. Usage: make_corpus DIR (DIR/metafile, DIR/dib, DIR/region).
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/metafile_builder.h"

using namespace wmftest;

namespace {

// The pixels must already be padded to the stride the other arguments imply. Depths up to 8 bits
// get a full palette of 1 << bitCount entries whose values wrap at 256: entry 100 has blue 700,
// stored as 188. Compression 3 adds three masks, of which only the red one depends on the depth.
Dib dibOf(int bitCount, uint32_t compression, int width, int height, Bytes pixels)
{
    Dib dib;
    dib.bitCount = bitCount;
    dib.compression = compression;
    dib.width = width;
    dib.height = height;
    dib.pixels = std::move(pixels);
    for (int i = 0; bitCount <= 8 && i < (1 << bitCount); ++i)
        dib.palette.push_back({uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7)});
    if (compression == 3)
        dib.masks = {bitCount == 16 ? 0xF800u : 0xFF0000u, 0x07E0, 0x001F};
    return dib;
}

std::vector<std::pair<std::string, Bytes>> dibs()
{
    // Rows fill whole groups of four bytes: two 8-bit pixels take 4 bytes, so two rows need 8.
    // Three 24-bit pixels are 9 bytes padded to 12, so the top-down bitmap, marked by its negative
    // height, needs 24.
    Dib core = dibOf(8, 0, 2, 2, Bytes(8, 7));
    core.core = true;
    Dib topDown = dibOf(24, 0, 3, -2, Bytes(24, 9));
    // The order matters, because metafiles() picks entries 0, 3 and 6 by index. In both run-length
    // bitmaps the first row encodes more pixels than its width: 3 + 4 = 7 for a width of 6, and 2
    // + 3 = 5 for a width of 4.
    return {
        {"1bit", dibBytes(dibOf(1, 0, 9, 3, Bytes(12, 0x5A)))},
        {"4bit", dibBytes(dibOf(4, 0, 5, 2, Bytes(8, 0x12)))},
        {"4bit_rle", dibBytes(dibOf(4, 2, 6, 3, {3, 0x12, 0, 4, 0xAB, 0xCD, 0, 0, 2, 0x34, 0, 1}))},
        {"8bit", dibBytes(dibOf(8, 0, 3, 2, Bytes(8, 3)))},
        {"8bit_rle", dibBytes(dibOf(8, 1, 4, 3, {2, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 0, 1}))},
        {"16bit_fields", dibBytes(dibOf(16, 3, 2, 2, Bytes(8, 0x7F)))},
        {"24bit", dibBytes(dibOf(24, 0, 2, 2, Bytes(16, 0x40)))},
        {"32bit_fields", dibBytes(dibOf(32, 3, 2, 2, Bytes(16, 0x80)))},
        {"core", dibBytes(core)},
        {"top_down", dibBytes(topDown)},
    };
}

Params region(const std::vector<std::vector<int>> &scans)
{
    // A scan is its top and bottom followed by left and right pairs: {0, 10, 0, 10, 20, 30} covers
    // y 0 to 10 with the spans 0 to 10 and 20 to 30. The bounds stay the same whatever the scans
    // hold.
    return regionParams(scans, {0, 0, 50, 50});
}

std::vector<std::pair<std::string, Metafile>> metafiles()
{
    std::vector<std::pair<std::string, Metafile>> out;
    Metafile mapping;
    mapping.setMapMode(8).setWindowOrg(10, 10).setWindowExt(500, 400).setViewportOrg(5, 5);
    mapping.setViewportExt(250, -200).record(fn::OFFSETWINDOWORG, {1, 2});
    // The scale records hold denominator before numerator, y before x: {2, 1, 2, 1} halves the
    // window extent to 250 by 200, and {1, 3, 1, 3} triples the viewport extent.
    mapping.record(fn::OFFSETVIEWPORTORG, {3, 4}).record(fn::SCALEWINDOWEXT, {2, 1, 2, 1});
    mapping.record(fn::SCALEVIEWPORTEXT, {1, 3, 1, 3}).rectangle(0, 0, 100, 100);
    mapping.setWindowExt(1000, 800).setMapMode(2).rectangle(0, 0, 100, 100);
    out.emplace_back("mapping", mapping);

    Metafile state;
    state.record(fn::SETBKCOLOR, Params().color(1, 2, 3)).record(fn::SETBKMODE, {1});
    state.record(fn::SETROP2, {7}).record(fn::SETTEXTCOLOR, Params().color(4, 5, 6));
    // Two snapshots are taken before the clip, so the first restore has a clip to undo and the
    // second finds it already undone.
    state.record(fn::SETTEXTALIGN, {0x19}).record(fn::SAVEDC, {}).record(fn::SAVEDC, {});
    state.record(fn::INTERSECTCLIPRECT, {50, 50, 10, 10}).lineTo(20, 20);
    state.record(fn::RESTOREDC, {-1}).record(fn::RESTOREDC, {-1}).lineTo(30, 30);
    out.emplace_back("state", state);

    Metafile objects;
    objects.pen(1, 2, 10, 20, 30).brush(2, 40, 50, 60, 3).font(-20, 0, 450, 700, "Arial", 0xCC);
    objects.record(fn::CREATEPALETTE, Params().u16(0x300).u16(1).color(1, 2, 3));
    objects.record(0x00F8, Params().zeros(4)).record(0x01F9, Params().zeros(8));
    objects.record(0x02FD, Params().zeros(10)).record(0x06FE, Params().zeros(10));
    objects.record(fn::CREATEREGION, region({{0, 10, 0, 10}}));
    // Objects are addressed by slot in order of creation: pen 0, brush 1, font 2, palette 3, the
    // four raw records 4 to 7, region 8. Deleting 4 frees the lowest slot, which the next brush
    // takes, so select(4) then names that brush. The last select names a slot that was just
    // emptied.
    objects.select(0).select(1).select(2).select(3).select(7).deleteObject(4);
    objects.brush(0, 1, 1, 1).select(4).rectangle(0, 0, 10, 10).deleteObject(0).select(0);
    out.emplace_back("objects", objects);

    Metafile lines;
    lines.moveTo(5, 5).lineTo(50, 50);
    lines.record(fn::POLYLINE, Params().s16(3).s16(0).s16(0).s16(10).s16(10).s16(20).s16(0));
    lines.record(fn::POLYGON, Params().s16(3).s16(0).s16(0).s16(10).s16(10).s16(20).s16(0));
    // Three polygons of 3, 2 and 3 points: the counts come first, then all 8 points as x and y.
    // The middle one has only two points.
    lines.record(fn::POLYPOLYGON, Params()
                                      .s16(3)
                                      .s16(3)
                                      .s16(2)
                                      .s16(3)
                                      .s16(0)
                                      .s16(0)
                                      .s16(9)
                                      .s16(0)
                                      .s16(9)
                                      .s16(9)
                                      .s16(20)
                                      .s16(20)
                                      .s16(30)
                                      .s16(30)
                                      .s16(40)
                                      .s16(40)
                                      .s16(50)
                                      .s16(40)
                                      .s16(50)
                                      .s16(50));
    out.emplace_back("lines", lines);

    Metafile shapes;
    shapes.rectangle(1, 2, 30, 40).record(fn::ROUNDRECT, {5, 5, 40, 30, 2, 1});
    shapes.record(fn::ELLIPSE, {40, 30, 0, 0}).record(fn::ELLIPSE, {40, 40, 0, 0});
    for (uint16_t f : {fn::ARC, fn::PIE, fn::CHORD}) {
        // Both records run from (100, 50) to (50, 0). The first has a bounding box of 100 by 100,
        // a circle; the second is 200 wide, an ellipse.
        shapes.record(f, {0, 50, 50, 100, 100, 100, 0, 0});
        shapes.record(f, {0, 50, 50, 100, 100, 200, 0, 0});
    }
    out.emplace_back("shapes", shapes);

    Metafile text;
    text.font(-16, 8).select(0).textOut(10, 10, "hello");
    for (unsigned options : {0u, 2u, 4u, 6u}) {
        Params p;
        p.s16(30).s16(10).s16(6).u16(options);
        // The rectangle is present only when an option asks for it; with options of 0 the
        // characters follow the options word directly.
        if (options)
            p.s16(0).s16(0).s16(100).s16(40);
        for (char c : std::string("abcdef"))
            p.u8(uint8_t(c));
        // One advance for each of the six characters, with the third much wider than the rest.
        for (int dx : {8, 8, 40, 8, 8, 8})
            p.s16(dx);
        text.record(fn::EXTTEXTOUT, p);
    }
    // No characters at all, only a rectangle to be filled as background.
    text.record(fn::EXTTEXTOUT, Params().s16(0).s16(0).s16(0).u16(2).s16(0).s16(0).s16(9).s16(9));
    out.emplace_back("text", text);

    Metafile bitmaps;
    for (const auto &[name, dib] : dibs())
        bitmaps.stretchDib(dib, {5, 5, 20, -20});
    bitmaps.bitBlt(dibs()[3].second, {0, 0, 2, 2});
    bitmaps.stretchBlt(dibs()[6].second, {0, 0, 8, 8, 2, 2});
    // Sixteen bytes is what bitBlt writes in front of a bitmap; this record has one word more and
    // no bitmap behind it.
    bitmaps.record(fn::DIBBITBLT, Bytes(18, 0));
    bitmaps.record(fn::PATBLT, Params().u32(0xF00021).s16(10).s16(10).s16(0).s16(0));
    out.emplace_back("bitmaps", bitmaps);

    Metafile patterns;
    patterns.patternBrush(dibs()[0].second).patternBrush(dibs()[6].second, 3);
    patterns.select(0).rectangle(0, 0, 10, 10).select(1).rectangle(0, 0, 10, 10);
    out.emplace_back("patterns", patterns);

    Metafile regions;
    regions.record(fn::CREATEREGION, region({{0, 10, 0, 10, 20, 30}, {10, 20, 5, 15}}));
    regions.brush(0, 9, 9, 9);
    regions.patternBrush(dibs()[0].second);
    regions.record(fn::PAINTREGION, {0}).record(fn::INVERTREGION, {0});
    // The first word is the region's slot and the second the brush's: slot 0 is filled with the
    // solid brush in 1, then with the pattern brush in 2. Creating the three in another order
    // would change what these numbers mean.
    regions.record(fn::FILLREGION, {0, 1}).record(fn::FILLREGION, {0, 2});
    regions.record(fn::SELECTCLIPREGION, {0}).rectangle(0, 0, 5, 5);
    out.emplace_back("regions", regions);

    Metafile framing;
    // 526 parameter bytes make 3 + 263 = 266 words, or 0x10A, whose low byte is the 0x0A that
    // escapedRecord insists on. Other sizes may throw.
    framing.rectangle(0, 0, 5, 5).escapedRecord(fn::SETPALENTRIES, Bytes(526, 0));
    framing.record(fn::SETPALENTRIES, Bytes(40000, 1)).rectangle(0, 0, 6, 6);
    out.emplace_back("framing", framing);
    // The end record is added here for every metafile, so none of the blocks above adds its own.
    for (auto &[name, m] : out)
        m.eof();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const char *sub : {"", "/metafile", "/dib", "/region"})
        mkdir((dir + sub).c_str(), 0755);
    bool ok = true;
    for (const auto &[name, m] : metafiles()) {
        ok = ok && writeFile(dir + "/metafile/" + name + ".wmf", m.bare());
        ok = ok && writeFile(dir + "/metafile/" + name + "-placeable.wmf",
                             m.placeable(PlaceableBox{0, 0, 100, 100, 96}));
        ok = ok && writeFile(dir + "/metafile/" + name + ".eps", epsWrap(m.bare()));
    }
    for (const auto &[name, dib] : dibs()) {
        Bytes seed(2 + dib.size(), 0);
        std::copy(dib.begin(), dib.end(), seed.begin() + 2);
        ok = ok && writeFile(dir + "/dib/" + name, seed);
    }
    const std::vector<Params> regions = {region({}), region({{0, 10, 0, 10}}),
                                         region({{0, 10, 0, 10, 20, 30}, {10, 20, 5, 15}})};
    for (size_t i = 0; i < regions.size(); ++i)
        ok = ok && writeFile(dir + "/region/" + std::to_string(i), regions[i].data());
    if (!ok) {
        perror(dir.c_str());
        return 1;
    }
    return 0;
}
