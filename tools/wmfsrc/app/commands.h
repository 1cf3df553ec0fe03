// The converter's commands; each takes its own name as argv[0] ("wmfsrc render"), parses its
// options the getopt_long way and returns the process exit status: 0 all written, 1 a file
// failed, 2 a usage error.
#pragma once

namespace wmfcli {

int runInfo(int argc, char **argv);
int runDump(int argc, char **argv);
int runRender(int argc, char **argv);

} // namespace wmfcli
