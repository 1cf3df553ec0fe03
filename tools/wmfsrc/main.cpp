// wmfsrc: the command-line converter. Picks the command and hands it its arguments.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "commands.h"

namespace {

void usage(FILE *out)
{
    fputs("usage: wmfsrc info FILE...\n"
          "       wmfsrc dump [--rows] [--rewind] [--strict] FILE\n"
          "       wmfsrc render FILE... -o OUT [--dpi N] [--width N] [--height N]\n"
          "                     [--max-memory N[K|M|G]] [--bounds frame|objects]\n"
          "                     [--format png|svg|pdf] [-j N] [--strict]\n"
          "  info    container, header version, picture size and rendered pixels of each metafile\n"
          "  dump    the object stream as JSON Lines, one object per line\n"
          "  render  PNG, SVG or PDF by the extension of OUT; a folder for many inputs\n",
          out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        usage(stdout);
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info")
        return wmfcli::runInfo(args);
    if (command == "dump")
        return wmfcli::runDump(args);
    if (command == "render")
        return wmfcli::runRender(args);
    fprintf(stderr, "wmfsrc: unknown command '%s'\n", command.c_str());
    usage(stderr);
    return 2;
}
