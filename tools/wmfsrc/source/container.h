// What a file is, told from its first bytes: the container and the metafile header version,
// so that the converter can say what it opened and why it refused what it did not.
#pragma once

#include <stdint.h>

#include <string>

namespace wmfcli {

enum class Container { Unknown, Bare, Placeable, EpsBare, EpsPlaceable };

struct FileKind {
    Container container = Container::Unknown;
    uint16_t version = 0; // mtVersion, when the header is there
    bool headerValid = false;
    int64_t recordsOffset = -1; // where the first record stands, behind the metafile header
    int64_t recordsEnd = -1;    // where the metafile's bytes end: its EPS section's or the file's
    // A bare metafile whose records set no window extent before the first that draws: nothing
    // says how large its picture is, so it is framed by what it draws.
    bool unframed = false;
};

FileKind sniffFile(const std::string &path);

// Whether any record of the file combines what it draws with the page otherwise than as a copy
// (a mix mode, a blit's operation, an inverted region): only such a picture needs the page's
// pixels to be drawn.
bool combinesWithPage(const std::string &path, const FileKind &kind);

// Why a file is not a picture, told from its own bytes, for a file the plug-in refused: "is a
// directory", "is an EMF file, not a WMF", what is wrong with an EPS file's metafile section or
// a placeable header; empty when its bytes show nothing more telling.
std::string refusalReason(const std::string &path);
const char *containerName(Container container);

} // namespace wmfcli
