// Inputs as named on the command line, standard input through its scratch copy, a compressed
// input through the metafile inflated out of it.
#include "source/input.h"

#include <algorithm>

#include "source/inflate.h"
#include "source/scratch_files.h"

namespace wmfcli {

std::string Input::shown(const std::string &text) const
{
    return isStandardInput() ? asNamed(text, path) : text;
}

bool standardInputOnce(const std::vector<std::string> &named, std::string &error)
{
    if (std::count(named.begin(), named.end(), "-") <= 1)
        return true;
    error = "standard input (-) can be read only once";
    return false;
}

bool openInput(const std::string &named, Input &input, std::string &error)
{
    input.named = named;
    input.path = named;
    if (!input.isStandardInput())
        return true;
    input.path = standardInputCopy(error);
    return !input.path.empty();
}

InputMetafile::InputMetafile(const Input &input) : input_(input), path_(input.path)
{
    if (!isGzip(input.path))
        return;
    compressed_ = true;
    std::string error;
    path_ = inflateToScratch(input.path, error);
    if (path_.empty())
        error_ = input.named + " (gzip-compressed): " + error;
}

InputMetafile::~InputMetafile()
{
    if (compressed_)
        removeScratch(ScratchSlot::Inflated);
}

std::string InputMetafile::shown(const std::string &text) const
{
    if (!compressed_)
        return input_.shown(text);
    if (path_.empty() || text.compare(0, path_.size(), path_) != 0)
        return text;
    return input_.named + " (gzip-compressed)" + text.substr(path_.size());
}

} // namespace wmfcli
