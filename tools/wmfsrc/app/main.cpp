// wmfsrc: the command-line converter. Picks the command and hands it its arguments, its own
// name in front; answers --help and --version itself.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/commands.h"

namespace {

void usage(FILE *out)
{
    fputs("usage: wmfsrc info [--json] FILE...\n"
          "       wmfsrc dump [--rows] [--rewind] [--strict] FILE\n"
          "       wmfsrc render FILE... [-o OUT] [options]   (wmfsrc render --help lists them)\n"
          "       wmfsrc --version\n"
          "  info    container, header version, picture size and rendered pixels of each metafile\n"
          "  dump    the object stream as JSON Lines, one object per line\n"
          "  render  PNG, SVG or PDF by the extension of OUT, or beside each input without -o;\n"
          "          a folder for many inputs\n"
          "A FILE of - is standard input, and a gzip-compressed metafile (.wmz) is read as the\n"
          "metafile it holds; each command takes --help.\n",
          out);
}

const struct {
    const char *name;
    int (*run)(int argc, char **argv);
} kCommands[] = {
    {"info", wmfcli::runInfo},
    {"dump", wmfcli::runDump},
    {"render", wmfcli::runRender},
};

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
    if (command == "--version") {
        printf("wmfsrc %s\n", WMFSRC_VERSION);
        return 0;
    }
    for (const auto &entry : kCommands) {
        if (command != entry.name)
            continue;
        std::string name = std::string("wmfsrc ") + entry.name;
        std::vector<char *> args{name.data()};
        args.insert(args.end(), argv + 2, argv + argc);
        args.push_back(nullptr);
        return entry.run(int(args.size() - 1), args.data());
    }
    fprintf(stderr, "wmfsrc: unknown command '%s'\n", command.c_str());
    usage(stderr);
    return 2;
}
