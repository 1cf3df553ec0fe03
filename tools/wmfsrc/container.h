// What a file is, told from its first bytes: the container and the metafile header version,
// so that the converter can say what it opened and why it refused what it did not.
#pragma once

#include <stdint.h>

#include <string>

namespace wmfcli {

enum class Container { Unknown, Bare, Placeable, EpsBare, EpsPlaceable };

struct FileKind {
    Container container = Container::Unknown;
    uint16_t version = 0;   // mtVersion, when the header is there
    bool headerValid = false;
};

FileKind sniffFile(const std::string &path);
const char *containerName(Container container);

} // namespace wmfcli
