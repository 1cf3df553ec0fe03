// The object table under load: a metafile that creates N objects, then selects random indices
// among them M times, each selection followed by a rectangle. Time per record must not grow with
// N: lookups and reuse cost nothing proportional to the indices ever used.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/workload.h"
#include "host/services.h"
#include "host/streams.h"
#include "tests/support/metafile_builder.h"

namespace {

using namespace wmftest;

Bytes objectTablePicture(int objects, int selections)
{
    std::mt19937 random(42);
    Metafile m;
    for (int i = 0; i < objects; ++i)
        m.pen(0, 1, uint8_t(i), uint8_t(i >> 8), 0);
    // Churn: free a few indices and create them again, lowest first.
    for (int i = 0; i < objects; i += 97)
        m.deleteObject(i);
    for (int i = 0; i < objects; i += 97)
        m.brush(0, 1, 2, 3);
    std::uniform_int_distribution<int> index(0, objects - 1);
    m.rectangle(0, 0, 1, 1);
    for (int i = 0; i < selections; ++i)
        m.select(index(random)).rectangle(0, 0, 2, 2);
    m.eof();
    return m.bare();
}

void ObjectTable(benchmark::State &state)
{
    const int objects = int(state.range(0));
    const int selections = int(state.range(1));
    const Bytes data = objectTablePicture(objects, selections);
    const size_t size = data.size();
    // One stream for every pass: each open rewinds it, so that no pass copies the picture.
    wmfhost::MemoryStream stream(data);
    wmfhost::Services services(false);
    std::vector<uint8_t> rowBuffer;
    const int64_t records = objects + 2 * (objects / 97 + 1) + 2 * int64_t{selections} + 2;
    for (auto _ : state) {
        wmfbench::ReaderCounts counts;
        if (!wmfbench::readerPass(stream.table(), services.table(), rowBuffer, counts)) {
            state.SkipWithError("the picture did not open or a pull failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["records/s"] = benchmark::Counter(double(records) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    state.counters["ns/record"] = benchmark::Counter(double(records) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}

BENCHMARK(ObjectTable)
    ->ArgNames({"objects", "selections"})
    ->Args({1000, 1000000})
    ->Args({10000, 1000000})
    ->Args({30000, 1000000})
    ->Args({30000, 100000})
    ->Unit(benchmark::kMillisecond);

} // namespace
