#pragma once

#include <string>

/// Asks the benchmark main to print `name` / `baseline` (mean real time) after the run.
/// Names are as Google Benchmark prints them, e.g. "BM_InsertQuestions/10000".
bool addRatio(const std::string &name, const std::string &baseline);

/// Registers a ratio at static-initialisation time, next to the benchmarks it compares.
#define BENCH_RATIO_CAT2(a, b) a##b
#define BENCH_RATIO_CAT(a, b) BENCH_RATIO_CAT2(a, b)
#define BENCH_RATIO(name, baseline)                                                                          \
    [[maybe_unused]] static const bool BENCH_RATIO_CAT(benchRatio_, __LINE__) = addRatio(name, baseline)
