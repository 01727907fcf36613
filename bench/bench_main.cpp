#include "bench_ratio.h"

#include <QCoreApplication>
#if defined(TARNVIK_BENCH_GUI)
#include <QGuiApplication>
#endif

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<std::string, std::string>> &ratios()
{
    static std::vector<std::pair<std::string, std::string>> r;
    return r;
}

/// Prints as usual and keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};
} // namespace

bool addRatio(const std::string &name, const std::string &baseline)
{
    ratios().emplace_back(name, baseline);
    return true;
}

// Qt's SQL plugins want an application object; Google Benchmark's own main has none.
int main(int argc, char **argv)
{
#if defined(TARNVIK_BENCH_GUI)
    // Fonts for the documents it writes; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool header = false;
    for (const auto &[name, baseline] : ratios()) {
        const auto a = reporter.times.find(name);
        const auto b = reporter.times.find(baseline);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
            continue;
        if (!header) {
            std::printf("\nRatios against the baseline of the same run:\n");
            header = true;
        }
        std::printf("  %-45s / %-40s = %7.2f\n", name.c_str(), baseline.c_str(), a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
