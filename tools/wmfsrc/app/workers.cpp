// The worker processes of a batch: each renders one job after another as the parent hands them
// out, and writes each report back through a pipe of its own. Starting a process, and the font
// set-up of its first text, is then paid once a worker rather than once a file.
#include "app/workers.h"

#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

namespace wmfcli {

namespace {

// A worker as the parent sees it: the parent writes each job's number into its job pipe as the
// one before ends, and the worker writes each report into its report pipe, its length on a line
// of its own ahead of it.
struct Worker {
    pid_t pid;
    int jobPipe;    // the parent's end: job numbers, a line each
    int reportPipe; // the parent's end: framed reports
    size_t job;     // the job it renders, or kIdle
    std::string text;
    int core; // the core it keeps to, or -1 for any
};

constexpr size_t kIdle = SIZE_MAX;

bool writeAll(int fd, const std::string &text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

// The worker's side: a job number a line, a report for each, until the job pipe ends.
[[noreturn]] void workerLoop(const std::vector<Job> &jobs, const RenderOne &render, int jobPipe,
                             int reportPipe)
{
    FILE *in = fdopen(jobPipe, "r");
    char line[32];
    while (in && fgets(line, sizeof line, in)) {
        const size_t index = strtoull(line, nullptr, 10);
        if (index >= jobs.size())
            break;
        const std::string report = encode(render(jobs[index]));
        if (!writeAll(reportPipe, std::to_string(report.size()) + "\n" + report))
            break;
    }
    _exit(0);
}

// Forks a worker that keeps to core (-1: any) and hands it the job; false when no pipe or
// process could be made.
bool startWorker(const std::vector<Job> &jobs, size_t index, const RenderOne &render, int core,
                 std::vector<Worker> &running)
{
    int jobFds[2], reportFds[2];
    if (pipe(jobFds) != 0)
        return false;
    if (pipe(reportFds) != 0) {
        close(jobFds[0]);
        close(jobFds[1]);
        return false;
    }
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The other workers' pipes stay theirs: a copy held here would keep their job pipes
        // from ending.
        for (const Worker &w : running) {
            close(w.jobPipe);
            close(w.reportPipe);
        }
        close(jobFds[1]);
        close(reportFds[0]);
        if (core >= 0) {
            cpu_set_t only;
            CPU_ZERO(&only);
            CPU_SET(core, &only);
            sched_setaffinity(0, sizeof only, &only); // where it fails, the worker runs anywhere
        }
        workerLoop(jobs, render, jobFds[0], reportFds[1]);
    }
    close(jobFds[0]);
    close(reportFds[1]);
    if (pid < 0 || !writeAll(jobFds[1], std::to_string(index) + "\n")) {
        close(jobFds[1]);
        close(reportFds[0]);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        return false;
    }
    running.push_back({pid, jobFds[1], reportFds[0], index, {}, core});
    return true;
}

// The next whole report in the worker's text, taken out of it; false until one has come.
bool takeReport(Worker &w, std::string &report)
{
    const size_t line = w.text.find('\n');
    if (line == std::string::npos)
        return false;
    const size_t length = strtoull(w.text.c_str(), nullptr, 10);
    if (w.text.size() - line - 1 < length)
        return false;
    report = w.text.substr(line + 1, length);
    w.text.erase(0, line + 1 + length);
    return true;
}

} // namespace

std::vector<int> allowedCores()
{
    std::vector<int> cores;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                cores.push_back(cpu);
    return cores;
}

int defaultWorkers(uint64_t bytesPerWorker)
{
    uint64_t cores = uint64_t(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
    if (const size_t allowed = allowedCores().size())
        cores = std::min(cores, uint64_t(allowed));
    uint64_t available = 0;
    if (FILE *meminfo = fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib;
        while (fgets(line, sizeof line, meminfo))
            if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
                available = uint64_t(kib) << 10;
        fclose(meminfo);
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (available == 0 && pages > 0 && pageSize > 0)
        available = uint64_t(pages) * uint64_t(pageSize);
    const uint64_t byMemory = bytesPerWorker ? available / bytesPerWorker : cores;
    return int(std::max<uint64_t>(1, std::min(cores, byMemory)));
}

std::vector<size_t> dispatchOrder(const std::vector<Job> &jobs)
{
    std::vector<std::pair<off_t, size_t>> sized;
    for (size_t i = 0; i < jobs.size(); ++i) {
        struct stat st;
        const bool regular = stat(jobs[i].input.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        sized.push_back({regular ? st.st_size : 0, i});
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<size_t> order;
    order.reserve(sized.size());
    for (const auto &entry : sized)
        order.push_back(entry.second);
    return order;
}

// Every report pipe is read as its bytes come, so no worker waits on a full pipe, and each
// report goes to the progress as its file ends, whichever that is.
std::vector<Report> renderInWorkers(const std::vector<Job> &jobs, int parallel,
                                    const RenderOne &render, Progress &progress)
{
    std::vector<Report> reports(jobs.size());
    const std::vector<size_t> order = dispatchOrder(jobs);
    // A worker that died leaves a job pipe that fails to be written, not a signal that ends the
    // batch.
    void (*const previousPipeHandler)(int) = signal(SIGPIPE, SIG_IGN);
    std::vector<Worker> running;
    std::vector<pollfd> pipes;
    size_t next = 0;
    auto finish = [&](size_t job, const Report &report) {
        reports[job] = report;
        progress.done(jobs[job], reports[job]);
    };
    // Workers that fill the cores one each keep to a core each: left to the scheduler, which
    // moves them between cores as they wait on their next job, they took 7 % longer over a batch
    // of small files on a 15-core virtual machine. Fewer workers stay with the scheduler, which
    // spreads them over physical cores, and more share the cores as it sees fit.
    std::vector<int> cores = allowedCores();
    if (cores.size() != size_t(parallel) || cores.size() < 2)
        cores.clear();
    auto freeCore = [&] {
        for (const int core : cores)
            if (std::none_of(running.begin(), running.end(),
                             [core](const Worker &w) { return w.core == core; }))
                return core;
        return -1;
    };
    while (next < order.size() || !running.empty()) {
        while (next < order.size() && running.size() < size_t(parallel)) {
            if (!startWorker(jobs, order[next], render, freeCore(), running)) {
                // Out of processes or descriptors: wait for a running worker to free one.
                if (!running.empty())
                    break;
                finish(order[next], decode(""));
            }
            ++next;
        }
        if (running.empty())
            continue;
        pipes.clear();
        for (const Worker &w : running)
            pipes.push_back({w.reportPipe, POLLIN, 0});
        if (poll(pipes.data(), nfds_t(pipes.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            pipes[0].revents = POLLIN; // poll itself failed: read the first pipe, blocking
        }
        for (size_t i = running.size(); i-- > 0;) {
            if (!pipes[i].revents)
                continue;
            Worker &w = running[i];
            char buffer[4096];
            const ssize_t n = read(w.reportPipe, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                w.text.append(buffer, size_t(n));
                std::string report;
                while (w.job != kIdle && takeReport(w, report)) {
                    finish(w.job, decode(report));
                    w.job = kIdle;
                    if (next < order.size() &&
                        writeAll(w.jobPipe, std::to_string(order[next]) + "\n"))
                        w.job = order[next++];
                }
                if (w.job == kIdle && w.jobPipe >= 0) {
                    close(w.jobPipe); // nothing left for it: it ends
                    w.jobPipe = -1;
                }
                continue;
            }
            // The worker has ended: after its last job, or in the middle of one.
            close(w.reportPipe);
            if (w.jobPipe >= 0)
                close(w.jobPipe);
            int status = 0;
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (w.job != kIdle) {
                Report report = decode("");
                report.messages = {"error: " + jobs[w.job].input.named +
                                   ": the renderer stopped abnormally"};
                finish(w.job, report);
            }
            running.erase(running.begin() + std::ptrdiff_t(i));
        }
    }
    signal(SIGPIPE, previousPipeHandler);
    return reports;
}

} // namespace wmfcli
