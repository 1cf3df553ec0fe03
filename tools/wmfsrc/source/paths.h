// Paths as the converter joins and splits them: a folder and a name with one slash between
// them, the folder a file is in, and a file's name less its extension.
#pragma once

#include <string>

namespace wmfcli {

// The folder and the name with one slash between: "out/" and "x.png" give "out/x.png", "" gives
// the name alone.
std::string joinPath(const std::string &folder, const std::string &name);

// The folder the file is in, as named: "a/b/x.wmf" gives "a/b", "/x.wmf" gives "/", and a name
// without a folder gives "".
std::string folderOf(const std::string &path);

// The file's name less its last extension: "a/x.wmf" gives "x"; a name whose only dot leads it
// (".hidden") is kept whole.
std::string stem(const std::string &path);

} // namespace wmfcli
