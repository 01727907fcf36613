/*
 * Tests the blank generator through Qt Test data rows. Each row passes a paragraph, a level and a
 * seeded random source to genBlankTokens, then either compares the tokens flattened by render or
 * counts hidden characters with hiddenCount. hideTarget fixes how many characters levels 2 and 3
 * must hide, and the seed tests require equal seeds to give equal tokens while different seeds
 * spread the choice over clauses of equal length. blankTokensFor must match genBlankTokens run
 * over paragraphsOf with one SeededRandom carried through the paragraphs in order, so changing the
 * order of draws in either one breaks the test.
 */
#include "text/blank_generator.h"

#include <QSet>
#include <QTest>

namespace {

// Builds a QString from a u"" literal; every expected value in the rows goes through it, so
// comparisons are made on UTF-16 text.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

/// Tokens as one line: blank tokens in brackets, tokens separated by |.
QString render(const BlankParagraph &tokens)
{
    QStringList parts;
    // Example: tokens 甲乙 (blank), ， , 丙丁 (blank) and 。 render as "[甲乙]|，|[丙丁]|。". An empty token
    // list joins to an empty string, which the "empty" row compares equal to QString().
    for (const BlankToken &t : tokens)
        parts << (t.isBlank ? QLatin1Char('[') + t.text + QLatin1Char(']') : t.text);
    return parts.join(QLatin1Char('|'));
}

qsizetype hiddenCount(const BlankParagraph &tokens)
{
    qsizetype n = 0;
    for (const BlankToken &t : tokens)
        n += t.isBlank ? t.text.size() : 0;
    return n;
}

} // namespace

class TestBlankGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void genBlankTokens_data();
    void genBlankTokens();
    void hideTarget_data();
    void hideTarget();
    void targetIsReachedNeverMissed();
    void equalClausesDrawnBySeed();
    void seededRandomIsPortable();
    void collectChunks();
    void paragraphsOf_data();
    void paragraphsOf();
    void blankTokensFor();
    void keys();
};

void TestBlankGenerator::genBlankTokens_data()
{
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("tokens");

    QTest::newRow("empty") << QString() << 0 << QString();
    QTest::newRow("0 hides all but punctuation") << s(u"甲乙，丙丁。") << 0 << s(u"[甲乙]|，|[丙丁]|。");
    QTest::newRow("0 treats quotes, brackets and spaces as text")
        << s(u"“甲” (乙)") << 0 << s(u"[“甲” (乙)]");
    QTest::newRow("1 after the first sentence") << s(u"甲乙。丙丁") << 1 << s(u"甲乙。|[丙丁]");
    QTest::newRow("1 keeps later punctuation") << s(u"甲！乙，丙") << 1 << s(u"甲！|[乙]|，|[丙]");
    QTest::newRow("1 one clause without a sentence mark hides all") << s(u"甲乙丙") << 1 << s(u"[甲乙丙]");
    // Hiding all of it made 首句提示 look like 全遮 on the common two-clause answer.
    QTest::newRow("1 without a sentence mark keeps the first clause")
        << s(u"甲乙丙，丁戊己") << 1 << s(u"甲乙丙，|[丁戊己]");
    QTest::newRow("1 without a sentence mark, three clauses")
        << s(u"甲，乙，丙") << 1 << s(u"甲，|[乙]|，|[丙]");
    QTest::newRow("1 on one finished sentence hides nothing") << s(u"甲乙。") << 1 << s(u"甲乙。");
    QTest::newRow("1 comma is no sentence end") << s(u"甲，乙?丙") << 1 << s(u"甲，乙?|[丙]");
    // Visible text merges with the punctuation next to it, so the comma and the kept 丁 form one
    // token "，丁".
    QTest::newRow("4 keeps each clause's first character")
        << s(u"甲乙丙，丁戊") << 4 << s(u"甲|[乙丙]|，丁|[戊]");
    QTest::newRow("4 one-character clauses give no blank") << s(u"甲，乙") << 4 << s(u"甲，乙");
    // 𠀀 is two UTF-16 code units and the kept first character takes both; splitting between them
    // would leave a lone surrogate.
    QTest::newRow("4 keeps a surrogate pair whole") << s(u"𠀀甲乙") << 4 << s(u"𠀀|[甲乙]");
    // Clauses of 3 and 2 give a total of 5, and 5 × 0.3 = 1.5 rounds to a target of 2. The longer
    // clause alone reaches it, so 丁戊 stays visible.
    QTest::newRow("3 hides the longer clause") << s(u"甲乙丙，丁戊") << 3 << s(u"[甲乙丙]|，丁戊");
    // 5 × 0.7 = 3.5 rounds to 4. The 3-character clause falls short, so the 2-character clause is
    // hidden as well.
    QTest::newRow("2 hides both clauses") << s(u"甲乙丙，丁戊") << 2 << s(u"[甲乙丙]|，|[丁戊]");
    // 1 × 0.3 = 0.3 rounds to 0, so nothing is hidden.
    QTest::newRow("3 one character: target 0") << s(u"甲") << 3 << s(u"甲");
    // 2 × 0.3 = 0.6 rounds to 1. Clauses are hidden whole, so the single clause hides both
    // characters.
    QTest::newRow("3 one clause of two: whole clause") << s(u"甲乙") << 3 << s(u"[甲乙]");
    QTest::newRow("level outside 0 to 4 reads as 2") << s(u"甲乙丙，丁戊") << 9 << s(u"[甲乙丙]|，|[丁戊]");
    // With no characters outside punctuation there is nothing to hide at any level, and the text
    // comes back as one visible token.
    for (int level = 0; level <= 4; ++level)
        QTest::addRow("punctuation only, level %d", level) << s(u"，。…—!") << level << s(u"，。…—!");
}

void TestBlankGenerator::genBlankTokens()
{
    QFETCH(QString, paragraph);
    QFETCH(int, level);
    QFETCH(QString, tokens);
    // A fixed seed makes any draw the generator takes repeatable, so one expected string per row
    // holds.
    SeededRandom random(42);
    QCOMPARE(render(BlankGenerator::genBlankTokens(paragraph, level, random)), tokens);
}

void TestBlankGenerator::hideTarget_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("target");

    // Halves round up, never to even: 31.5 gives 32.
    QTest::newRow("45 × 0.7 = 31.5 rounds up") << qint64(45) << 2 << qint64(32);
    QTest::newRow("45 × 0.3 = 13.5 rounds up") << qint64(45) << 3 << qint64(14);
    QTest::newRow("5 × 0.7 = 3.5") << qint64(5) << 2 << qint64(4);
    QTest::newRow("5 × 0.3 = 1.5") << qint64(5) << 3 << qint64(2);
    QTest::newRow("15 × 0.3 = 4.5") << qint64(15) << 3 << qint64(5);
    QTest::newRow("1 × 0.3 = 0.3 rounds down") << qint64(1) << 3 << qint64(0);
    QTest::newRow("8 × 0.7 = 5.6") << qint64(8) << 2 << qint64(6);
    QTest::newRow("no clause") << qint64(0) << 2 << qint64(0);
    // 10,000,000,005 × 0.7 = 7,000,000,003.5 rounds to 7,000,000,004; the half-up rule must stay
    // exact beyond the 32-bit range.
    QTest::newRow("huge total") << qint64(10'000'000'005) << 2 << qint64(7'000'000'004);
}

void TestBlankGenerator::hideTarget()
{
    QFETCH(qint64, total);
    QFETCH(int, level);
    QFETCH(qint64, target);
    QCOMPARE(BlankGenerator::hideTarget(total, level), target);
}

// Clauses of 31 and fourteen of 1: level 2 must hide 32 characters, one more clause than 31.5 - ε would.
void TestBlankGenerator::targetIsReachedNeverMissed()
{
    QString paragraph = QString(31, QChar(u'甲'));
    for (int i = 0; i < 14; ++i)
        paragraph += s(u"，乙");
    // For each of the 20 seeds the count must be exactly 32. The 31-character clause alone falls
    // short and one extra 1-character clause reaches the target, so stopping early or hiding a
    // further clause both fail.
    for (quint64 seed = 0; seed < 20; ++seed) {
        SeededRandom random(seed);
        QCOMPARE(hiddenCount(BlankGenerator::genBlankTokens(paragraph, 2, random)), 32);
    }
}

void TestBlankGenerator::equalClausesDrawnBySeed()
{
    // Three clauses of two: level 3 (target 2) hides exactly one, chosen by the draw.
    const QString paragraph = s(u"甲乙，丙丁，戊己");
    QSet<QString> seen;
    // Each seed runs twice on separate generators; the two token lists must be equal and hide
    // exactly one 2-character clause.
    for (quint64 seed = 0; seed < 100; ++seed) {
        SeededRandom a(seed);
        SeededRandom b(seed);
        const BlankParagraph first = BlankGenerator::genBlankTokens(paragraph, 3, a);
        QCOMPARE(BlankGenerator::genBlankTokens(paragraph, 3, b), first);
        QCOMPARE(hiddenCount(first), 2);
        seen.insert(render(first));
    }
    // Over 100 seeds all three clauses get picked at least once, so the draw really chooses among
    // equal clauses.
    QCOMPARE(seen.size(), 3);

    // A longer clause always goes first, whatever the draw.
    for (quint64 seed = 0; seed < 100; ++seed) {
        SeededRandom random(seed);
        // Clauses of 2, 3 and 2 give 7 × 0.3 = 2.1, which rounds to 2. The 3-character clause
        // meets the target by itself for every seed.
        QCOMPARE(render(BlankGenerator::genBlankTokens(s(u"甲乙，丙丁戊，己庚"), 3, random)),
                 s(u"甲乙，|[丙丁戊]|，己庚"));
    }
}

void TestBlankGenerator::seededRandomIsPortable()
{
    // SplitMix64's published first outputs for seed 0.
    SeededRandom random(0);
    // Fixed 64-bit outputs for seed 0 pin the sequence, so a given seed yields the same blanks on
    // every platform.
    QCOMPARE(random.nextU64(), 0xE220A8397B1DCDAFull);
    QCOMPARE(random.nextU64(), 0x6E789E6AA1B965F4ull);
    QCOMPARE(random.nextU64(), 0x06C45D188009454Full);

    SeededRandom doubles(12345);
    // nextDouble must stay in [0, 1) across 10,000 draws; a value of 1.0 would break any index
    // drawn from it.
    for (int i = 0; i < 10000; ++i) {
        const double d = doubles.nextDouble();
        QVERIFY(d >= 0.0 && d < 1.0);
    }
}

void TestBlankGenerator::collectChunks()
{
    // Chunks are start index and length in UTF-16 units of the runs between punctuation. In
    // "，甲乙。。丙,丁" they are 甲乙 at 1, 丙 at 5 and 丁 at 7; the ASCII comma also splits, and leading or
    // doubled marks add no empty chunk.
    QCOMPARE(BlankGenerator::collectChunks(s(u"，甲乙。。丙,丁")),
             (QList<BlankChunk> { { 1, 2 }, { 5, 1 }, { 7, 1 } }));
    QCOMPARE(BlankGenerator::collectChunks(s(u"，。")), QList<BlankChunk> {});
    QCOMPARE(BlankGenerator::collectChunks(QString()), QList<BlankChunk> {});
}

void TestBlankGenerator::paragraphsOf_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("paragraphs");

    QTest::newRow("empty") << QString() << QStringList {};
    // Ideographic space and line feeds count as white space, so no paragraph is produced.
    QTest::newRow("white space only") << s(u" \n\u3000\n") << QStringList {};
    // A new numbered point starts a paragraph even on the same line, and each paragraph keeps its
    // number.
    QTest::newRow("numbered points") << s(u"1.甲乙 2.丙丁") << QStringList { s(u"1.甲乙"), s(u"2.丙丁") };
    QTest::newRow("ordinal after a line feed, empty line dropped")
        << s(u"总述\n第一，甲") << QStringList { s(u"总述"), s(u"第一，甲") };
}

void TestBlankGenerator::paragraphsOf()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(BlankGenerator::paragraphsOf(answer), paragraphs);
}

void TestBlankGenerator::blankTokensFor()
{
    // Two numbered points on the first line and a third after the line feed give three paragraphs.
    const QString answer = s(u"1.甲乙，丙丁，戊己。 2.子丑，寅卯，辰巳。\n3.天地玄黄");
    const QStringList paragraphs = BlankGenerator::paragraphsOf(answer);
    QCOMPARE(paragraphs.size(), 3);
    for (quint64 seed = 0; seed < 20; ++seed) {
        const QList<BlankParagraph> blanks = BlankGenerator::blankTokensFor(answer, 3, seed);
        // One generator runs on through the paragraphs of a question, in order.
        SeededRandom random(seed);
        QList<BlankParagraph> expected;
        for (const QString &p : paragraphs)
            expected << BlankGenerator::genBlankTokens(p, 3, random);
        QCOMPARE(blanks, expected);
    }
    // With seed 1 the third paragraph keeps its "3." prefix visible. Its one 4-character clause is
    // hidden whole, because 4 × 0.3 rounds to 1.
    QCOMPARE(render(BlankGenerator::blankTokensFor(answer, 3, 1).at(2)), s(u"3.|[天地玄黄]"));
    // An empty answer gives an empty list, not one empty paragraph.
    QCOMPARE(BlankGenerator::blankTokensFor(QString(), 0, 1), QList<BlankParagraph> {});
}

void TestBlankGenerator::keys()
{
    QCOMPARE(BlankGenerator::cacheKey(3, 2, 0), s(u"3-2-0"));
    QCOMPARE(BlankGenerator::blankKey(3, 1, 4, 2), s(u"3-1-4-2"));
    QCOMPARE(BlankGenerator::questionKeyPrefix(1), s(u"1-"));
    // The trailing hyphen in the prefix keeps question 1 from matching keys of question 11.
    QVERIFY(!BlankGenerator::cacheKey(11, 2, 0).startsWith(BlankGenerator::questionKeyPrefix(1)));
    // The seed is the first argument plus 977 times the second plus 31 times the third: here
    // 1,700,000,000,000 + 1,954 + 93.
    QCOMPARE(BlankGenerator::blankSeed(1'700'000'000'000, 2, 3),
             quint64(1'700'000'000'000 + 2 * 977 + 3 * 31));
}

QTEST_GUILESS_MAIN(TestBlankGenerator)
#include "tst_blank_generator.moc"
