#include "bench_ratio.h"
#include "platform/clock.h"

#ifdef TARNVIK_BENCH_GUI
#include "app.h"
#include "main_window.h"

#include <QApplication>
#else
#include <QCoreApplication>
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

/// Prints as usual and keeps each benchmark's mean time per iteration over all its repetitions
/// (one repetition alone swings too much on a shared machine to compare).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            auto &[sum, count] = m_sums[run.run_name.str()];
            sum += run.GetAdjustedRealTime();
            ++count;
        }
    }
    double mean(const std::string &name) const
    {
        const auto it = m_sums.find(name);
        return it == m_sums.end() || it->second.second == 0 ? -1 : it->second.first / it->second.second;
    }

private:
    std::map<std::string, std::pair<double, int>> m_sums;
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
    // As the programs measured do.
    Clock::pinTimeZone();
#ifdef TARNVIK_BENCH_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow::prepare(app);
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
        const double a = reporter.mean(name);
        const double b = reporter.mean(baseline);
        if (a < 0 || b <= 0)
            continue;
        if (!header) {
            std::printf("\nRatios against the baseline of the same run:\n");
            header = true;
        }
        std::printf("  %-45s / %-40s = %7.2f\n", name.c_str(), baseline.c_str(), a / b);
    }
    benchmark::Shutdown();
    return 0;
}
