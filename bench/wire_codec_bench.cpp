// Decoding a DisplacementRecord of 1,000 to 100,000 rows, the largest message the
// native library posts: time and heap both grow linearly with the rows.

#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/signals/displacement_record.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

// The rows are built and serialized before the timed loop, so only deserializing is timed. One
// decode ahead of the loop has heap readings taken around it and its row count checked; the loop
// then decodes the same bytes again in each iteration.
std::vector<std::uint8_t> encodedRows(std::int64_t rows)
{
    bindings::DisplacementRecord record;
    record.records.reserve(static_cast<std::size_t>(rows));
    for (std::int64_t i = 0; i < rows; ++i) {
        record.records.push_back({.targetId = "target-" + std::to_string(i % 16),
                                  .ts = 1'700'000'000'000 + i * 1000,
                                  .sigmaX = 0.01 * static_cast<double>(i % 7),
                                  .sigmaY = 0.02,
                                  .x = 1.5,
                                  .y = -0.5,
                                  .r = 0.25,
                                  .filtered = i % 2 == 0,
                                  .inserted = false});
    }
    return bindings::compactSerialize(record);
}

void BM_DecodeDisplacementRecord(benchmark::State& state)
{
    const std::int64_t rows = state.range(0);
    const auto bytes = encodedRows(rows);
    // Heap taken by one decoded value, where the allocator reports it (not under
    // AddressSanitizer).
    const auto before = mallinfo2().uordblks;
    {
        // The bytes already exist when the first reading is taken, so they don't count in the
        // growth. The value must still be alive at the second reading; the block then frees it
        // before the timed loop.
        const auto decoded = bindings::compactDeserialize<bindings::DisplacementRecord>(bytes);
        const auto after = mallinfo2().uordblks;
        // Both readings are unsigned: without this test, a second one below the first would wrap
        // to a huge figure. The counter is left out instead.
        if (after > before)
            state.counters["heap_bytes_per_row"] = static_cast<double>(after - before) / static_cast<double>(rows);
        if (decoded.records.size() != static_cast<std::size_t>(rows))
            state.SkipWithError("wrong row count");
    }
    for (auto _ : state) {
        auto decoded = bindings::compactDeserialize<bindings::DisplacementRecord>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    // Gives the complexity fit below its N, the rows of this run.
    state.SetComplexityN(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.counters["wire_bytes_per_row"] = static_cast<double>(bytes.size()) / static_cast<double>(rows);
}

// Steps by ten through 1,000, 10,000 and 100,000 rows, and fits the times to a straight line in N.
BENCHMARK(BM_DecodeDisplacementRecord)->RangeMultiplier(10)->Range(1'000, 100'000)->Complexity(benchmark::oN);

}  // namespace
