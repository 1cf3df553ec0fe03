// The file an output is written into: a temporary file beside its final place, renamed there
// once complete, so that a failed run leaves the old file (or none) and never half a picture;
// a run ended by a signal removes it too.
#pragma once

#include <stdio.h>

#include <string>

#include "draw/byte_sink.h"

namespace wmfcli {

// Whether the two paths name the same existing file.
bool sameFile(const std::string &a, const std::string &b);

class OutputFile : public ByteSink {
public:
    explicit OutputFile(const std::string &target);
    ~OutputFile() override;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    bool ok() const { return file_ != nullptr; }
    // "<target>: <reason>" when it could not be made, written or renamed.
    const std::string &error() const { return error_; }

    bool write(const uint8_t *data, size_t length) override;

    // Closes the file and renames it into place; false with error() set when either fails.
    bool commit();

    // "<target>: <reason>" for a failure while writing: the system's reason when a write had
    // one, otherwise the writer's.
    std::string failure(const std::string &reason) const;

private:
    std::string target_;
    std::string path_;
    std::string error_;
    FILE *file_ = nullptr;
    int writeErrno_ = 0;
    bool created_ = false; // the temporary file exists and is still ours to remove
};

} // namespace wmfcli
