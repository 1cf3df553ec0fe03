// Fuzz target: the input is a device-independent bitmap, placed in a META_STRETCHDIB record
// whose source size comes from the input's first bytes, again with a raster operation that may
// leave the destination as it is, and in a pattern brush; and, read as a device-dependent
// bitmap, in a META_STRETCHBLT.
#include "tests/support/drive.h"
#include "tests/support/metafile_builder.h"

using namespace wmftest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    // Source width and height as the first two bytes say (0: the bitmap's own).
    Placement placement{5, 10, 60, -50, int8_t(data[0]), int8_t(data[1])};
    const Bytes dib(data + 2, data + size);
    Metafile m;
    m.stretchDib(dib, placement);
    // SRCPAINT: not drawn when every pixel is black.
    placement.rasterOp = 0x00EE0086;
    m.stretchDib(dib, placement);
    placement.rasterOp = 0x00CC0020;
    m.stretchBlt(dib, placement, fn::STRETCHBLT);
    m.patternBrush(dib).select(0).rectangle(0, 0, 10, 10).eof();
    wmffuzz::driveMetafile(m.bare());
    return 0;
}
