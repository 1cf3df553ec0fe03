// Counts of bytes in words.
#include "source/byte_text.h"

#include <math.h>
#include <stdio.h>

#include <iterator>

namespace wmfcli {

std::string bytesText(uint64_t bytes)
{
    static const char *const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = double(bytes);
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    snprintf(text, sizeof text, value == floor(value) ? "%.0f %s" : "%.1f %s", value, units[unit]);
    return text;
}

} // namespace wmfcli
