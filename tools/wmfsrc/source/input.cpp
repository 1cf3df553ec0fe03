// Inputs as named on the command line, standard input through its scratch copy.
#include "source/input.h"

#include <algorithm>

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

} // namespace wmfcli
