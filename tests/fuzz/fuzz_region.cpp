// Fuzz target: the input is a stored region, created and then painted, inverted and filled
// with a brush that was never selected.
#include "tests/support/drive.h"
#include "tests/support/metafile_builder.h"

using namespace wmftest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Metafile m;
    m.record(fn::CREATEREGION, Bytes(data, data + size));
    m.brush(2, 10, 20, 30, 3).rectangle(0, 0, 10, 10);
    m.record(fn::PAINTREGION, {0}).record(fn::INVERTREGION, {0}).record(fn::FILLREGION, {0, 1});
    m.rectangle(0, 0, 10, 10).eof();
    wmffuzz::driveMetafile(m.bare());
    return 0;
}
