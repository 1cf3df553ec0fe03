// wmfsrc render: metafiles to PNG, SVG or PDF. One input goes to the file named by -o, or into
// the folder -o names; several inputs go into a folder, each as its own name with the format's
// extension. With several inputs the files are rendered by -j worker processes, each taking
// file after file (sources share nothing; a worker that dies takes only its current file along),
// with a progress bar on a terminal or a line per file otherwise, and a summary at the end. By
// default there are as many workers as the cores, and as the available memory holds surfaces of
// the largest size one render may make; as many workers as cores keep to a core each.
#include "app/commands.h"

#include <errno.h>
#include <getopt.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/render_file.h"
#include "source/damage.h"
#include "source/input.h"
#include "source/scratch_files.h"

namespace wmfcli {

namespace {

struct RenderArgs {
    std::vector<std::string> inputs;
    std::string output;
    RenderOptions options;
    ImageFormat folderFormat = ImageFormat::Png;
    const char *folderExtension = "png";
    int jobs = 0; // 0: as many as defaultWorkers gives
};

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder and any missing parents, as mkdir -p does.
bool makeFolders(const std::string &path)
{
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!isFolder(part) && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

std::string stem(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A number from low to high, whole when whole is set.
bool parseNumber(const char *text, double low, double high, bool whole, double &value)
{
    char *end = nullptr;
    value = strtod(text, &end);
    return *text && end && *end == '\0' && value >= low && value <= high &&
           (!whole || value == double(int64_t(value)));
}

// A byte count with an optional K, M or G (binary) suffix, at least 1 KiB.
bool parseBytes(const std::string &text, uint64_t &bytes)
{
    static const struct {
        char suffix;
        int shift;
    } units[] = {{'K', 10}, {'k', 10}, {'M', 20}, {'m', 20}, {'G', 30}, {'g', 30}};
    std::string digits = text;
    int shift = 0;
    for (const auto &unit : units)
        if (!digits.empty() && digits.back() == unit.suffix) {
            digits.pop_back();
            shift = unit.shift;
        }
    char *end = nullptr;
    const double value = strtod(digits.c_str(), &end);
    if (digits.empty() || !end || *end != '\0')
        return false;
    const double total = value * double(uint64_t(1) << shift);
    if (!(total >= 1024 && total <= 0x1p62))
        return false;
    bytes = uint64_t(total);
    return true;
}

// #RRGGBB, or one of the names.
bool parseBackground(const std::string &text, Background &background)
{
    static const struct {
        const char *name;
        Background background;
    } kNames[] = {
        {"white", {true, 1, 1, 1}},
        {"black", {true, 0, 0, 0}},
        {"none", {false, 1, 1, 1}},
    };
    for (const auto &entry : kNames)
        if (text == entry.name) {
            background = entry.background;
            return true;
        }
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    const unsigned long rgb = strtoul(text.c_str() + 1, nullptr, 16);
    background = {true, double((rgb >> 16) & 255) / 255, double((rgb >> 8) & 255) / 255,
                  double(rgb & 255) / 255};
    return true;
}

const char kUsage[] =
    "usage: wmfsrc render FILE... -o OUT [options]\n"
    "  -o, --output OUT         a .png, .svg or .pdf file, or a folder (several inputs need one)\n"
    "  -d, --dpi N              pixels to the inch of a PNG, 1 to 9600 (96)\n"
    "  -w, --width N            fit a PNG into N pixels wide, 1 to 32767\n"
    "  -H, --height N           fit a PNG into N pixels high, 1 to 32767\n"
    "      --max-memory N[K|M|G] the bytes a PNG's image may take (512M)\n"
    "      --bounds frame|objects  frame by the header, or by what the picture draws\n"
    "  -f, --format png|svg|pdf the format of the files written into a folder (png)\n"
    "  -j, --jobs N             worker processes for several inputs, 1 to 1024\n"
    "      --background COLOR   the page of a PNG or SVG: #RRGGBB, white, black or none\n"
    "                           (transparent); white unless given, always white in a PDF\n"
    "      --hairlines exact|pixel  pens keep their width however small the picture\n"
    "                           is shown (exact), or are at least one output pixel wide,\n"
    "                           as a screen shows them (pixel)\n"
    "      --strict             stop a file at the first record that could not be handled\n"
    "  -h, --help               this text\n";

int usage()
{
    fputs(kUsage, stderr);
    return 2;
}

int badValue(const char *option, const char *value, const char *what, const char *range)
{
    fprintf(stderr, "wmfsrc render: %s: %s is not %s; give %s\n", option, value, what, range);
    return 2;
}

// 0 on success, -1 after --help, otherwise the exit status for a usage error.
int parseArgs(int argc, char **argv, RenderArgs &r)
{
    enum { kMaxMemory = 256, kBounds, kStrict, kBackground, kHairlines };
    static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                      {"dpi", required_argument, nullptr, 'd'},
                                      {"width", required_argument, nullptr, 'w'},
                                      {"height", required_argument, nullptr, 'H'},
                                      {"max-memory", required_argument, nullptr, kMaxMemory},
                                      {"bounds", required_argument, nullptr, kBounds},
                                      {"format", required_argument, nullptr, 'f'},
                                      {"jobs", required_argument, nullptr, 'j'},
                                      {"strict", no_argument, nullptr, kStrict},
                                      {"background", required_argument, nullptr, kBackground},
                                      {"hairlines", required_argument, nullptr, kHairlines},
                                      {"help", no_argument, nullptr, 'h'},
                                      {}};
    static const struct {
        int option;
        const char *name, *what, *range;
        double low, high;
        bool whole;
        void (*set)(RenderArgs &r, double value);
    } kNumbers[] = {
        {'d', "--dpi", "a resolution", "1 to 9600", 1, 9600, false,
         [](RenderArgs &r, double v) { r.options.dpi = v; }},
        {'w', "--width", "a width in pixels", "1 to 32767", 1, 32767, true,
         [](RenderArgs &r, double v) { r.options.width = int32_t(v); }},
        {'H', "--height", "a height in pixels", "1 to 32767", 1, 32767, true,
         [](RenderArgs &r, double v) { r.options.height = int32_t(v); }},
        {'j', "-j", "a number of workers", "1 to 1024", 1, 1024, true,
         [](RenderArgs &r, double v) { r.jobs = int(v); }},
    };
    for (int c; (c = getopt_long(argc, argv, "o:d:w:H:f:j:h", kOptions, nullptr)) != -1;) {
        const auto number = std::find_if(std::begin(kNumbers), std::end(kNumbers),
                                         [c](const auto &n) { return n.option == c; });
        if (number != std::end(kNumbers)) {
            double value;
            if (!parseNumber(optarg, number->low, number->high, number->whole, value))
                return badValue(number->name, optarg, number->what, number->range);
            number->set(r, value);
            continue;
        }
        switch (c) {
        case 'o':
            r.output = optarg;
            break;
        case kMaxMemory:
            if (!parseBytes(optarg, r.options.maxMemory))
                return badValue("--max-memory", optarg, "a memory size",
                                "1K or more, a number of bytes with K, M or G");
            break;
        case 'f': {
            const std::string name = optarg;
            if (name != "png" && name != "svg" && name != "pdf")
                return badValue("--format", optarg, "a format", "png, svg or pdf");
            r.folderExtension = name == "svg" ? "svg" : name == "pdf" ? "pdf" : "png";
            formatFromPath(std::string("x.") + r.folderExtension, r.folderFormat);
            break;
        }
        case kBounds: {
            const std::string name = optarg;
            if (name != "frame" && name != "objects")
                return badValue("--bounds", optarg, "a frame", "frame or objects");
            r.options.boundsByObjects = name == "objects";
            break;
        }
        case kHairlines: {
            const std::string name = optarg;
            if (name != "exact" && name != "pixel")
                return badValue("--hairlines", optarg, "a line rule", "exact or pixel");
            r.options.pixelHairlines = name == "pixel";
            break;
        }
        case kStrict:
            r.options.strict = true;
            break;
        case kBackground:
            if (!parseBackground(optarg, r.options.background))
                return badValue("--background", optarg, "a colour",
                                "#RRGGBB, white, black or none");
            break;
        case 'h':
            fputs(kUsage, stdout);
            return -1;
        default:
            return usage();
        }
    }
    r.inputs.assign(argv + optind, argv + argc);
    if (r.inputs.empty() || r.output.empty())
        return usage();
    return 0;
}

struct Job {
    Input input;
    std::string output;
    ImageFormat format;
};

// Where each input goes: 0, or with a message 2 when the arguments cannot go together and 1
// when a file or folder cannot be made. An input of -
// is standard input, copied into a file first; an output of - is standard output, by
// --format, for one input only.
int planJobs(const RenderArgs &r, std::vector<Job> &jobs)
{
    ImageFormat format;
    std::string error;
    if (!standardInputOnce(r.inputs, error)) {
        fprintf(stderr, "wmfsrc render: %s\n", error.c_str());
        return 2;
    }
    // Standard input is copied once, before any output is made.
    Input standardInput;
    if (std::count(r.inputs.begin(), r.inputs.end(), "-") &&
        !openInput("-", standardInput, error)) {
        fprintf(stderr, "wmfsrc render: %s\n", error.c_str());
        return 1;
    }
    auto input = [&](const std::string &named) {
        return named == "-" ? standardInput : Input{named, named};
    };
    if (r.output == "-") {
        if (r.inputs.size() != 1) {
            fprintf(stderr, "wmfsrc render: several inputs cannot all go to standard output\n");
            return 2;
        }
        const std::string file = standardOutputFile(r.folderExtension, error);
        if (file.empty()) {
            fprintf(stderr, "wmfsrc render: %s\n", error.c_str());
            return 1;
        }
        jobs.push_back({input(r.inputs[0]), file, r.folderFormat});
        return 0;
    }
    if (r.inputs.size() == 1 && !isFolder(r.output)) {
        if (!formatFromPath(r.output, format)) {
            fprintf(stderr, "wmfsrc render: %s: name the output .png, .svg or .pdf, or a folder\n",
                    r.output.c_str());
            return 2;
        }
        jobs.push_back({input(r.inputs[0]), r.output, format});
        return 0;
    }
    if (!isFolder(r.output) && formatFromPath(r.output, format)) {
        fprintf(stderr, "wmfsrc render: %s: several inputs need a folder for -o\n",
                r.output.c_str());
        return 2;
    }
    if (!makeFolders(r.output)) {
        fprintf(stderr, "wmfsrc render: %s: %s\n", r.output.c_str(), strerror(errno));
        return 1;
    }
    // Inputs of the same name from different folders get a number, not each other's output.
    std::map<std::string, int> taken;
    for (const std::string &named : r.inputs) {
        std::string name = named == "-" ? "stdin" : stem(named);
        if (int n = taken[name]++)
            name += "-" + std::to_string(n + 1);
        jobs.push_back(
            {input(named), r.output + "/" + name + "." + r.folderExtension, r.folderFormat});
    }
    return 0;
}

// One file's outcome as the worker reports it: a status line, then the messages.
struct Report {
    bool failed = false;
    uint64_t objects = 0;
    std::vector<std::string> messages;
};

Report renderJob(const Job &job, const RenderOptions &options)
{
    RenderOutcome outcome = renderFile(job.input.path, job.output, job.format, options);
    nameFailedRecord(job.input.path, outcome.pull);
    Report report;
    report.objects = outcome.pull.objects;
    const std::string &input = job.input.named;
    if (!outcome.written) {
        report.failed = true;
        report.messages.push_back("error: " + job.input.shown(outcome.error));
        return report;
    }
    if (!outcome.sizeWarning.empty())
        report.messages.push_back("warning: " + input + ": " + outcome.sizeWarning);
    for (const std::string &warning : outcome.pull.warnings)
        report.messages.push_back("warning: " + input + ": " + warning);
    // With --strict a picture cut short counts as failed; what came before it stays written.
    if (options.strict && outcome.pull.cutShort()) {
        report.failed = true;
        report.messages.push_back("error: " + input +
                                  ": cut short by a record that could not be handled (--strict)");
    }
    return report;
}

std::string encode(const Report &r)
{
    std::string out = std::string(r.failed ? "F " : "O ") + std::to_string(r.objects) + "\n";
    for (const std::string &m : r.messages)
        out += m + "\n";
    return out;
}

Report decode(const std::string &text)
{
    Report r;
    r.failed = text.empty() || text[0] != 'O';
    size_t line = text.find('\n');
    if (text.size() > 2)
        r.objects = strtoull(text.c_str() + 2, nullptr, 10);
    while (line != std::string::npos && line + 1 < text.size()) {
        const size_t next = text.find('\n', line + 1);
        r.messages.push_back(text.substr(line + 1, next - line - 1));
        line = next;
    }
    if (text.empty())
        r.messages.push_back("error: the worker stopped without a report");
    return r;
}

class Progress {
public:
    Progress(size_t total, bool toStandardOutput)
        : total_(total), bar_(total > 1 && isatty(STDERR_FILENO)), stdout_(toStandardOutput)
    {
    }
    void done(const Job &job, const Report &report)
    {
        ++done_;
        failed_ += report.failed;
        if (bar_)
            fputs("\r\033[K", stderr);
        for (const std::string &m : report.messages)
            fprintf(stderr, "wmfsrc: %s\n", m.c_str());
        if (!bar_ && !report.failed)
            fprintf(stderr, "wmfsrc: %s -> %s (%llu objects)\n", job.input.named.c_str(),
                    stdout_ ? "-" : job.output.c_str(),
                    static_cast<unsigned long long>(report.objects));
        if (bar_) {
            const size_t width = 30, filled = width * done_ / total_;
            fprintf(stderr, "[%s%s] %zu/%zu files, %zu failed", std::string(filled, '#').c_str(),
                    std::string(width - filled, '.').c_str(), done_, total_, failed_);
            if (done_ == total_)
                fputc('\n', stderr);
        }
        fflush(stderr);
    }

private:
    size_t total_, done_ = 0, failed_ = 0;
    bool bar_, stdout_;
};

// The cores this process may run on, by number; empty when the system does not say.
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

// The workers a batch gets unless -j says: one per core this process may run on, and no more
// than the available memory holds surfaces of the largest size one render may make.
int defaultWorkers(const RenderOptions &options)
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
    const uint64_t byMemory = options.maxMemory ? available / options.maxMemory : cores;
    return int(std::max<uint64_t>(1, std::min(cores, byMemory)));
}

// A worker process renders one job after another: the parent writes each job's number into
// its job pipe as the one before ends, and the worker writes each report into its report pipe,
// its length on a line of its own ahead of it. Starting a process, and the font set-up of its
// first text, is then paid once a worker rather than once a file.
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
[[noreturn]] void workerLoop(const std::vector<Job> &jobs, const RenderOptions &options,
                             int jobPipe, int reportPipe)
{
    FILE *in = fdopen(jobPipe, "r");
    char line[32];
    while (in && fgets(line, sizeof line, in)) {
        const size_t index = strtoull(line, nullptr, 10);
        if (index >= jobs.size())
            break;
        const std::string report = encode(renderJob(jobs[index], options));
        if (!writeAll(reportPipe, std::to_string(report.size()) + "\n" + report))
            break;
    }
    _exit(0);
}

// Forks a worker that keeps to core (-1: any) and hands it the job; false when no pipe or
// process could be made.
bool startWorker(const std::vector<Job> &jobs, size_t index, const RenderOptions &options, int core,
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
        workerLoop(jobs, options, jobFds[0], reportFds[1]);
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

// The order jobs are handed out in: the largest inputs first, so that no long file starts last
// and holds up the end of the batch; inputs of the same size in their own order.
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

// Renders the jobs in at most parallel worker processes. Every report pipe is read as its bytes
// come, so no worker waits on a full pipe, and each report goes to the progress as its file
// ends, whichever that is; the reports come back in the jobs' order. A worker that dies takes
// only the file it was rendering with it (reported as stopped abnormally); another takes its
// place while files remain.
std::vector<Report> renderInWorkers(const std::vector<Job> &jobs, const RenderOptions &options,
                                    int parallel, Progress &progress)
{
    std::vector<Report> reports(jobs.size());
    const std::vector<size_t> order = dispatchOrder(jobs);
    // fontconfig's configuration and font list, loaded once here, are shared by every worker
    // forked after it instead of parsed again in each (about 10 ms of a worker's start). This
    // starts no thread, so forking after it stays safe; Pango, which does, starts in the workers.
    FcInit();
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
            if (!startWorker(jobs, order[next], options, freeCore(), running)) {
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

} // namespace

int runRender(int argc, char **argv)
{
    RenderArgs r;
    if (int status = parseArgs(argc, argv, r))
        return status < 0 ? 0 : status;
    std::vector<Job> jobs;
    if (int status = planJobs(r, jobs))
        return status;
    Progress progress(jobs.size(), r.output == "-");
    std::vector<Report> reports;
    const int parallel = r.jobs > 0 ? r.jobs : defaultWorkers(r.options);
    if (jobs.size() == 1 || parallel <= 1) {
        for (const Job &job : jobs) {
            reports.push_back(renderJob(job, r.options));
            progress.done(job, reports.back());
        }
    } else {
        reports = renderInWorkers(jobs, r.options, parallel, progress);
    }
    size_t failed = 0, warned = 0;
    for (const Report &report : reports) {
        failed += report.failed;
        warned += !report.failed && !report.messages.empty();
    }
    if (jobs.size() > 1) {
        fprintf(stderr, "wmfsrc: %zu files: %zu rendered, %zu with warnings, %zu failed\n",
                jobs.size(), jobs.size() - failed, warned, failed);
        for (size_t i = 0; i < jobs.size(); ++i)
            if (reports[i].failed)
                fprintf(stderr, "wmfsrc: failed: %s\n", jobs[i].input.named.c_str());
    }
    if (r.output == "-" && !failed) {
        std::string error;
        if (!copyToStandardOutput(jobs[0].output, error)) {
            fprintf(stderr, "wmfsrc render: %s\n", error.c_str());
            return 1;
        }
    }
    return failed ? 1 : 0;
}

} // namespace wmfcli
