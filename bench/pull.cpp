// wmfsrc-pull: the small driver of the benchmark passes, for the i386 build (which has no
// Google Benchmark), for peak-memory measurements and for instruction counts under callgrind.
//
//   wmfsrc-pull [--floor] [--memory] [--malloc-host] [--passes N] [--count-allocations] FILE
//
// Runs the Reader pass (or with --floor the Floor pass) N times (default 1) over FILE through
// the reference host's file stream (or with --memory its memory stream, the file loaded
// first), with the host's tracking off (or with --malloc-host through the malloc host), and
// prints one line of key=value fields: the mode, the stream, the host, the file's bytes, its
// records, what the pass counted and the median wall time of a pass. The Floor pass counts the
// records it walks; the plug-in does not tell its records, so the Reader line gives those of a
// header walk over the file, done before the passes.
//
// With --count-allocations the host tracks its blocks (which makes its calls slow, so the time
// says nothing) and the line adds the allocation attempts of the passes and the blocks they made
// of each kind.
//
// Only readerPass and floorPass run between the timings, so that callgrind's
// --toggle-collect on them counts the passes and nothing else.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/malloc_host.h"
#include "bench/workload.h"
#include "host/services.h"
#include "host/streams.h"

namespace {

int usage()
{
    fprintf(stderr, "usage: wmfsrc-pull [--floor] [--memory] [--malloc-host] [--passes N]"
                    " [--count-allocations] FILE\n");
    return 2;
}

bool recordsOfFile(const std::string &path, uint64_t &records)
{
    std::string error;
    if (wmfbench::countRecordsInFile(path, records, error))
        return true;
    fprintf(stderr, "wmfsrc-pull: %s\n", error.c_str());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    bool floor = false, memory = false, mallocHost = false, countAllocations = false;
    int passes = 1;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--floor") == 0)
            floor = true;
        else if (strcmp(argv[i], "--memory") == 0)
            memory = true;
        else if (strcmp(argv[i], "--malloc-host") == 0)
            mallocHost = true;
        else if (strcmp(argv[i], "--count-allocations") == 0)
            countAllocations = true;
        else if (strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            passes = atoi(argv[++i]);
        else if (argv[i][0] != '-' && !path)
            path = argv[i];
        else
            return usage();
    }
    // The malloc host counts nothing.
    if (!path || passes < 1 || (mallocHost && countAllocations))
        return usage();

    uint64_t fileRecords = 0;
    if (!floor && !recordsOfFile(path, fileRecords))
        return 1;

    std::unique_ptr<wmfhost::MemoryStream> memoryStream;
    std::unique_ptr<wmfhost::FileStream> fileStream;
    InputStream *stream;
    uint64_t bytes;
    if (memory) {
        std::vector<uint8_t> data;
        std::string error;
        if (!wmfbench::loadFile(path, data, error)) {
            fprintf(stderr, "wmfsrc-pull: %s\n", error.c_str());
            return 1;
        }
        bytes = data.size();
        memoryStream = std::make_unique<wmfhost::MemoryStream>(std::move(data));
        stream = memoryStream->table();
    } else {
        fileStream = std::make_unique<wmfhost::FileStream>(path);
        if (!fileStream->ok()) {
            fprintf(stderr, "wmfsrc-pull: %s\n", fileStream->error().c_str());
            return 1;
        }
        FILE *file = fopen(path, "rb");
        fseek(file, 0, SEEK_END);
        bytes = uint64_t(ftell(file));
        fclose(file);
        stream = fileStream->table();
    }

    wmfhost::Services services(countAllocations);
    wmfbench::MallocHost plainHost;
    HostServices *table = mallocHost ? plainHost.table() : services.table();
    std::vector<uint8_t> rowBuffer;
    std::vector<double> seconds;
    wmfbench::ReaderCounts reader;
    wmfbench::FloorCounts floorCounts;
    for (int pass = 0; pass < passes; ++pass) {
        reader = wmfbench::ReaderCounts{};
        const auto start = std::chrono::steady_clock::now();
        const bool ok = floor ? wmfbench::floorPass(stream, table, floorCounts)
                              : wmfbench::readerPass(stream, table, rowBuffer, reader);
        const auto stop = std::chrono::steady_clock::now();
        if (!ok) {
            fprintf(stderr, "wmfsrc-pull: %s: the %s pass failed\n", path,
                    floor ? "Floor" : "Reader");
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const size_t n = seconds.size();
    const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;

    printf("mode=%s stream=%s host=%s bytes=%llu records=%llu", floor ? "floor" : "reader",
           memory ? "memory" : "file", mallocHost ? "malloc" : "pooled",
           static_cast<unsigned long long>(bytes),
           static_cast<unsigned long long>(floor ? floorCounts.records : fileRecords));
    if (floor)
        printf(" points=%llu checksum=%llu", static_cast<unsigned long long>(floorCounts.points),
               static_cast<unsigned long long>(floorCounts.checksum));
    else
        printf(" objects=%llu images=%llu rows=%llu",
               static_cast<unsigned long long>(reader.objects),
               static_cast<unsigned long long>(reader.images),
               static_cast<unsigned long long>(reader.rows));
    printf(" passes=%d median_s=%.6f mb_per_s=%.1f", passes, median, double(bytes) / 1e6 / median);
    if (countAllocations) {
        const wmfhost::BlockCounts made = services.blocksMade();
        printf(" allocations=%llu made_objects=%llu made_memory=%llu made_point_lists=%llu"
               " made_colour_tables=%llu made_scan_lists=%llu made_scan_spans=%llu"
               " made_queues=%llu made_image_storage=%llu",
               static_cast<unsigned long long>(services.allocationCount()),
               static_cast<unsigned long long>(made.objects),
               static_cast<unsigned long long>(made.memory),
               static_cast<unsigned long long>(made.pointLists),
               static_cast<unsigned long long>(made.colorTables),
               static_cast<unsigned long long>(made.scanLists),
               static_cast<unsigned long long>(made.scanSpans),
               static_cast<unsigned long long>(made.queues),
               static_cast<unsigned long long>(made.imageStorage));
    }
    printf("\n");
    return 0;
}
