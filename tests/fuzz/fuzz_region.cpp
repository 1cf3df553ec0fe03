// Fuzz target: the input is a stored region, created and then painted, inverted and filled
// with a brush that was never selected.
#include "tests/support/drive.h"

namespace {

void record(std::vector<uint8_t> &out, unsigned function, const std::vector<uint8_t> &params)
{
    const uint32_t words = uint32_t(3 + (params.size() + 1) / 2);
    out.insert(out.end(), {uint8_t(words), uint8_t(words >> 8), uint8_t(words >> 16),
                           uint8_t(words >> 24), uint8_t(function), uint8_t(function >> 8)});
    out.insert(out.end(), params.begin(), params.end());
    if (params.size() % 2)
        out.push_back(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> records;
    record(records, 0x06FF, std::vector<uint8_t>(data, data + size));
    record(records, 0x02FC, {2, 0, 10, 20, 30, 0, 3, 0});
    record(records, 0x041B, {10, 0, 10, 0, 0, 0, 0, 0});
    record(records, 0x012B, {0, 0});
    record(records, 0x012A, {0, 0});
    record(records, 0x0228, {0, 0, 1, 0});
    record(records, 0x041B, {10, 0, 10, 0, 0, 0, 0, 0});
    wmffuzz::driveMetafile(wmffuzz::bareMetafile(records));
    return 0;
}
