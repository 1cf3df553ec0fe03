// Scratch files: made with mkstemps under TMPDIR, removed at exit and by a signal handler that
// calls only unlink, signal and raise. A worker process ends with _exit and leaves them to its
// parent.
#include "source/scratch_files.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "source/paths.h"

namespace wmfcli {

namespace {

constexpr size_t kSlots = size_t(ScratchSlot::Count);
char paths[kSlots][4096];
volatile sig_atomic_t set[kSlots];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeAll()
{
    for (size_t i = 0; i < kSlots; ++i)
        if (set[i])
            unlink(paths[i]);
}

void onSignal(int number)
{
    removeAll();
    signal(number, SIG_DFL);
    raise(number);
}

void installOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    atexit(removeAll);
    for (int number : kSignals) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        struct sigaction previous;
        // A signal the shell has us ignore (a background job's SIGINT) stays ignored.
        if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(number, &action, nullptr);
    }
}

std::string makeFile(const char *stem, const char *extension, int &fd, std::string &error)
{
    const char *folder = getenv("TMPDIR");
    std::string pattern = joinPath(folder && *folder ? folder : "/tmp",
                                   std::string(stem) + "-XXXXXX." + extension);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemps(name.data(), int(strlen(extension) + 1));
    if (fd < 0) {
        error = pattern + ": " + strerror(errno);
        return "";
    }
    return name.data();
}

} // namespace

void removeOnSignal(ScratchSlot slot, const std::string &path)
{
    installOnce();
    const size_t i = size_t(slot);
    set[i] = 0;
    if (path.empty() || path.size() >= sizeof paths[i])
        return;
    memcpy(paths[i], path.c_str(), path.size() + 1);
    set[i] = 1;
}

std::string scratchFile(ScratchSlot slot, const char *stem, const char *extension, int &fd,
                        std::string &error)
{
    std::string path = makeFile(stem, extension, fd, error);
    if (!path.empty())
        removeOnSignal(slot, path);
    return path;
}

void removeScratch(ScratchSlot slot)
{
    const size_t i = size_t(slot);
    if (set[i])
        unlink(paths[i]);
    removeOnSignal(slot, "");
}

std::string standardInputCopy(std::string &error)
{
    int fd;
    const std::string path = scratchFile(ScratchSlot::StandardInput, "wmfsrc-stdin", "wmf", fd,
                                         error);
    if (path.empty())
        return "";
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::string("-: ") + strerror(errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = write(fd, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                error = path + ": " + strerror(errno);
                break;
            }
            written += w;
        }
        if (!error.empty())
            break;
    }
    close(fd);
    return error.empty() ? path : "";
}

std::string standardOutputFile(const char *extension, std::string &error)
{
    int fd;
    std::string path = scratchFile(ScratchSlot::StandardOutput, "wmfsrc-stdout", extension, fd,
                                   error);
    if (!path.empty())
        close(fd);
    return path;
}

bool copyToStandardOutput(const std::string &path, std::string &error)
{
    FILE *in = fopen(path.c_str(), "rb");
    if (!in) {
        error = path + ": " + strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = fwrite(buffer, 1, n, stdout) == n;
    fclose(in);
    ok = fflush(stdout) == 0 && ok;
    if (!ok)
        error = std::string("-: ") + strerror(errno);
    unlink(path.c_str());
    removeOnSignal(ScratchSlot::StandardOutput, "");
    return ok;
}

std::string asNamed(const std::string &text, const std::string &path)
{
    if (path.empty() || text.compare(0, path.size(), path) != 0)
        return text;
    return "-" + text.substr(path.size());
}

} // namespace wmfcli
