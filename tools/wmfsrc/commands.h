// The converter's commands; each returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace wmfcli {

int runInfo(const std::vector<std::string> &files);
int runDump(const std::vector<std::string> &args);
int runRender(const std::vector<std::string> &args);

} // namespace wmfcli
