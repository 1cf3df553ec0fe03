// The benchmark binary's main and its benchmarks over metafiles on disk, registered at run time
// for the files given: Reader/<file>/memory and Reader/<file>/file pull the whole picture out of
// the plug-in through the pooled reference host, MallocReader/<file>/memory and .../file the
// same through the malloc host, Floor/<file>/memory and Floor/<file>/file do the least work any
// reader must on the same bytes through the same stream. Each reports bytes/s, records/s and
// objects/s (the objects the plug-in hands out for the file, for all, so that the rates
// compare).
//
//   wmfsrc-bench --files=PATH[,PATH...] [Google Benchmark flags]
//
// A PATH is a metafile or a folder, whose *.wmf files are taken in name order; the variable
// WMFSRC_BENCH_FILES is read when --files is not given. The ObjectTable benchmarks are always
// there.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/malloc_host.h"
#include "bench/workload.h"
#include "host/services.h"
#include "host/streams.h"

namespace {

struct BenchFile {
    std::string path;
    std::string name; // the file name without .wmf
    uint64_t bytes = 0;
    uint64_t records = 0; // by a header walk
    int64_t objects = -1; // from the first Reader pass; -1 until one has run
};

// The memory stream of the file benchmarked last: one file is held at a time, and each pass
// reopens the same stream rather than copying the file again.
struct LoadedFile {
    std::string path;
    std::unique_ptr<wmfhost::MemoryStream> stream;
};
LoadedFile loaded;

InputStream *memoryStreamOf(const BenchFile &file, std::string &error)
{
    if (loaded.path != file.path) {
        loaded.stream.reset();
        loaded.path.clear();
        std::vector<uint8_t> bytes;
        if (!wmfbench::loadFile(file.path, bytes, error))
            return nullptr;
        loaded.stream = std::make_unique<wmfhost::MemoryStream>(std::move(bytes));
        loaded.path = file.path;
    }
    return loaded.stream->table();
}

// The stream a benchmark reads: the shared memory stream, or a file stream of its own.
struct BenchStream {
    std::unique_ptr<wmfhost::FileStream> file;
    InputStream *table = nullptr;
    std::string error;

    BenchStream(const BenchFile &bench, bool memory)
    {
        if (memory) {
            table = memoryStreamOf(bench, error);
            return;
        }
        file = std::make_unique<wmfhost::FileStream>(bench.path);
        if (file->ok())
            table = file->table();
        else
            error = file->error();
    }
};

void setRates(benchmark::State &state, const BenchFile &file, uint64_t records)
{
    const double passes = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes));
    state.counters["records/s"] = benchmark::Counter(double(records) * passes,
                                                     benchmark::Counter::kIsRate);
    state.counters["objects/s"] = benchmark::Counter(
        double(std::max<int64_t>(file.objects, 0)) * passes, benchmark::Counter::kIsRate);
}

void readerBenchmark(benchmark::State &state, BenchFile *file, bool memory, bool mallocHost)
{
    BenchStream stream(*file, memory);
    if (!stream.table) {
        state.SkipWithError(stream.error.c_str());
        return;
    }
    wmfhost::Services services(false);
    wmfbench::MallocHost plainHost;
    HostServices *host = mallocHost ? plainHost.table() : services.table();
    std::vector<uint8_t> rowBuffer;
    wmfbench::ReaderCounts counts;
    for (auto _ : state) {
        counts = wmfbench::ReaderCounts{};
        if (!wmfbench::readerPass(stream.table, host, rowBuffer, counts)) {
            state.SkipWithError("the picture did not open or a pull failed");
            return;
        }
    }
    file->objects = int64_t(counts.objects);
    setRates(state, *file, file->records);
}

// The objects the plug-in hands out for the file, from one untimed pass when no Reader
// benchmark has run on it yet.
bool learnObjects(BenchFile &file, InputStream *stream)
{
    if (file.objects >= 0)
        return true;
    wmfhost::Services services(false);
    std::vector<uint8_t> rowBuffer;
    wmfbench::ReaderCounts counts;
    if (!wmfbench::readerPass(stream, services.table(), rowBuffer, counts))
        return false;
    file.objects = int64_t(counts.objects);
    return true;
}

void floorBenchmark(benchmark::State &state, BenchFile *file, bool memory)
{
    BenchStream stream(*file, memory);
    if (!stream.table) {
        state.SkipWithError(stream.error.c_str());
        return;
    }
    if (!learnObjects(*file, stream.table)) {
        state.SkipWithError("the plug-in could not pull the picture");
        return;
    }
    wmfhost::Services services(false);
    wmfbench::FloorCounts counts;
    for (auto _ : state) {
        if (!wmfbench::floorPass(stream.table, services.table(), counts)) {
            state.SkipWithError("the floor pass failed");
            return;
        }
        benchmark::DoNotOptimize(counts.checksum);
    }
    if (counts.records != file->records) {
        state.SkipWithError("the floor walked another number of records than the header walk");
        return;
    }
    setRates(state, *file, counts.records);
}

void addPath(const std::string &path, std::vector<std::string> &files)
{
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        files.push_back(path);
        return;
    }
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(path, error))
        if (entry.path().extension() == ".wmf")
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

// BenchFile addresses stay put in a deque while the benchmarks hold them.
std::deque<BenchFile> benchFiles;

bool registerFiles(const std::string &list)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start)
            addPath(list.substr(start, comma - start), paths);
        start = comma + 1;
    }
    for (const std::string &path : paths) {
        BenchFile file;
        file.path = path;
        file.name = std::filesystem::path(path).stem().string();
        std::string error;
        if (!wmfbench::countRecordsInFile(path, file.records, error)) {
            fprintf(stderr, "wmfsrc-bench: %s\n", error.c_str());
            return false;
        }
        file.bytes = std::filesystem::file_size(path);
        benchFiles.push_back(file);
    }
    for (BenchFile &file : benchFiles) {
        for (bool mallocHost : {false, true}) {
            for (bool memory : {true, false}) {
                const std::string suffix = "/" + file.name + (memory ? "/memory" : "/file");
                benchmark::RegisterBenchmark(
                    ((mallocHost ? "MallocReader" : "Reader") + suffix).c_str(), readerBenchmark,
                    &file, memory, mallocHost)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
        for (bool memory : {true, false}) {
            const std::string suffix = "/" + file.name + (memory ? "/memory" : "/file");
            benchmark::RegisterBenchmark(("Floor" + suffix).c_str(), floorBenchmark, &file, memory)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // --files is ours; everything else is Google Benchmark's.
    std::string files;
    if (const char *fromEnvironment = getenv("WMFSRC_BENCH_FILES"))
        files = fromEnvironment;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--files=", 8) == 0)
            files = argv[i] + 8;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!files.empty() && !registerFiles(files))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
