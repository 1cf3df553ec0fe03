// Fuzz target: the input is a whole file (any container) handed to the plug-in.
#include "tests/support/drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    wmffuzz::driveMetafile(std::vector<uint8_t>(data, data + size));
    return 0;
}
