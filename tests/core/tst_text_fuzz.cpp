// Random and hostile text through the matcher and the blank generator: each call returns, and what it
// returns is consistent with its input.
#include "text/blank_generator.h"
#include "text/text_matcher.h"

#include <QTest>

namespace {

// Builds a QString from a UTF-16 literal. The \x escapes below use this to place lone surrogates,
// which a UTF-8 literal cannot express.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Keeps every character except those TextMatcher::isSpace accepts, so later comparisons ignore
// exactly the white space the matcher may trim or drop.
QString withoutSpace(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (!TextMatcher::isSpace(c))
            out += c;
    }
    return out;
}

// Greedy scan: each character of part is matched to the earliest equal character of whole after
// the previous match, and the function fails as soon as one has no match. An empty part always
// succeeds. Example: "ac" in "abc" matches a at 0 and c at 2.
bool isSubsequence(const QString &part, const QString &whole)
{
    qsizetype j = 0;
    for (const QChar c : part) {
        while (j < whole.size() && whole[j] != c)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

/// A study answer of about `length` code units: numbered points of several styles, punctuation.
QString realisticAnswer(qsizetype length, quint64 seed)
{
    // The lists are static so they are built once; the output varies only through the seeded
    // draws.
    static const QStringList phrases {
        s(u"坚持以人民为中心的发展思想"), s(u"实事求是"),
        s(u"解放思想，与时俱进"),         s(u"生产力决定生产关系"),
        s(u"经济基础决定上层建筑"),       s(u"社会存在决定社会意识"),
        s(u"矛盾是事物发展的源泉和动力"), s(u"量变是质变的必要准备"),
        s(u"质变是量变的必然结果"),       s(u"实践是检验真理的唯一标准"),
        s(u"认识具有反复性和无限性"),     s(u"1949年中华人民共和国成立"),
        s(u"改革开放以来取得了巨大成就"), s(u"要坚持两点论和重点论的统一"),
        s(u"具体问题具体分析"),
    };
    static const QStringList joins { s(u"，"), s(u"；"), s(u"、"), s(u"。") };
    SeededRandom random(seed);
    QString out;
    int point = 0;
    // Whole points are appended until the length is reached, then left(length) cuts the result, so
    // the last point may end in mid-clause.
    while (out.size() < length) {
        ++point;
        // The marker style cycles with the point number. Point 1 gets （2）, point 2 gets the
        // circled digit at U+2460 + 2, point 3 gets 第三，, and point 4 gets 4. — so the bracketed
        // and circled numbers often do not follow the point count.
        switch (point % 4) {
        case 0:
            out += QString::number(point) + QLatin1Char('.');
            break;
        case 1:
            out += QStringLiteral("（%1）").arg(point % 10 + 1);
            break;
        case 2:
            out += QChar(char16_t(0x2460 + point % 10));
            break;
        default:
            out += s(u"第三，");
            break;
        }
        // Each point gets two to five clauses.
        const int clauses = 2 + int(random.nextU64() % 4);
        for (int c = 0; c < clauses; ++c) {
            out += phrases[qsizetype(random.nextU64() % quint64(phrases.size()))];
            out += joins[qsizetype(random.nextU64() % quint64(joins.size()))];
        }
        out += QLatin1Char('\n');
    }
    return out.left(length);
}

/// Drops, swaps and replaces a few characters, as a student would.
QString recitedFrom(const QString &text, quint64 seed)
{
    SeededRandom random(seed);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A draw in 0..99 per character: below 5 drops it (about 5%), 5 to 7 replaces it with 是
        // (about 3%), and anything else keeps it. The seed makes the result repeatable.
        const quint64 r = random.nextU64() % 100;
        if (r < 5)
            continue;
        out += r < 8 ? QChar(u'是') : c;
    }
    return out;
}

QString randomText(SeededRandom &random, qsizetype length)
{
    // Characters the scanners care about, plus anything at all.
    static const QString alphabet
        = s(u"0123456789第一二三四五六七八九十①②⑩、，,。；;！!？?（(【[〔）)】]．.：: \n\r\t"
            u"\u3000\u00A0\uFEFF个次甲乙丙是事十四aAzZ…—·");
    QString out;
    for (qsizetype i = 0; i < length; ++i) {
        // One draw in eight appends bits 16..31 of the draw as a raw code unit, which may be a
        // surrogate or a control character. The other draws pick from alphabet using the bits from
        // 8 up.
        const quint64 r = random.nextU64();
        if (r % 8 == 0)
            out += QChar(char16_t(r >> 16));
        else
            out += alphabet[qsizetype((r >> 8) % quint64(alphabet.size()))];
    }
    return out;
}

// Checks that splitting only rearranges the text: with spaces ignored, the split keeps the input's
// characters in order. normalize then removes markers and punctuation, so its characters must
// appear in order within the split.
void checkSplit(const QString &text)
{
    const QString split = TextMatcher::splitParagraphs(text);
    // Only line feeds and trimmed white space change, and a lone number can be dropped.
    QVERIFY(isSubsequence(withoutSpace(split), withoutSpace(text)));
    QVERIFY(isSubsequence(withoutSpace(TextMatcher::normalize(text)), withoutSpace(split)));
}

void checkCompare(const QString &expected, const QString &actual, bool fuzzy)
{
    // These checks hold for any pair of texts, so the fuzz loops need no expected values.
    const TextMatchResult r = TextMatcher::compare(expected, actual, fuzzy);
    QVERIFY(r.matchRate >= 0 && r.matchRate <= 100);
    QVERIFY(r.pointHits >= 0 && r.pointHits <= r.pointTotal);
    const QList<ExpectedParagraph> paragraphs = TextMatcher::expectedParagraphs(expected);
    // The recitation as compare sees it, normalized and with line feeds removed, so each point's
    // answerWords must be a contiguous part of it.
    QString recited = TextMatcher::normalize(actual);
    recited.remove(QLatin1Char('\n'));
    // One point per expected paragraph, hit exactly as often as the rate line counts.
    QCOMPARE(r.points.size(), paragraphs.size());
    QCOMPARE(
        int(std::count_if(r.points.cbegin(), r.points.cend(), [](const PointMatch &p) { return p.hit; })),
        r.pointHits);
    for (const PointMatch &point : r.points)
        QVERIFY(recited.contains(point.answerWords));
    // When either side is left with nothing, compare is expected to report no points and a single
    // span on each side.
    if (paragraphs.isEmpty() || recited.isEmpty()) {
        QCOMPARE(r.pointTotal, 0);
        QCOMPARE(r.expected.size(), 1);
        QCOMPARE(r.actual.size(), 1);
        return;
    }
    QCOMPARE(r.pointTotal, paragraphs.size());

    // Rebuilds the expected text from the spans without separators. There must be one separator
    // between each pair of paragraphs, and the markers and bodies joined must equal the span text.
    QString expectedText;
    qsizetype separators = 0;
    for (const MatchSpan &span : r.expected) {
        if (span == MatchSpan::separator())
            ++separators;
        else
            expectedText += span.text;
    }
    QCOMPARE(separators, paragraphs.size() - 1);
    QString paragraphText;
    for (const ExpectedParagraph &p : paragraphs)
        paragraphText += p.marker + p.body;
    QCOMPARE(expectedText, paragraphText);

    QString actualText;
    // Recited spans never carry markers, and their text without separators must rebuild the
    // normalized recitation exactly, so no character is lost or repeated.
    for (const MatchSpan &span : r.actual) {
        QVERIFY(!span.isMarker);
        if (span != MatchSpan::separator())
            actualText += span.text;
    }
    QCOMPARE(actualText, recited);
}

// For every level, each paragraph's tokens must be non-empty, alternate between blank and shown,
// never blank punctuation, and join back to the paragraph. The seed quint64(level) + 99 wraps for
// level -1, giving 98.
void checkBlanks(const QString &answer)
{
    const QStringList paragraphs = BlankGenerator::paragraphsOf(answer);
    for (int level = -1; level <= 5; ++level) {
        const QList<BlankParagraph> blanks
            = BlankGenerator::blankTokensFor(answer, level, quint64(level) + 99);
        QCOMPARE(blanks.size(), paragraphs.size());
        for (qsizetype p = 0; p < blanks.size(); ++p) {
            QString joined;
            for (qsizetype t = 0; t < blanks[p].size(); ++t) {
                const BlankToken &token = blanks[p][t];
                QVERIFY(!token.text.isEmpty());
                if (t > 0)
                    QVERIFY(token.isBlank != blanks[p][t - 1].isBlank);
                if (token.isBlank) {
                    for (const QChar c : token.text)
                        QVERIFY(!BlankGenerator::isBlankPunctuation(c));
                }
                joined += token.text;
            }
            QCOMPARE(joined, paragraphs[p]);
        }
    }
}

void checkAll(const QString &text)
{
    checkSplit(text);
    // Split runs first, and a failure there ends the case, so one bad input reports once instead
    // of failing every heavier check.
    if (QTest::currentTestFailed())
        return;
    const QString recited = recitedFrom(text, 5);
    // Each comparison runs in both directions and against empty text, in both plain and fuzzy
    // mode.
    for (const bool fuzzy : { false, true }) {
        checkCompare(text, text, fuzzy);
        checkCompare(text, recited, fuzzy);
        checkCompare(recited, text, fuzzy);
        checkCompare(text, QString(), fuzzy);
        checkCompare(QString(), text, fuzzy);
        if (QTest::currentTestFailed())
            return;
    }
    checkBlanks(text);
    // A text typed against itself must count as right exactly when something other than
    // punctuation remains.
    const QString bare = TextMatcher::removePunctuation(text);
    QCOMPARE(TextMatcher::typedEquals(text, text), !bare.isEmpty());
}

} // namespace

class TestTextFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostile_data();
    void hostile();
    void randomShortTexts();
    void tenMegabytes();
};

void TestTextFuzz::hostile_data()
{
    QTest::addColumn<QString>("text");

    // All C0 controls, then DEL, NEL, the line and paragraph separators and a zero-width space,
    // followed by two ordinary characters.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    controls += s(u"\u007F\u0085\u2028\u2029\u200B甲乙");

    // 200,000 arbitrary UTF-16 units from a fixed seed, so lone and reversed surrogates appear
    // throughout.
    SeededRandom random(2024);
    QString codeUnits;
    for (int i = 0; i < 200'000; ++i)
        codeUnits += QChar(char16_t(random.nextU64()));

    QString numberLines;
    QString sequence;
    // numberLines repeats the values 0 to 119, one per line, so every line is a lone number of one
    // to three digits. sequence is a run of bracketed markers from 1 to 100 that restarts 200
    // times.
    for (int i = 0; i < 20'000; ++i) {
        numberLines += QString::number(i % 120) + QLatin1Char('\n');
        sequence += QStringLiteral("(%1)甲 ").arg(i % 100 + 1);
    }

    QTest::newRow("empty") << QString();
    QTest::newRow("lone high surrogate") << s(u"\xD800");
    QTest::newRow("lone low surrogate") << s(u"\xDC00");
    QTest::newRow("surrogates reversed and cut") << s(u"\xDC00\xD800甲\xD800，\xDBFF\xDFFF乙");
    QTest::newRow("control characters") << controls;
    QTest::newRow("nul characters") << QString(1000, QChar(u'\0'));
    QTest::newRow("only line feeds") << QString(100'000, QChar(u'\n'));
    QTest::newRow("only punctuation") << QString(100'000, QChar(u'，'));
    QTest::newRow("only digits") << QString(100'000, QChar(u'1'));
    QTest::newRow("brackets before one number") << QString(100'000, QChar(u'(')) + s(u"1甲");
    QTest::newRow("number lines") << numberLines;
    QTest::newRow("numbered sequence") << sequence;
    QTest::newRow("circled markers") << s(u"①②③④⑤⑥⑦⑧⑨⑩，").repeated(10'000);
    QTest::newRow("ordinals") << s(u"第一，第二，第三，一、二、三、").repeated(10'000);
    QTest::newRow("one character") << QString(100'000, QChar(u'甲'));
    QTest::newRow("random code units") << codeUnits;
    QTest::newRow("realistic answer") << realisticAnswer(200'000, 1);
}

void TestTextFuzz::hostile()
{
    QFETCH(QString, text);
    checkAll(text);
}

void TestTextFuzz::randomShortTexts()
{
    SeededRandom random(7);
    // 3000 cases with texts of 0 to 59 characters; even-numbered cases compare in fuzzy mode.
    for (int i = 0; i < 3000; ++i) {
        const QString a = randomText(random, qsizetype(random.nextU64() % 60));
        // Half the time the recitation is derived from a, so the two texts are close; otherwise it
        // is an unrelated 40-character text.
        const QString b = random.nextU64() % 2 ? recitedFrom(a, quint64(i)) : randomText(random, 40);
        checkSplit(a);
        checkCompare(a, b, i % 2 == 0);
        checkBlanks(a);
        // The first failure logs both inputs so the case can be reproduced, then the loop stops.
        if (QTest::currentTestFailed()) {
            qWarning() << "inputs:" << a << b;
            return;
        }
    }
}

void TestTextFuzz::tenMegabytes()
{
    // About ten million code units, so compare, split and blank generation are checked for
    // finishing on large input.
    const QString expected = realisticAnswer(10'000'000, 3);
    const QString recited = recitedFrom(expected, 4);
    checkCompare(expected, recited, true);
    const TextMatchResult plain = TextMatcher::compare(expected, recited, false);
    QVERIFY(plain.matchRate >= 0 && plain.matchRate <= 100);
    // A recitation derived from the expected text, keeping most of its characters, must hit at
    // least one point in plain mode too.
    QVERIFY(plain.pointHits > 0 && plain.pointHits <= plain.pointTotal);
    checkSplit(recited);

    // One paragraph of ten million characters, clauses of every length.
    QString paragraph = expected;
    // Removing the line feeds makes the whole text one paragraph, so genBlankTokens receives ten
    // million characters at once.
    paragraph.remove(QLatin1Char('\n'));
    for (const int level : { 0, 2 }) {
        // Each level starts from the same seed, so its run is repeatable.
        SeededRandom random(1);
        const BlankParagraph tokens = BlankGenerator::genBlankTokens(paragraph, level, random);
        qsizetype length = 0;
        for (const BlankToken &t : tokens)
            length += t.text.size();
        // The token lengths must add up to the paragraph length, so nothing is dropped or added.
        QCOMPARE(length, paragraph.size());
    }
}

QTEST_GUILESS_MAIN(TestTextFuzz)
#include "tst_text_fuzz.moc"
