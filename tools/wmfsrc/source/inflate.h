// Gzip-compressed metafiles, as office documents keep them (.wmz): told by their first bytes and
// inflated into a scratch file, never into memory, up to what the reader can read.
#pragma once

#include <stdint.h>

#include <string>

namespace wmfcli {

// The most a compressed metafile may inflate to: the reader's stream counts its positions in 31
// bits, so it can read no more of a file than this.
constexpr uint64_t kMaxInflatedBytes = 0x7FFFFFFF;

// Whether the file starts as a gzip stream does (1F 8B).
bool isGzip(const std::string &path);

// Inflates the gzip file, member after member as gzip -d does, into a new scratch file in the
// Inflated slot: its path, or "" with error set to the reason, which does not name the file.
// The names and times a gzip header may carry are not used.
std::string inflateToScratch(const std::string &path, std::string &error);

} // namespace wmfcli
