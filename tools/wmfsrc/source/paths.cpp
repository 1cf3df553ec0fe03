// Joining and splitting paths, one way for every message and every file the converter names.
#include "source/paths.h"

namespace wmfcli {

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    const size_t last = folder.find_last_not_of('/');
    // A folder of slashes alone is the root.
    return (last == std::string::npos ? std::string() : folder.substr(0, last + 1)) + "/" + name;
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    const size_t last = path.find_last_not_of('/', slash);
    return last == std::string::npos ? "/" : path.substr(0, last + 1);
}

std::string stem(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace wmfcli
