#include <benchmark/benchmark.h>

#include <QCoreApplication>

// Qt's SQL plugins and text codecs want an application object; Google Benchmark's own main has none.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
