// Writes the bundled samples (samples/*.wmf) with the test builder: small pictures that use
// the common records, in each container.
#include <stdio.h>

#include <string>

#include "tests/support/metafile_builder.h"

using namespace wmftest;

namespace {

bool writeFile(const std::string &path, const Bytes &data)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = fwrite(data.data(), 1, data.size(), file) == data.size();
    return fclose(file) == 0 && ok;
}

Params font(int height, int weight, const char *face)
{
    Params p;
    p.s16(height).s16(0).s16(0).s16(0).s16(weight);
    p.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0x22);
    for (const char *c = face; *c; ++c)
        p.u8(static_cast<uint8_t>(*c));
    p.u8(0);
    return p;
}

Metafile shapes()
{
    Metafile m;
    m.record(fn::SETMAPMODE, {8});
    m.setWindowOrg(0, 0).setWindowExt(400, 300);
    m.record(fn::SETVIEWPORTEXT, {300, 400});
    m.record(fn::CREATEPENINDIRECT, Params().s16(0).s16(3).s16(0).color(0, 0, 128));
    m.record(fn::CREATEBRUSHINDIRECT, Params().s16(0).color(255, 200, 0).s16(0));
    m.record(fn::CREATEBRUSHINDIRECT, Params().s16(2).color(0, 128, 0).s16(4));
    m.record(fn::CREATEFONTINDIRECT, font(-24, 700, "Arial"));
    m.record(fn::SELECTOBJECT, {0}).record(fn::SELECTOBJECT, {1});
    m.rectangle(20, 20, 180, 120);
    m.record(fn::SELECTOBJECT, {2});
    m.record(fn::ELLIPSE, {280, 380, 40, 220});
    m.record(fn::POLYLINE, Params().s16(4).s16(20).s16(280).s16(100).s16(160).s16(180).s16(280)
                               .s16(260).s16(160));
    m.record(fn::SELECTOBJECT, {3});
    m.record(fn::SETTEXTCOLOR, Params().color(128, 0, 0));
    m.record(fn::SETBKMODE, {1});
    Params text;
    text.s16(12);
    for (char c : std::string("wmfsrc demo"))
        text.u8(static_cast<uint8_t>(c));
    text.u8(0).s16(200).s16(20);
    m.record(fn::TEXTOUT, text);
    m.eof();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : "samples";
    const Metafile picture = shapes();
    const bool ok = writeFile(dir + "/shapes.wmf", picture.bare()) &&
                    writeFile(dir + "/shapes-placeable.wmf",
                              picture.placeable(PlaceableBox{0, 0, 400, 300, 100})) &&
                    writeFile(dir + "/shapes.eps", epsWrap(picture.placeable(
                                                       PlaceableBox{0, 0, 400, 300, 100})));
    if (!ok) {
        perror(dir.c_str());
        return 1;
    }
    return 0;
}
