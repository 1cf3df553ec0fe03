// The arguments of wmfsrc render: what the command line asks for, read the getopt_long way, and
// the usage text that lists them.
#pragma once

#include <string>
#include <vector>

#include "convert/render_file.h"

namespace wmfcli {

struct RenderArgs {
    std::vector<std::string> inputs;
    std::string output; // empty: each output beside its input
    RenderOptions options;
    // The format of the outputs that -o does not name by extension.
    ImageFormat format = ImageFormat::Png;
    const char *extension = "png";
    // Options given, for those that contradict the output or do nothing in it.
    bool formatGiven = false, dpiGiven = false, backgroundGiven = false;
    bool quiet = false; // only warnings and errors on standard error
    int jobs = 0;       // 0: as many as defaultWorkers gives
};

// The usage of wmfsrc render, as --help prints it.
std::string renderUsage();

// Reads argv (argv[0] the command's name) into r. 0 when the render can go on; -1 after --help,
// with message the usage for standard output; otherwise the exit status of a usage error, with
// message the text for standard error (getopt_long has printed its own complaint before it).
// A value out of range is refused by its option's name with the range that would do. getopt_long
// keeps its place between calls: set optind to 0 before parsing a second time.
int parseRenderArgs(int argc, char **argv, RenderArgs &r, std::string &message);

// Options that contradict an output of the format or do nothing in it, refused by name: 2 with
// message the text for standard error, else 0. -f against the extension of -o; --dpi beside
// --width or --height, or for an SVG or a PDF, which have no pixels of their own; --background
// for a PDF, whose page is white.
int refuseNeedlessOptions(const RenderArgs &r, ImageFormat format, std::string &message);

} // namespace wmfcli
