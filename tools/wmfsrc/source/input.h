// An input as the user named it on the command line: a file, or - for standard input, which is
// copied into a scratch file first (the plug-in seeks) and named - in every message; and the
// metafile it holds, which for a gzip-compressed input (a .wmz) is inflated into a scratch file
// of its own.
#pragma once

#include <string>
#include <vector>

namespace wmfcli {

struct Input {
    std::string named; // as given: - for standard input
    std::string path;  // the file read: the input itself, or the copy of standard input

    bool isStandardInput() const { return named == "-"; }
    // The text with the copy's path at its start put back as -, as the user named it.
    std::string shown(const std::string &text) const;
};

// Standard input can be read once: false, with the usage error to print, when - is named more
// than once.
bool standardInputOnce(const std::vector<std::string> &named, std::string &error);

// The input as named, standard input copied; false with the reason when the copy failed.
bool openInput(const std::string &named, Input &input, std::string &error);

// The metafile an input holds, for as long as this lives: the input's file itself, or where that
// starts as a gzip stream, the metafile inflated out of it into a scratch file (at most
// kMaxInflatedBytes), which goes with this, at exit, or when a signal ends the process. Messages
// name a compressed input "<named> (gzip-compressed)", so that a stream that holds no metafile
// says so. One at a time in a process: each takes the Inflated scratch slot.
class InputMetafile {
public:
    explicit InputMetafile(const Input &input);
    ~InputMetafile();
    InputMetafile(const InputMetafile &) = delete;
    InputMetafile &operator=(const InputMetafile &) = delete;

    bool ok() const { return error_.empty(); }
    // "<named>: <reason>" when the input could not be inflated.
    const std::string &error() const { return error_; }
    // The metafile to read.
    const std::string &path() const { return path_; }
    bool compressed() const { return compressed_; }
    // The text with the path read at its start put back as the user named the input.
    std::string shown(const std::string &text) const;

private:
    Input input_;
    std::string path_, error_;
    bool compressed_ = false;
};

} // namespace wmfcli
