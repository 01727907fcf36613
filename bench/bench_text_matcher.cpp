// The text matcher on a long recitation: a 2,000-character answer of numbered points, recited with
// gaps and homophones, against baselines that touch every character of the same text once.
#include "bench_ratio.h"
#include "text/blank_generator.h"
#include "text/text_matcher.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Builds a QString from a UTF-16 literal.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QString answerOf(qsizetype length)
{
    static const QStringList clauses {
        s(u"坚持以人民为中心的发展思想"), s(u"实事求是是马克思主义的根本观点"),
        s(u"解放思想，与时俱进"),         s(u"生产力决定生产关系，生产关系反作用于生产力"),
        s(u"经济基础决定上层建筑"),       s(u"社会存在决定社会意识"),
        s(u"矛盾是事物发展的源泉和动力"), s(u"量变是质变的必要准备"),
        s(u"实践是检验真理的唯一标准"),   s(u"1978年党的十一届三中全会作出改革开放的决策"),
        s(u"要坚持两点论和重点论的统一"), s(u"具体问题具体分析是活的灵魂"),
    };
    static const QStringList marks { s(u"，"), s(u"；"), s(u"、") };
    // Fixed seed, so the text is the same in every run.
    SeededRandom random(1);
    QString out;
    for (int point = 1; out.size() < length; ++point) {
        out += QString::number(point) + QLatin1Char('.');
        // Each point gets 2 to 4 clauses (2 + 0, 1 or 2).
        const int count = 2 + int(random.nextU64() % 3);
        for (int c = 0; c < count; ++c) {
            out += clauses[qsizetype(random.nextU64() % quint64(clauses.size()))];
            // A random mark goes between clauses and a full stop after the last one. With count 3,
            // clauses 0 and 1 get marks and clause 2 gets the full stop.
            out += c + 1 < count ? marks[qsizetype(random.nextU64() % quint64(marks.size()))] : s(u"。");
        }
        out += QLatin1Char('\n');
    }
    // The loop stops only once length is reached or passed, so this returns exactly length code
    // units.
    return out.left(length);
}

/// About one character in twenty dropped and one in thirty written as a homophone.
QString recitedOf(const QString &answer)
{
    // A different seed from the answer's, so drops and swaps do not follow the answer's clause
    // choices.
    SeededRandom random(2);
    QString out;
    for (const QChar c : answer) {
        // r lies in 0–59. Values 0–2 drop the character (3/60, one in twenty), values 3–4 replace
        // it (2/60, one in thirty), and the rest keep it.
        const quint64 r = random.nextU64() % 60;
        if (r < 3)
            continue;
        out += r < 5 ? QChar(u'是') : c;
    }
    return out;
}

const QString &answer()
{
    // Built once, on the first call. Every benchmark measures the same 2,000 characters.
    static const QString text = answerOf(2000);
    return text;
}

const QString &recited()
{
    static const QString text = recitedOf(answer());
    return text;
}

void BM_TextMatcher_CompareFuzzy(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextMatcher::compare(answer(), recited(), true));
    state.SetItemsProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_TextMatcher_CompareFuzzy);

void BM_TextMatcher_ComparePlain(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextMatcher::compare(answer(), recited(), false));
    state.SetItemsProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_TextMatcher_ComparePlain);

void BM_TextMatcher_SplitParagraphs(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TextMatcher::splitParagraphs(answer()));
    state.SetItemsProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_TextMatcher_SplitParagraphs);

void BM_TextMatcher_BlankTokensLevel2(benchmark::State &state)
{
    // A new seed in each iteration, so each run generates a new set of blanks.
    quint64 seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlankGenerator::blankTokensFor(answer(), 2, ++seed));
    state.SetItemsProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_TextMatcher_BlankTokensLevel2);

// Baselines over the same text: a deep equality of two copies, and one pass that classifies each
// character.
void BM_Baseline_QStringEquality(benchmark::State &state)
{
    const QString a = answer();
    QString b = answer();
    // detach() gives b its own buffer, so the comparison reads two separate copies.
    b.detach();
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
    state.SetItemsProcessed(state.iterations() * answer().size());
}
BENCHMARK(BM_Baseline_QStringEquality);

void BM_Baseline_CountIdeographs(benchmark::State &state)
{
    const QString &text = answer();
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QChar c : text)
            n += c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Baseline_CountIdeographs);

} // namespace

// Only the two comparisons are held to a ratio.
BENCH_RATIO("BM_TextMatcher_CompareFuzzy", "BM_Baseline_CountIdeographs");
BENCH_RATIO("BM_TextMatcher_ComparePlain", "BM_Baseline_CountIdeographs");
