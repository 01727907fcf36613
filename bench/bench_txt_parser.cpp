#include "bench_ratio.h"
#include "text/bank_reader.h"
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

// The same kind of bank as pasted from documents and web pages: "1．" and "【例 N】", two options a
// line or bracketed ones on one line, 参考答案 and 【答案】, an explanation after each question, and
// markdown headings with code blocks.
QString pastedBank(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i) {
        switch (i % 3) {
        case 0:
            text += QStringLiteral("%1．下列关于细胞结构的说法中，正确的是（ ）\n").arg(i);
            text += QStringLiteral("A．细胞膜具有选择透过性　　B．线粒体是有氧呼吸的主要场所\n"
                                   "C．核糖体没有膜结构　　D．中心体只存在于动物细胞中\n参考答案：B\n"
                                   "解析：线粒体是有氧呼吸的主要场所，\n其余说法均不完整。\n\n");
            break;
        case 1:
            text += QStringLiteral("【例 %1】以太网采用的介质访问控制方法是（ ）。\n").arg(i);
            text += QStringLiteral("(A) CSMA/CD (B) CSMA/CA (C) 令牌环 (D) 令牌总线\n【答案】A\n"
                                   "【解析】传统以太网使用带冲突检测的载波监听多路访问。\n\n");
            break;
        default:
            text += QStringLiteral("### 题目%1：下面代码的输出是\n```\nprint(2 ** 10)\n```\n").arg(i);
            text += QStringLiteral("A. 1024 B. 20 C. 100 D. 报错\n**答案：A** — 2 的 10 次方\n\n");
            break;
        }
    }
    return text;
}

const QString &pasted10k()
{
    static const QString text = pastedBank(10'000);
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

// The bank reader on text in the parser's own grammar: what the paste preview adds to decide
// which reading to show.
void BM_BankReadQuestionBank(benchmark::State &state)
{
    const QString &text = bank10k();
    for (auto _ : state) {
        BankReading reading = BankReader::read(text);
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
    state.counters["questions"] = double(BankReader::read(text).questions.size());
}

void BM_BankReadPastedBank(benchmark::State &state)
{
    const QString &text = pasted10k();
    for (auto _ : state) {
        BankReading reading = BankReader::read(text);
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
    state.counters["questions"] = double(BankReader::read(text).questions.size());
    state.counters["MB"] = double(text.toUtf8().size()) / 1e6;
}

// The parser on the same pasted bank: the baseline the bank reader is held to.
void BM_ParsePastedBank(benchmark::State &state)
{
    const QString &text = pasted10k();
    for (auto _ : state) {
        QList<ParsedQuestion> parsed = TxtParserService::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}

// A paper as word processors export it: a title and notices, sections, "1．" numbering with
// ①② statements in stems, two options a line, page footers, and the answer key at the end.
QString paperWithKey(int count)
{
    QString text
        = QStringLiteral("2024—2025学年第一学期期末考试 生物试卷\n注意事项：\n1．答题前，考生务必填写姓名。\n"
                         "2．考试时间90分钟。\n一、单项选择题（每小题2分）\n");
    QString key = QStringLiteral("参考答案\n");
    for (int i = 1; i <= count; ++i) {
        text += QStringLiteral(
                    "%1．关于细胞的叙述，正确的是第%1项（ ）\n①细胞膜具有选择透过性\n②核糖体没有膜结构\n"
                    "A．①②　　B．①\nC．②　　D．都不对\n")
                    .arg(i);
        if (i % 20 == 0)
            text += QStringLiteral("第%1页 共%2页\n")
                        .arg(QString::number(i / 20), QString::number(count / 20));
        key += QStringLiteral("%1．%2  ").arg(QString::number(i), QString(QChar(u'A' + i % 4)));
        if (i % 5 == 0)
            key += u'\n';
    }
    return text + key;
}

const QString &paper10k()
{
    static const QString text = paperWithKey(10'000);
    return text;
}

void BM_ParsePaperWithKey(benchmark::State &state)
{
    const QString &text = paper10k();
    for (auto _ : state) {
        QList<ParsedQuestion> parsed = TxtParserService::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
}

void BM_BankReadPaperWithKey(benchmark::State &state)
{
    const QString &text = paper10k();
    for (auto _ : state) {
        BankReading reading = BankReader::read(text);
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qint64(sizeof(QChar)));
    const BankReading reading = BankReader::read(text);
    state.counters["questions"] = double(reading.questions.size());
    state.counters["keyAnswers"] = double(reading.keyAnswers);
    state.counters["MB"] = double(text.toUtf8().size()) / 1e6;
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

BENCHMARK(BM_ParsePastedBank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePaperWithKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankReadQuestionBank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankReadPastedBank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankReadPaperWithKey)->Unit(benchmark::kMillisecond);

BENCH_RATIO("BM_ParseQuestionBank", "BM_SplitLinesBaseline");
BENCH_RATIO("BM_BankReadQuestionBank", "BM_ParseQuestionBank");
BENCH_RATIO("BM_BankReadPastedBank", "BM_ParsePastedBank");
BENCH_RATIO("BM_BankReadPaperWithKey", "BM_ParsePaperWithKey");
BENCH_RATIO("BM_TolerantParseQuestionBank", "BM_ParseQuestionBank");
BENCH_RATIO("BM_TolerantParsePastedBank", "BM_ParseQuestionBank");
