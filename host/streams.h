// The reference host's input streams: an InputStream over bytes in memory and one over a file,
// each with switches that strip or break its operations and counts of the calls it received.
#pragma once

#include "wmfsrc/host.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wmfhost {

struct StreamSwitches {
    bool noOpen = false;         // the streamOpen slot is null
    bool noClose = false;        // the streamClose slot is null
    bool failOpen = false;       // streamOpen returns 0
    int32_t maxReadChunk = 0;    // >0: each streamRead delivers at most this many bytes
    int32_t failSeeksAfter = -1; // >=0: seeks after that many successful ones return 0
};

// Calls received through the table.
struct StreamCounts {
    int opens = 0;
    int closes = 0;
    int reads = 0;
    int64_t bytesRead = 0;
    int seeks = 0;
    int tells = 0;
    int successfulSeeks = 0;
};

// Both streams put the table first and stay standard-layout, so that each slot recovers its
// stream from the table pointer.
class MemoryStream {
public:
    explicit MemoryStream(std::vector<uint8_t> bytes, StreamSwitches switches = {});
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    InputStream *table() { return &table_; }
    const StreamCounts &counts() const { return counts_; }
    int32_t position() const { return position_; }

private:
    static int32_t open(InputStream *table);
    static int32_t read(InputStream *table, void *dst, int32_t count);
    static int32_t seek(InputStream *table, int32_t offset, int32_t whence);
    static int32_t tell(InputStream *table);
    static int32_t close(InputStream *table);

    InputStream table_;
    StreamSwitches switches_;
    StreamCounts counts_;
    std::vector<uint8_t> bytes_;
    int32_t size_; // the bytes a stream position can reach
    int32_t position_ = 0;
};

// The file is opened by the constructor and closed by the destructor; streamOpen rewinds it and
// streamClose only counts, so that the same stream can be read by several sources in turn.
class FileStream {
public:
    explicit FileStream(const std::string &path, StreamSwitches switches = {});
    ~FileStream();
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    // Whether the file could be opened; error() names the file and the system's reason if not.
    bool ok() const { return file_ != nullptr; }
    const std::string &error() const { return error_; }

    InputStream *table() { return &table_; }
    const StreamCounts &counts() const { return counts_; }
    int32_t position() const;

private:
    static int32_t open(InputStream *table);
    static int32_t read(InputStream *table, void *dst, int32_t count);
    static int32_t seek(InputStream *table, int32_t offset, int32_t whence);
    static int32_t tell(InputStream *table);
    static int32_t close(InputStream *table);

    InputStream table_;
    StreamSwitches switches_;
    StreamCounts counts_;
    std::FILE *file_;
    std::string error_;
};

} // namespace wmfhost
