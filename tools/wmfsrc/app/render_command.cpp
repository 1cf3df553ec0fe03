// wmfsrc render: metafiles to PNG, SVG or PDF. One input goes to the file named by -o, or into
// the folder -o names; several inputs go into a folder, each as its own name with the format's
// extension; without -o each goes beside its input. With several inputs the files are rendered by
// -j worker processes, each taking file after file (sources share nothing; a worker that dies takes
// only its current file along), with a progress bar on a terminal or a line per file otherwise, and
// a summary at the end. By default there are as many workers as the cores, and as the available
// memory holds surfaces of the largest size one render may make; as many workers as cores keep to a
// core each. --quiet leaves the messages of warnings and errors alone on standard error. Here the
// arguments, the jobs, the workers and the reports are put together.
#include "app/commands.h"

#include <stdio.h>

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "app/jobs.h"
#include "app/render_args.h"
#include "app/reports.h"
#include "app/workers.h"
#include "source/scratch_files.h"

namespace wmfcli {

int runRender(int argc, char **argv)
{
    RenderArgs r;
    std::string message;
    if (const int status = parseRenderArgs(argc, argv, r, message)) {
        fputs(message.c_str(), status < 0 ? stdout : stderr);
        return status < 0 ? 0 : status;
    }
    std::vector<Job> jobs;
    if (const int status = planJobs(r, jobs, message)) {
        fputs(message.c_str(), stderr);
        return status;
    }
    const bool toStandardOutput = r.output == "-";
    Progress progress(jobs.size(), toStandardOutput, r.quiet);
    // A file to standard output is done once it is copied there.
    auto render = [&](const Job &job) {
        Report report = renderJob(job, r.options);
        std::string error;
        if (toStandardOutput && !report.failed && !copyToStandardOutput(job.output, error)) {
            report.failed = true;
            report.messages.push_back("error: " + error);
        }
        return report;
    };
    std::vector<Report> reports;
    const int parallel = r.jobs > 0 ? r.jobs : defaultWorkers(r.options.maxMemory);
    if (jobs.size() == 1 || parallel <= 1) {
        for (const Job &job : jobs) {
            reports.push_back(render(job));
            progress.done(job, reports.back());
        }
    } else {
        // fontconfig's configuration and font list, loaded once here, are shared by every
        // worker forked after it instead of parsed again in each (about 10 ms of a worker's
        // start). This starts no thread, so forking after it stays safe; Pango, which does,
        // starts in the workers.
        FcInit();
        reports = renderInWorkers(jobs, parallel, render, progress);
    }
    size_t failed = 0, warned = 0;
    for (const Report &report : reports) {
        failed += report.failed;
        warned += !report.failed && !report.messages.empty();
    }
    if (jobs.size() > 1) {
        if (!r.quiet)
            fprintf(stderr, "wmfsrc: %zu files: %zu rendered, %zu with warnings, %zu failed\n",
                    jobs.size(), jobs.size() - failed, warned, failed);
        for (size_t i = 0; i < jobs.size(); ++i)
            if (reports[i].failed)
                fprintf(stderr, "wmfsrc: failed: %s\n", jobs[i].input.named.c_str());
    }
    return failed ? 1 : 0;
}

} // namespace wmfcli
