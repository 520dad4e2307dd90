// Decoding one JSON object with many keys: the fast parser's path, and the general parser's path
// (the same text after a byte-order mark, which only the general parser reads). The time per key
// ("ns_per_key") should stay flat as the number of keys grows tenfold.
#include "platform/json/json_decode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string objectOfKeys(long keys, bool byteOrderMark)
{
    std::string text = byteOrderMark ? "\xEF\xBB\xBF{" : "{";
    for (long i = 0; i < keys; ++i) {
        if (i > 0)
            text += ',';
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + '}';
}

void BM_DecodeObject(benchmark::State& state)
{
    const long keys = static_cast<long>(state.range(0));
    const bool general = state.range(1) != 0;
    const std::string text = objectOfKeys(keys, general);
    for (auto _ : state) {
        auto document = kestrune::json::decode(QByteArrayView(text.data(), qsizetype(text.size())));
        if (!document || document->size() != static_cast<size_t>(keys))
            state.SkipWithError("the object did not decode");
        benchmark::DoNotOptimize(document);
    }
    state.counters["bytes"] = double(text.size());
    state.counters["ns_per_key"] =
        benchmark::Counter(double(keys), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(general ? "general parser (after a byte-order mark)" : "fast parser");
}

// Arguments: the number of keys, and 1 for the general parser's path.
BENCHMARK(BM_DecodeObject)
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->ArgNames({"keys", "general"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
