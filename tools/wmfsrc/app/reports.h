// What wmfsrc render says of each file: its report, made from the render's outcome, written as
// text by a worker and read back by the parent, and shown as each file ends.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "app/jobs.h"
#include "convert/render_file.h"

namespace wmfcli {

// One file's outcome: failed or written, its objects, and its messages as printed after
// "wmfsrc: " ("error: ...", "warning: ...").
struct Report {
    bool failed = false;
    uint64_t objects = 0;
    std::vector<std::string> messages;
};

// Renders the job, from the metafile its input holds, and reports it. With --strict a picture
// cut short by a record that could not be handled fails, and leaves no output.
Report renderJob(const Job &job, const RenderOptions &options);

// The report as text, a status line then a line a message, and back. An empty text is a worker
// that stopped before it wrote one: a failure that says so.
std::string encode(const Report &report);
Report decode(const std::string &text);

// Shows each file's messages as it ends, on standard error: with a bar of the files done and
// failed when there are several and standard error is a terminal, otherwise with a line for each
// file written; quiet, with the messages alone. A file is done once its output is wholly
// written, on standard output too.
class Progress {
public:
    Progress(size_t total, bool toStandardOutput, bool quiet);
    void done(const Job &job, const Report &report);

private:
    size_t total_, done_ = 0, failed_ = 0;
    bool bar_, stdout_, quiet_;
};

} // namespace wmfcli
