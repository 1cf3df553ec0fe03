// Writes tests/examples/pictures/*.wmf with the test builder: pictures with records the plug-in
// cannot handle, on which the example hosts show what they do after a null. Run by hand when the
// pictures change: write_null_pictures tests/examples/pictures.
#include <stdio.h>

#include <string>

#include "tests/support/metafile_builder.h"

using namespace wmftest;

namespace {

// A rectangle, then count bitmap records whose bitmap has 3 bits a pixel, which no bitmap has,
// each of which fails its call, then another rectangle.
Metafile failedBlits(int count)
{
    Dib dib;
    dib.width = dib.height = 2;
    dib.bitCount = 3;
    dib.pixels = Bytes(8, 0);
    Metafile m;
    m.setWindowExt(100, 100).rectangle(10, 10, 40, 40);
    for (int i = 0; i < count; ++i)
        m.stretchDib(dibBytes(dib), Placement{10, 10, 20, 20, 2, 2});
    m.rectangle(50, 50, 90, 90);
    m.eof();
    return m;
}

// A rectangle, then a record of 2 words, shorter than its own header, which nothing behind can
// be found past, then a rectangle that is never reached.
Metafile undersizedRecord()
{
    Metafile m;
    m.setWindowExt(100, 100).rectangle(10, 10, 40, 40);
    m.recordWithSize(2, fn::RECTANGLE, {});
    m.rectangle(50, 50, 90, 90);
    m.eof();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : "tests/examples/pictures";
    const bool ok = writeFile(dir + "/one-failed-record.wmf", failedBlits(1).bare()) &&
                    writeFile(dir + "/fifteen-failed-records.wmf", failedBlits(15).bare()) &&
                    writeFile(dir + "/sixteen-failed-records.wmf", failedBlits(16).bare()) &&
                    writeFile(dir + "/undersized-record.wmf", undersizedRecord().bare());
    if (!ok) {
        perror(dir.c_str());
        return 1;
    }
    return 0;
}
