// Where the first record the plug-in could not handle stands in a file, for the warning that
// names it. The plug-in says only that a call failed; the record is found by opening the file
// again cut after fewer records (a META_EOF behind the cut), halving the count each time.
#pragma once

#include <stdint.h>

#include <string>

namespace wmfcli {

struct FailedRecord {
    bool found = false;
    uint64_t offset = 0;   // of the record's header, in bytes from the file's start
    uint16_t function = 0; // its record function
    bool broken = false;   // its size field cannot be right: under 3 words, or past the end
};

// The first record of the file at path whose reading fails, or found false when no cut of the
// file fails (a failure that depends on more than the records before it) or the file cannot be
// walked. Opens the file about log2(records) times, each time with readerBytes for the reader's
// memory, as many as it had when it failed.
FailedRecord findFailedRecord(const std::string &path, uint64_t readerBytes = UINT64_MAX);

// "on the record at byte 1234 (function 0x0F43)", for the warnings.
std::string describeRecord(const FailedRecord &record);

struct PullResult;

// Rewrites the failure warning of a pull of the file at path with where its first failed
// record stands, when that can be found; the reader had readerBytes of memory.
void nameFailedRecord(const std::string &path, PullResult &result,
                      uint64_t readerBytes = UINT64_MAX);

} // namespace wmfcli
