#include "bench_ratio.h"
#include "text/txt_parser_service.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// Pasted text of `count` questions: every other one a choice question with four options and an
// answer line, the rest essays with a two-line stem and a three-line answer.
QString questionBank(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i) {
        if (i % 2) {
            text += QStringLiteral("%1、下列关于细胞结构的说法中，正确的是第%1项\n").arg(i);
            text += QStringLiteral("A. 细胞膜具有选择透过性\nB. 线粒体是有氧呼吸的主要场所\n"
                                   "C) 核糖体没有膜结构\nD）中心体只存在于动物细胞中\n答案：B\n\n");
        } else {
            text += QStringLiteral("%1. 简述光合作用的过程（第%1题）\n　　并说明其意义\n").arg(i);
            text += QStringLiteral("答：光反应在类囊体薄膜上进行\n暗反应在叶绿体基质中进行\n"
                                   "意义：为生物提供有机物和氧气\n\n");
        }
    }
    return text;
}

const QString &bank10k()
{
    static const QString text = questionBank(10'000);
    return text;
}

void BM_ParseQuestionBank(benchmark::State &state)
{
    const QString &text = bank10k();
    for (auto _ : state) {
        QList<ParsedQuestion> parsed = TxtParserService::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
    state.counters["questions"] = double(TxtParserService::parse(text).size());
}

// Baseline: split the same text into lines and count them.
void BM_SplitLinesBaseline(benchmark::State &state)
{
    const QString &text = bank10k();
    for (auto _ : state) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}

} // namespace

BENCHMARK(BM_ParseQuestionBank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLinesBaseline)->Unit(benchmark::kMillisecond);

BENCH_RATIO("BM_ParseQuestionBank", "BM_SplitLinesBaseline");
