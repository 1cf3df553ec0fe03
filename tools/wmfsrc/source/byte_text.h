// A count of bytes in words, as every message of the converter writes one.
#pragma once

#include <stdint.h>

#include <string>

namespace wmfcli {

// "4.5 GiB", "512 MiB", "100 bytes": the bytes in the largest binary unit they reach.
std::string bytesText(uint64_t bytes);

} // namespace wmfcli
