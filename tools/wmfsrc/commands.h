// The converter's commands; each returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace wmfcli {

int runInfo(const std::vector<std::string> &files);

} // namespace wmfcli
