// Writing an output through a temporary file renamed into place.
#include "convert/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "source/scratch_files.h"

namespace wmfcli {

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFile::OutputFile(const std::string &target) : target_(target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0) {
            created_ = true;
            removeOnSignal(ScratchSlot::Render, path_);
            file_ = fdopen(fd, "wb");
            if (!file_)
                close(fd);
        }
        break;
    }
    if (!file_)
        error_ = target + ": " + strerror(errno);
}

OutputFile::~OutputFile()
{
    if (file_)
        fclose(file_);
    if (created_)
        unlink(path_.c_str());
    removeOnSignal(ScratchSlot::Render, "");
}

bool OutputFile::write(const uint8_t *data, size_t length)
{
    if (fwrite(data, 1, length, file_) == length)
        return true;
    writeErrno_ = errno;
    return false;
}

bool OutputFile::commit()
{
    const bool closed = fclose(file_) == 0;
    const int closeErrno = errno;
    file_ = nullptr;
    if (!closed || writeErrno_) {
        error_ = target_ + ": " + strerror(writeErrno_ ? writeErrno_ : closeErrno);
        return false;
    }
    removeOnSignal(ScratchSlot::Render, "");
    if (rename(path_.c_str(), target_.c_str()) != 0) {
        error_ = target_ + ": " + strerror(errno);
        return false;
    }
    created_ = false;
    return true;
}

std::string OutputFile::failure(const std::string &reason) const
{
    return target_ + ": " + (writeErrno_ ? strerror(writeErrno_) : reason);
}

} // namespace wmfcli
