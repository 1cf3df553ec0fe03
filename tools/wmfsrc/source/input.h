// An input as the user named it on the command line: a file, or - for standard input, which is
// copied into a scratch file first (the plug-in seeks) and named - in every message.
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

} // namespace wmfcli
