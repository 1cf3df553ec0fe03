// Worker processes for a batch of wmfsrc render: how many, on which cores, in what order the
// files are handed out, and the pool that renders them and collects their reports.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "app/jobs.h"
#include "app/reports.h"

namespace wmfcli {

// What a worker does with each job it is handed.
using RenderOne = std::function<Report(const Job &job)>;

// The cores this process may run on, by number; empty when the system does not say.
std::vector<int> allowedCores();

// The workers a batch gets unless -j says: one per core this process may run on, and no more
// than the available memory holds at bytesPerWorker each (0: no bound by memory).
int defaultWorkers(uint64_t bytesPerWorker);

// The order jobs are handed out in: the largest inputs first, so that no long file starts last
// and holds up the end of the batch; inputs of the same size, and those that are no regular file
// (counted as size 0), in their own order.
std::vector<size_t> dispatchOrder(const std::vector<Job> &jobs);

// Renders the jobs with render in at most parallel worker processes, forked from this one, and
// returns the reports in the jobs' order; each goes to the progress as its file ends. A worker
// that dies takes only the file it was rendering with it (reported as stopped abnormally);
// another takes its place while files remain. When there are as many workers as the cores the
// process may run on, each keeps to a core of its own.
std::vector<Report> renderInWorkers(const std::vector<Job> &jobs, int parallel,
                                    const RenderOne &render, Progress &progress);

} // namespace wmfcli
