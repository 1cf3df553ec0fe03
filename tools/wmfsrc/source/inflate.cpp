// Inflating a gzip-compressed metafile with zlib into a scratch file, a buffer at a time.
#include "source/inflate.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include <zlib.h>

#include "source/scratch_files.h"

namespace wmfcli {

namespace {

// zlib's reason for the file's last error, without the path it puts in front; empty for none.
std::string gzipError(gzFile in, const std::string &path)
{
    int code;
    const std::string text = gzerror(in, &code);
    if (code == Z_OK)
        return "";
    const std::string prefix = path + ": ";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

} // namespace

bool isGzip(const std::string &path)
{
    unsigned char magic[2] = {};
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool gzip = fread(magic, 1, 2, file) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    fclose(file);
    return gzip;
}

std::string inflateToScratch(const std::string &path, std::string &error)
{
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        error = strerror(errno);
        return "";
    }
    int fd;
    std::string copy = scratchFile(ScratchSlot::Inflated, "wmfsrc-inflated", "wmf", fd, error);
    if (copy.empty()) {
        gzclose(in);
        return "";
    }
    std::vector<char> buffer(size_t(1) << 16);
    uint64_t total = 0;
    for (;;) {
        const int n = gzread(in, buffer.data(), unsigned(buffer.size()));
        if (n < 0) {
            error = "the compressed data is damaged (" + gzipError(in, path) + ")";
            break;
        }
        if (n == 0) {
            // The end of the file before the end of a gzip member is no error to gzread.
            if (const std::string why = gzipError(in, path); !why.empty())
                error = "the compressed data ends early (" + why + ")";
            break;
        }
        total += uint64_t(n);
        if (total > kMaxInflatedBytes) {
            error = "inflates to more than 2 GiB, more than a metafile the reader can read";
            break;
        }
        for (int written = 0; written < n;) {
            const ssize_t w = write(fd, buffer.data() + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                error = copy + ": " + strerror(errno);
                break;
            }
            written += int(w);
        }
        if (!error.empty())
            break;
    }
    gzclose(in);
    close(fd);
    if (!error.empty()) {
        removeScratch(ScratchSlot::Inflated);
        return "";
    }
    return copy;
}

} // namespace wmfcli
