// The arguments of wmfsrc render: what the command line asks for, read the getopt_long way, and
// the usage text that lists them.
#pragma once

#include <string>
#include <vector>

#include "convert/render_file.h"

namespace wmfcli {

struct RenderArgs {
    std::vector<std::string> inputs;
    std::string output;
    RenderOptions options;
    ImageFormat folderFormat = ImageFormat::Png;
    const char *folderExtension = "png";
    int jobs = 0; // 0: as many as defaultWorkers gives
};

// The usage of wmfsrc render, as --help prints it.
std::string renderUsage();

// Reads argv (argv[0] the command's name) into r. 0 when the render can go on; -1 after --help,
// with message the usage for standard output; otherwise the exit status of a usage error, with
// message the text for standard error (getopt_long has printed its own complaint before it).
// A value out of range is refused by its option's name with the range that would do. getopt_long
// keeps its place between calls: set optind to 0 before parsing a second time.
int parseRenderArgs(int argc, char **argv, RenderArgs &r, std::string &message);

} // namespace wmfcli
