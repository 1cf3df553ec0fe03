// Where an output's bytes go as they are made: a file, standard output's scratch file, the
// base64 text of an image inside an SVG.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace wmfcli {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be written; the sink keeps why.
    virtual bool write(const uint8_t *data, size_t length) = 0;
};

// Why writing failed where the sink's own reason is not known.
constexpr const char *kWriteFailed = "error while writing to output stream";

} // namespace wmfcli
