// The jobs of one wmfsrc render: each input with the file it is drawn into, planned from the
// arguments before anything is rendered.
#pragma once

#include <string>
#include <vector>

#include "app/render_args.h"
#include "convert/render_file.h"
#include "source/input.h"

namespace wmfcli {

struct Job {
    Input input;
    std::string output;
    ImageFormat format;
};

// Where each input goes: 0; or, with message the text for standard error, 2 when the arguments
// cannot go together and 1 when a file or folder cannot be made.
//
// An input of - is standard input, copied into a file once, before any output is made. An
// output of - is standard output, for one input only: the image is written into a file by
// --format, to be copied out once written. One input goes to the output it names (.png, .svg or
// .pdf) unless that is a folder or ends in /; several inputs go into a folder, which is made,
// parents and all, when missing, and an output named like an image is refused for them. Without
// an output each input's goes into the input's own folder in the --format (standard input has
// none, and is refused). Options that contradict the output's format or do nothing in it are
// refused (refuseNeedlessOptions), and so is any output that would be written over an input,
// before anything is made.
//
// In a folder each input is named by its file's name less the extension (standard input as
// stdin), in the --format's extension. Where an earlier input's output in the same folder has
// that name already, the input takes the first of name-2, name-3, ... that none has: a/x.wmf,
// b/x.wmf, c/x.wmf go to x, x-2 and x-3, and a/x.wmf, b/x.wmf, c/x-2.wmf to x, x-2 and x-2-2. No
// two inputs share an output, and a name no earlier output has is kept as it is.
int planJobs(const RenderArgs &r, std::vector<Job> &jobs, std::string &message);

} // namespace wmfcli
