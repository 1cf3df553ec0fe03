// The converter's files that must not outlive it: the copy of standard input, the metafile a
// compressed input holds, an image on its way to standard output, and the temporary file a
// render writes. Each is removed when the
// process ends normally and when SIGINT, SIGTERM or SIGHUP ends it, after which the signal is
// raised again with its default action.
#pragma once

#include <string>

namespace wmfcli {

enum class ScratchSlot { StandardInput, Inflated, StandardOutput, Render, Count };

// Removes the path, if any is set in the slot, when the process is ended by one of the signals;
// an empty path clears the slot. The path is kept in a fixed buffer: at most 4095 bytes.
void removeOnSignal(ScratchSlot slot, const std::string &path);

// A new empty scratch file under TMPDIR named after stem, with the extension, kept in the slot:
// removed when the process ends or removeScratch empties the slot. Its path with fd open for
// writing, or "" with error set.
std::string scratchFile(ScratchSlot slot, const char *stem, const char *extension, int &fd,
                        std::string &error);

// Removes the slot's file, if any, and clears the slot.
void removeScratch(ScratchSlot slot);

// Copies standard input (a pipe or a file) into a new file, since the plug-in seeks. Its path,
// or "" with error set; the file is removed when the process ends.
std::string standardInputCopy(std::string &error);

// A new empty file for an image of the extension that goes to standard output once written;
// "" with error set. copyToStandardOutput writes it out and removes it.
std::string standardOutputFile(const char *extension, std::string &error);
bool copyToStandardOutput(const std::string &path, std::string &error);

// The text with a scratch path at its start put as "-", as the user named it.
std::string asNamed(const std::string &text, const std::string &path);

} // namespace wmfcli
