// Fuzz target: the input is a device-independent bitmap, placed in a META_STRETCHDIB record
// whose source size comes from the input's first bytes, again with a raster operation that may
// leave the destination as it is, and in a pattern brush; and, read as a device-dependent
// bitmap, in a META_STRETCHBLT.
#include "tests/support/drive.h"

namespace {

void put16(std::vector<uint8_t> &out, unsigned v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void record(std::vector<uint8_t> &out, unsigned function, const std::vector<uint8_t> &params)
{
    const uint32_t words = uint32_t(3 + (params.size() + 1) / 2);
    put16(out, words & 0xFFFF);
    put16(out, words >> 16);
    put16(out, function);
    out.insert(out.end(), params.begin(), params.end());
    if (params.size() % 2)
        out.push_back(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    // Source width and height as the first two bytes say (0: the bitmap's own).
    const int8_t sourceWidth = int8_t(data[0]), sourceHeight = int8_t(data[1]);
    const std::vector<uint8_t> dib(data + 2, data + size);
    std::vector<uint8_t> records;
    std::vector<uint8_t> stretch = {0x20, 0, 0xCC, 0, 0, 0};
    for (int v : {int(sourceHeight), int(sourceWidth), 0, 0, -50, 60, 10, 5})
        put16(stretch, unsigned(v) & 0xFFFF);
    stretch.insert(stretch.end(), dib.begin(), dib.end());
    record(records, 0x0F43, stretch);
    // SRCPAINT: not drawn when every pixel is black.
    stretch[0] = 0x86;
    stretch[2] = 0xEE;
    record(records, 0x0F43, stretch);
    std::vector<uint8_t> stretchBlt = {0x20, 0, 0xCC, 0};
    for (int v : {int(sourceHeight), int(sourceWidth), 0, 0, -50, 60, 10, 5})
        put16(stretchBlt, unsigned(v) & 0xFFFF);
    stretchBlt.insert(stretchBlt.end(), dib.begin(), dib.end());
    record(records, 0x0B23, stretchBlt);
    std::vector<uint8_t> pattern = {5, 0, 0, 0};
    pattern.insert(pattern.end(), dib.begin(), dib.end());
    record(records, 0x0142, pattern);
    record(records, 0x012D, {0, 0});
    record(records, 0x041B, {10, 0, 10, 0, 0, 0, 0, 0});
    wmffuzz::driveMetafile(wmffuzz::bareMetafile(records));
    return 0;
}
