#include "bench_ratio.h"
#include "models/question.h"
#include "platform/json_io.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// The shapes that made reading quadratic: an array of many empty objects (the depth callback
// rescanned the parent after every object) and one object with many keys (ordered_json looks up
// every new key by a linear search), as a question with that many options.
std::string emptyObjects(int n)
{
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += i ? ",{}" : "{}";
    return text + "]";
}

std::string manyKeys(int n)
{
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":\"选项\"";
    return text + "}";
}

void BM_ParseEmptyObjects(benchmark::State &state)
{
    const std::string text = emptyObjects(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

void BM_ParseManyKeys(benchmark::State &state)
{
    const std::string text = manyKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

void BM_DecodeManyOptions(benchmark::State &state)
{
    const QString text = QString::fromStdString(manyKeys(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeOptions(text));
}

// Baseline: nlohmann's plain parser into its unordered json, no depth limit, same text.
void BM_PlainParseEmptyObjectsBaseline(benchmark::State &state)
{
    const std::string text = emptyObjects(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

void BM_PlainParseManyKeysBaseline(benchmark::State &state)
{
    const std::string text = manyKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * qint64(text.size()));
}

} // namespace

BENCHMARK(BM_ParseEmptyObjects)->Arg(10'000)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParseEmptyObjectsBaseline)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(400'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseManyKeys)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainParseManyKeysBaseline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeManyOptions)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_ParseEmptyObjects/400000", "BM_PlainParseEmptyObjectsBaseline/400000");
BENCH_RATIO("BM_ParseManyKeys/100000", "BM_PlainParseManyKeysBaseline/100000");
BENCH_RATIO("BM_ParseEmptyObjects/400000", "BM_ParseEmptyObjects/10000");
BENCH_RATIO("BM_ParseManyKeys/100000", "BM_ParseManyKeys/10000");
