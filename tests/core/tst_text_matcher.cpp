/*
 * Pins TextMatcher's behaviour with data-driven Qt tests: paragraph splitting, marker recognition
 * and normalization, the phonetic keys behind fuzzy matching, and the rates, spans and per-point
 * results of compare. Each *_data slot lists named input rows with their expected outputs, and the
 * matching slot runs one matcher function per row. render turns a span list into one line of text,
 * so expected highlighting can be written compactly as strings. The last slots cover typedEquals,
 * building spans from match marks, and turning spans into display lines.
 */
#include "text/text_matcher.h"

#include <QTest>

namespace {

QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

/// Spans as one line: <marker> +matched -unmatched, / for a separator, = for the empty match.
QString render(const QList<MatchSpan> &spans)
{
    QStringList parts;
    for (const MatchSpan &span : spans) {
        // The separator and the empty match are tested by equality before any flag is read, so a
        // span equal to either never renders by its flags.
        if (span == MatchSpan::separator())
            parts << QStringLiteral("/");
        else if (span == MatchSpan::emptyMatch())
            parts << QStringLiteral("=");
        else if (span.isMarker)
            parts << QLatin1Char('<') + span.text + QLatin1Char('>');
        else
            parts << (span.matched ? QLatin1Char('+') : QLatin1Char('-')) + span.text;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestTextMatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitParagraphs_data();
    void splitParagraphs();
    void expectedParagraphs_data();
    void expectedParagraphs();
    void normalize_data();
    void normalize();
    void cnMarkerValue_data();
    void cnMarkerValue();
    void phoneKey_data();
    void phoneKey();
    void phoneIdAgreesWithPhoneKey();
    void compareScores_data();
    void compareScores();
    void compareSpans_data();
    void compareSpans();
    void comparePoints_data();
    void comparePoints();
    void traditionalReadsAsSimplified_data();
    void traditionalReadsAsSimplified();
    void typedEquals_data();
    void typedEquals();
    void buildSpans_data();
    void buildSpans();
    void toDisplaySpans();
};

void TestTextMatcher::splitParagraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("split");

    QTest::newRow("empty") << QString() << QString();
    // A marker in sequence after a space starts a new line, and the space is trimmed away.
    QTest::newRow("numbered points") << s(u"1.甲 2.乙 3.丙") << s(u"1.甲\n2.乙\n3.丙");
    // 3 is not the next number after 1, so only 2. breaks the line.
    QTest::newRow("a number out of sequence is no marker") << s(u"1.有3个 2.乙") << s(u"1.有3个\n2.乙");
    // 01 counts as 1, the first number in sequence, so a line starts before it.
    QTest::newRow("01 has the value 1") << s(u"甲01乙") << s(u"甲\n01乙");
    QTest::newRow("three digits are no marker") << s(u"100年 1.甲") << s(u"100年\n1.甲");
    // The line starts at the first of the doubled openers 〔〔, not at the one next to the number.
    QTest::newRow("break before the opening brackets")
        << s(u"甲（1）乙【2】丙〔〔3〕丁") << s(u"甲\n（1）乙\n【2】丙\n〔〔3〕丁");
    QTest::newRow("no break after a line feed, lines trimmed") << s(u"1.甲\r\n2.乙 ") << s(u"1.甲\n2.乙");
    // Records today's behaviour: users of the result skip empty lines.
    QTest::newRow("break after indentation leaves an empty line") << s(u"1.甲\n 2.乙") << s(u"1.甲\n\n2.乙");
    // A line holding only a number is joined to the line after it instead of standing alone.
    QTest::newRow("a lone number joins the next line") << s(u"（2）\n甲乙") << s(u"（2）甲乙");
    // Only 2 remains: the second lone number replaces the first, then joins 甲.
    QTest::newRow("a second lone number replaces the first") << s(u"1\n2\n甲") << s(u"2甲");
    QTest::newRow("a lone number joins an empty line") << s(u"1\n\n甲") << s(u"1\n甲");
    // With no line after it, the lone number stays on its own line.
    QTest::newRow("a trailing lone number stays") << s(u"甲\n3") << s(u"甲\n3");
    QTest::newRow("ordinals after a boundary")
        << s(u"第一，学习。第二，复习") << s(u"第一，学习。\n第二，复习");
    // 次 after 第一 makes it a count, so no line starts there.
    QTest::newRow("measure word after an ordinal") << s(u"第一次学习") << s(u"第一次学习");
    QTest::newRow("circled numbers") << s(u"①甲乙；②丙丁") << s(u"①甲乙；\n②丙丁");
    // The circled marker follows a space, not punctuation, so no line starts before it.
    QTest::newRow("a space is no boundary") << s(u"①甲乙； ②丙丁") << s(u"①甲乙； ②丙丁");
    QTest::newRow("enumerating numerals") << s(u"一、甲，二、乙") << s(u"一、甲，\n二、乙");
    QTest::newRow("ordinal out of sequence skipped")
        << s(u"第二，甲。第一，乙") << s(u"第二，甲。\n第一，乙");
    // 一、 followed by the measure word 个 is not taken as a marker.
    QTest::newRow("enumerating numeral before a measure word") << s(u"甲。一、个") << s(u"甲。一、个");
    // Lines start before 第一、 and before 二、, with no extra line between 第 and 一、.
    QTest::newRow("第一、 is one match, not two")
        << s(u"甲，第一、乙，二、丙") << s(u"甲，\n第一、乙，\n二、丙");
    QTest::newRow("ordinal after a line feed gives an empty line")
        << s(u"甲\n第一，乙") << s(u"甲\n\n第一，乙");
    QTest::newRow("digits and ordinals together") << s(u"1.甲。第一，乙") << s(u"1.甲。\n第一，乙");
}

void TestTextMatcher::splitParagraphs()
{
    QFETCH(QString, text);
    QFETCH(QString, split);
    QCOMPARE(TextMatcher::splitParagraphs(text), split);
}

void TestTextMatcher::expectedParagraphs_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("paragraphs"); // "marker|body"

    QTest::newRow("numbered") << s(u"1.中国 2.美国") << QStringList { s(u"1.|中国"), s(u"2.|美国") };
    QTest::newRow("ordinals with comma")
        << s(u"第一，学习。第二，复习") << QStringList { s(u"第一，|学习"), s(u"第二，|复习") };
    // Unlike splitParagraphs, expectedParagraphs takes 第一 as a marker even before the measure word
    // 次.
    QTest::newRow("marker without measure-word test")
        << s(u"第一次学习") << QStringList { s(u"第一|次学习") };
    QTest::newRow("circled") << s(u"①甲乙；②丙丁") << QStringList { s(u"①|甲乙"), s(u"②|丙丁") };
    QTest::newRow("circled after a space stays inside")
        << s(u"①甲乙； ②丙丁") << QStringList { s(u"①|甲乙②丙丁") };
    QTest::newRow("lone bracketed number becomes the marker")
        << s(u"（2）\n甲乙") << QStringList { s(u"（2）|甲乙") };
    // At most two digits form a marker here, so 12 is the marker and 3 begins the body.
    QTest::newRow("marker takes two of three digits") << s(u"123abc") << QStringList { s(u"12|3abc") };
    QTest::newRow("bracketed number with closer") << s(u"【3】甲") << QStringList { s(u"【3】|甲") };
    // The space inside the body is dropped.
    QTest::newRow("enumerating numeral") << s(u"一、甲 乙") << QStringList { s(u"一、|甲乙") };
    // A line that holds only a marker has no body and yields no paragraph.
    QTest::newRow("marker-only line takes no part") << s(u"1.\n2.乙") << QStringList { s(u"2.|乙") };
    QTest::newRow("punctuation only") << s(u"。，！ ") << QStringList {};
    QTest::newRow("hyphen, quote and backslash are content")
        << s(u"a-b\"c\\d") << QStringList { s(u"|a-b\"c\\d") };
}

void TestTextMatcher::expectedParagraphs()
{
    QFETCH(QString, expected);
    QFETCH(QStringList, paragraphs);
    QStringList got;
    for (const ExpectedParagraph &p : TextMatcher::expectedParagraphs(expected))
        got << p.marker + QLatin1Char('|') + p.body;
    QCOMPARE(got, paragraphs);
}

void TestTextMatcher::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");

    // 一、 keeps the numeral 一 and loses only the 、, while 第一， is removed whole.
    QTest::newRow("enumerating numeral keeps its numeral") << s(u"一、甲乙") << s(u"一甲乙");
    QTest::newRow("ordinal removed") << s(u"第一，甲") << s(u"甲");
    QTest::newRow("number removed") << s(u"1.甲") << s(u"甲");
    QTest::newRow("bracketed number removed") << s(u"（3）甲") << s(u"甲");
    QTest::newRow("circled removed") << s(u"①甲") << s(u"甲");
    // Each paragraph becomes one line with its marker and punctuation removed; the space between
    // the points becomes the line feed.
    QTest::newRow("line by line") << s(u"1.甲，乙 2.丙") << s(u"甲乙\n丙");
    QTest::newRow("three digits stay") << s(u"123甲") << s(u"123甲");
    // The two-digit 12 is removed as a single marker.
    QTest::newRow("only the first marker of a line") << s(u"12甲") << s(u"甲");
    QTest::newRow("ideographic and no-break spaces") << s(u"甲\u3000乙\u00A0丙\uFEFF") << s(u"甲乙丙");
    QTest::newRow("number alone") << s(u"7") << QString();
}

void TestTextMatcher::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(TextMatcher::normalize(text), normalized);
}

void TestTextMatcher::cnMarkerValue_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("value");

    // Values come from 第 ordinals, circled digits and enumerating numerals up to ten. Compound
    // numerals such as 十一 give 0, as do non-markers and empty input.
    QTest::newRow("第三") << s(u"第三") << 3;
    QTest::newRow("第十") << s(u"第十") << 10;
    QTest::newRow("③") << s(u"③") << 3;
    QTest::newRow("⑩") << s(u"⑩") << 10;
    QTest::newRow("三、") << s(u"三、") << 3;
    QTest::newRow("第十一 has none") << s(u"第十一") << 0;
    QTest::newRow("十一、 has none") << s(u"十一、") << 0;
    QTest::newRow("甲 has none") << s(u"甲") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestTextMatcher::cnMarkerValue()
{
    QFETCH(QString, marker);
    QFETCH(int, value);
    QCOMPARE(TextMatcher::cnMarkerValue(marker), value);
}

void TestTextMatcher::phoneKey_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("key");

    // The rows show the merges: 十 shi and 四 si share si, l and n share n (林, 零, 刘, 牛), a final ng
    // becomes n, zhang keys as san and cong as son.
    QTest::newRow("十 shi") << s(u"十") << s(u"si");
    QTest::newRow("四 si") << s(u"四") << s(u"si");
    QTest::newRow("林 lin") << s(u"林") << s(u"nin");
    QTest::newRow("零 ling") << s(u"零") << s(u"nin");
    QTest::newRow("刘 liu") << s(u"刘") << s(u"niu");
    QTest::newRow("牛 niu") << s(u"牛") << s(u"niu");
    QTest::newRow("长 zhang") << s(u"长") << s(u"san");
    QTest::newRow("从 cong") << s(u"从") << s(u"son");
    // A traditional form keys like its simplified form.
    QTest::newRow("traditional 長") << s(u"長") << s(u"san");
    QTest::newRow("〇 like 零") << s(u"〇") << s(u"nin");
    QTest::newRow("upper-case letter") << s(u"A") << s(u"a");
    // ASCII letters are only lower-cased: Z stays z and is not folded the way zh is.
    QTest::newRow("ASCII letters skip the merges") << s(u"Z") << s(u"z");
    QTest::newRow("digit") << s(u"5") << s(u"5");
    // A character with no reading keys as itself, so it matches only itself.
    QTest::newRow("ideograph without reading keys as itself") << s(u"兙") << s(u"兙");
    QTest::newRow("other character lower-cased") << s(u"Σ") << s(u"σ");
    QTest::newRow("full-width comma") << s(u"，") << s(u"，");
}

void TestTextMatcher::phoneKey()
{
    QFETCH(QString, character);
    QFETCH(QString, key);
    QCOMPARE(TextMatcher::phoneKey(character.at(0)), key);
}

// compare uses numeric keys; they must group characters exactly as the string keys do.
void TestTextMatcher::phoneIdAgreesWithPhoneKey()
{
    QHash<QString, quint32> idOfKey;
    QHash<quint32, QString> keyOfId;
    for (char32_t u = 0; u < 0x10000; ++u) {
        const QChar c { char16_t(u) };
        const QString key = TextMatcher::phoneKey(c);
        const quint32 id = TextMatcher::phoneId(c);
        idOfKey.insert(key, id);
        keyOfId.insert(id, key);
        QCOMPARE(idOfKey.value(key), id);
        QCOMPARE(keyOfId.value(id), key);
    }
    // phoneList maps each character of a string to its key, in order.
    QCOMPARE(TextMatcher::phoneList(s(u"十A")), (QStringList { s(u"si"), s(u"a") }));
}

void TestTextMatcher::compareScores_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("total");

    // None of these ten characters appears in the expected texts, so they serve as filler of known
    // length.
    const QString ten = s(u"ABCDEFGHIJ"); // ten unrelated recited positions
    QTest::newRow("identical") << s(u"天地玄黄") << s(u"天地玄黄") << false << 100 << 1 << 1;
    QTest::newRow("three of four") << s(u"天地玄黄") << s(u"天地黄") << false << 75 << 1 << 1;
    // Rates are truncated integer percentages: 2 of 3 gives 66, not 67.
    QTest::newRow("two of three rounds down") << s(u"甲乙丙") << s(u"甲乙") << false << 66 << 1 << 1;
    // The paragraphs match 10, 5 and 2 of 10 characters. The rejected third counts nothing, so 15
    // of 30 gives 50, not 17 of 30. Only the first paragraph is a hit.
    QTest::newRow("10, 5 and 2 of 10: last rejected, middle no hit")
        << s(u"1.甲乙丙丁戊己庚辛壬癸 2.子丑寅卯辰巳午未申酉 3.金木水火土日月星辰风")
        << s(u"甲乙丙丁戊己庚辛壬癸子丑寅卯辰金木") << false << 50 << 1 << 3;
    // Plain mode aligns only 实 and 求, two of four, which gives 50 and no hit. Fuzzy mode treats 事
    // and 是 as the same sound, so the swap matches fully.
    QTest::newRow("swapped characters, plain") << s(u"实事求是") << s(u"实是求事") << false << 50 << 0 << 1;
    QTest::newRow("swapped homophones, fuzzy") << s(u"实事求是") << s(u"实是求事") << true << 100 << 1 << 1;
    // The one-character paragraph 甲 is rejected and counts nothing, so only 乙丙 scores: 2 of 3
    // gives 66.
    QTest::newRow("single-character paragraph rejected, counted")
        << s(u"1.甲 2.乙丙") << s(u"甲乙丙") << false << 66 << 1 << 2;
    QTest::newRow("two characters need both") << s(u"甲乙") << s(u"甲丙") << false << 0 << 0 << 1;
    // Paragraph 1 matches only 甲, one of five, and is rejected without moving the cursor. 子丑 then
    // match for paragraph 2, and 2 of 7 gives 28.
    QTest::newRow("rejected paragraph leaves the cursor")
        << s(u"1.甲乙丙丁戊 2.子丑") << s(u"甲子丑") << false << 28 << 1 << 2;
    // The start of a paragraph is searched within ten recited positions: nine filler characters
    // still let it be found, ten do not.
    QTest::newRow("start found within ten positions")
        << s(u"甲乙丙丁") << ten.left(9) + s(u"甲乙丙丁") << false << 100 << 1 << 1;
    QTest::newRow("start beyond ten positions is lost")
        << s(u"甲乙丙丁") << ten + s(u"甲乙丙丁") << false << 0 << 0 << 1;
    // A gap of nine is skipped. A gap of ten ends the match after 甲, leaving one of four, so the
    // paragraph is rejected and the rate is 0.
    QTest::newRow("insertion of nine skipped")
        << s(u"甲乙丙丁") << s(u"甲") + ten.left(9) + s(u"乙丙丁") << false << 100 << 1 << 1;
    QTest::newRow("insertion of ten loses the rest")
        << s(u"甲乙丙丁") << s(u"甲") + ten + s(u"乙丙丁") << false << 0 << 0 << 1;
    QTest::newRow("recited markers and punctuation ignored")
        << s(u"1.中国，人民 2.美国") << s(u"第一，中国人民。（2）美国") << false << 100 << 2 << 2;
    // With nothing on either side the rate is 100 with no points; the rows below give 0 when only
    // one side is empty.
    QTest::newRow("both empty") << QString() << QString() << false << 100 << 0 << 0;
    QTest::newRow("only punctuation and markers") << s(u"。，") << s(u"1. ，") << true << 100 << 0 << 0;
    QTest::newRow("circled marker after a space is content")
        << s(u"。，") << s(u"1. ①") << true << 0 << 0 << 0;
    QTest::newRow("nothing recited") << s(u"1.甲乙 2.丙丁") << s(u"。") << false << 0 << 0 << 0;
    QTest::newRow("nothing expected") << s(u"，") << s(u"甲乙") << false << 0 << 0 << 0;
    // Fuzzy mode does not equate digits with numerals: only 甲 and 乙 of four match, which gives 50
    // and no hit.
    QTest::newRow("digits equal only themselves") << s(u"甲12乙") << s(u"甲一二乙") << true << 50 << 0 << 1;
    // Plain mode is case-sensitive; only b of two characters matches, so the paragraph is
    // rejected.
    QTest::newRow("case matters when plain") << s(u"Ab") << s(u"ab") << false << 0 << 0 << 1;
}

void TestTextMatcher::compareScores()
{
    QFETCH(QString, expected);
    QFETCH(QString, actual);
    QFETCH(bool, fuzzy);
    QFETCH(int, rate);
    QFETCH(int, hits);
    QFETCH(int, total);
    const TextMatchResult r = TextMatcher::compare(expected, actual, fuzzy);
    QCOMPARE(r.matchRate, rate);
    QCOMPARE(r.pointHits, hits);
    QCOMPARE(r.pointTotal, total);
}

void TestTextMatcher::compareSpans_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QString>("expectedSpans");
    QTest::addColumn<QString>("actualSpans");

    // Markers render in angle brackets and separators between paragraphs; the unmatched 嗯 sits
    // between the two paragraphs' matched text.
    QTest::newRow("two accepted paragraphs") << s(u"1.中国 2.美国人") << s(u"中国嗯美国") << false
                                             << s(u"<1.> +中国 / <2.> +美国 -人") << s(u"+中国 / -嗯 +美国");
    QTest::newRow("rejected paragraph shown whole and unmatched, its marks stay on the rest")
        << s(u"1.中国 2.美国") << s(u"中国美") << false << s(u"<1.> +中国 / <2.> -美国") << s(u"+中国 / +美");
    // Recited text left after the last paragraph follows a separator and is unmatched.
    QTest::newRow("unconsumed recited rest")
        << s(u"甲乙") << s(u"甲乙丙丁") << false << s(u"+甲乙") << s(u"+甲乙 / -丙丁");
    // Each pair is one sound written two ways, or a letter in two cases. Fuzzy mode matches both
    // characters. Plain mode misses the first, rejects the two-character paragraph, and leaves the
    // recited 甲 marked as matched.
    for (const auto &[a, b] : { std::pair { u"十甲", u"四甲" },
                                { u"林甲", u"零甲" },
                                { u"刘甲", u"牛甲" },
                                { u"是甲", u"事甲" },
                                { u"A甲", u"a甲" } }) {
        const QString e = s(a);
        const QString t = s(b);
        QTest::addRow("fuzzy %s ~ %s", qPrintable(e), qPrintable(t))
            << e << t << true << QLatin1Char('+') + e << QLatin1Char('+') + t;
        QTest::addRow("plain %s != %s", qPrintable(e), qPrintable(t))
            << e << t << false << QLatin1Char('-') + e
            << QLatin1Char('-') + t.left(1) + QStringLiteral(" +") + t.mid(1);
    }
    // An empty expected text against a punctuation-only recitation gives a single = span on each
    // side.
    QTest::newRow("both empty gives the empty match") << s(u"") << s(u"，") << false << s(u"=") << s(u"=");
    // When nothing is recited, both sides are shown raw and unmatched, with markers and
    // punctuation kept.
    QTest::newRow("nothing recited shows the raw texts")
        << s(u"1.甲，乙") << s(u" 。") << false << s(u"-1.甲，乙") << s(u"- 。");
}

void TestTextMatcher::compareSpans()
{
    QFETCH(QString, expected);
    QFETCH(QString, actual);
    QFETCH(bool, fuzzy);
    QFETCH(QString, expectedSpans);
    QFETCH(QString, actualSpans);
    const TextMatchResult r = TextMatcher::compare(expected, actual, fuzzy);
    QCOMPARE(render(r.expected), expectedSpans);
    QCOMPARE(render(r.actual), actualSpans);
}

// Each point as "marker±text=words": + a hit, - a miss, the words the answer gave for it.
void TestTextMatcher::comparePoints_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QString>("points");

    // Point 2 is recognised, so its five recited characters become its answer words, yet it is no
    // hit; point 3 is not recognised and gets no words.
    QTest::newRow("10, 5 and 2 of 10: hit, recognised but short, not recognised")
        << s(u"1.甲乙丙丁戊己庚辛壬癸 2.子丑寅卯辰巳午未申酉 3.金木水火土日月星辰风")
        << s(u"甲乙丙丁戊己庚辛壬癸子丑寅卯辰金木") << false
        << s(u"1.+甲乙丙丁戊己庚辛壬癸=甲乙丙丁戊己庚辛壬癸 / 2.-子丑寅卯辰巳午未申酉=子丑寅卯辰 / "
             u"3.-金木水火土日月星辰风=");
    // The stray "2" of "（2）" stays outside the words of point 2.
    QTest::newRow("written with its punctuation, answered without markers")
        << s(u"1.中国，人民 2.美国") << s(u"第一，中国人民。（2）美国") << false
        << s(u"1.+中国，人民=中国人民 / 2.+美国=美国");
    QTest::newRow("swapped homophones hit when spoken")
        << s(u"实事求是") << s(u"实是求事") << true << s(u"+实事求是=实是求事");
    QTest::newRow("swapped characters typed: recognised, missed")
        << s(u"实事求是") << s(u"实是求事") << false << s(u"-实事求是=实是求事");
    // The five-character paragraph matches only 甲 and gets no words, so 子丑 are still free for
    // point 2.
    QTest::newRow("rejected paragraph leaves its words to the next")
        << s(u"1.甲乙丙丁戊 2.子丑") << s(u"甲子丑") << false << s(u"1.-甲乙丙丁戊= / 2.+子丑=子丑");
    QTest::newRow("nothing recited: every point missed")
        << s(u"1.甲乙 2.丙丁") << s(u"。") << false << s(u"1.-甲乙= / 2.-丙丁=");
    // With no expected paragraphs the point list is empty and joins to an empty string.
    QTest::newRow("nothing expected: no points") << s(u"，") << s(u"甲乙") << false << QString();
}

void TestTextMatcher::comparePoints()
{
    QFETCH(QString, expected);
    QFETCH(QString, actual);
    QFETCH(bool, fuzzy);
    const TextMatchResult r = TextMatcher::compare(expected, actual, fuzzy);
    QStringList shown;
    int hits = 0;
    for (const PointMatch &point : r.points) {
        shown.append(point.marker + (point.hit ? QLatin1Char('+') : QLatin1Char('-')) + point.text
                     + QLatin1Char('=') + point.answerWords);
        hits += point.hit;
    }
    QTEST(shown.join(QStringLiteral(" / ")), "points");
    // The list agrees with the counts the rate line shows.
    QCOMPARE(hits, r.pointHits);
    // When nothing is recited, points are still listed but pointTotal is 0, so the size check
    // applies only when there is a total.
    if (r.pointTotal > 0)
        QCOMPARE(r.points.size(), r.pointTotal);
}

void TestTextMatcher::traditionalReadsAsSimplified_data()
{
    QTest::addColumn<QString>("traditional");
    QTest::addColumn<QString>("simplified");

    // Rows where the traditional form's own first reading differs from its simplified form's.
    QTest::newRow("誰 shui / 谁 shei") << s(u"誰是誰") << s(u"谁是谁");
    QTest::newRow("柵 shan / 栅 zha") << s(u"柵欄") << s(u"栅栏");
    QTest::newRow("籲 yu / 吁 xu") << s(u"呼籲") << s(u"呼吁");
    QTest::newRow("詰 jie / 诘 ji") << s(u"詰問") << s(u"诘问");
    QTest::newRow("輾 zhan / 辗 nian") << s(u"輾轉") << s(u"辗转");
    QTest::newRow("閡 ai / 阂 he") << s(u"隔閡") << s(u"隔阂");
    QTest::newRow("鯽 zei / 鲫 ji") << s(u"鯽魚") << s(u"鲫鱼");
    QTest::newRow("鵠 hu / 鹄 gu") << s(u"鵠的") << s(u"鹄的");
    QTest::newRow("pairs that always agreed") << s(u"國家長說") << s(u"国家长说");
}

void TestTextMatcher::traditionalReadsAsSimplified()
{
    QFETCH(QString, traditional);
    QFETCH(QString, simplified);
    // Fuzzy comparison must score 100 in both directions, while plain comparison of the characters
    // as written must not.
    QCOMPARE(TextMatcher::compare(traditional, simplified, true).matchRate, 100);
    QCOMPARE(TextMatcher::compare(simplified, traditional, true).matchRate, 100);
    QVERIFY(TextMatcher::compare(traditional, simplified, false).matchRate < 100);
}

void TestTextMatcher::typedEquals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("equal");

    QTest::newRow("punctuation only is never right") << s(u"。") << s(u"。") << false;
    QTest::newRow("empty is never right") << QString() << QString() << false;
    QTest::newRow("punctuation disregarded") << s(u"甲，乙") << s(u"甲乙") << true;
    QTest::newRow("spaces disregarded") << s(u" 甲\u3000乙 ") << s(u"甲乙") << true;
    QTest::newRow("homophone is wrong") << s(u"十") << s(u"四") << false;
    QTest::newRow("case matters") << s(u"A") << s(u"a") << false;
    QTest::newRow("a number blank can be right") << s(u"15") << s(u"15") << true;
    QTest::newRow("a lone digit is compared like any text") << s(u"7") << s(u"7") << true;
    QTest::newRow("a leading number is content") << s(u"3个方面") << s(u"5个方面") << false;
    QTest::newRow("a missing leading number is wrong") << s(u"个方面") << s(u"3个方面") << false;
    QTest::newRow("bracketed number") << s(u"2甲") << s(u"（2）甲") << true;
    QTest::newRow("ordinal is content") << s(u"第一学习") << s(u"第一，学习") << true;
    QTest::newRow("missing character") << s(u"甲") << s(u"甲乙") << false;
}

void TestTextMatcher::typedEquals()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, equal);
    QCOMPARE(TextMatcher::typedEquals(typed, expected), equal);
}

void TestTextMatcher::buildSpans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<bool>>("marks");
    QTest::addColumn<QString>("spans");

    QTest::newRow("empty") << QString() << QList<bool> {} << QString();
    QTest::newRow("runs") << s(u"甲乙丙丁") << QList<bool> { true, true, false, true } << s(u"+甲乙 -丙 +丁");
    QTest::newRow("one run") << s(u"甲乙") << QList<bool> { false, false } << s(u"-甲乙");
    // When marks are shorter than the text, the characters without a mark count as unmatched.
    QTest::newRow("missing marks are false") << s(u"甲乙") << QList<bool> { true } << s(u"+甲 -乙");
}

void TestTextMatcher::buildSpans()
{
    QFETCH(QString, text);
    QFETCH(QList<bool>, marks);
    QFETCH(QString, spans);
    QCOMPARE(render(TextMatcher::buildSpans(text, marks)), spans);
}

void TestTextMatcher::toDisplaySpans()
{
    // Called without the fuzzy argument, so the default mode is used.
    const QList<MatchSpan> spans = TextMatcher::compare(s(u"1.中国 2.美国人"), s(u"中国美国")).expected;
    using K = DisplaySpanKind;
    // Each paragraph becomes one display line; separators start new lines instead of producing
    // spans.
    const QList<DisplayLine> highlighted {
        { { { s(u"1."), K::Marker }, { s(u"中国"), K::Matched } } },
        { { { s(u"2."), K::Marker }, { s(u"美国"), K::Matched }, { s(u"人"), K::Unmatched } } },
    };
    QCOMPARE(TextMatcher::toDisplaySpans(spans), highlighted);

    const QList<DisplayLine> plain {
        { { { s(u"1."), K::Plain }, { s(u"中国"), K::Plain } } },
        { { { s(u"2."), K::Plain }, { s(u"美国"), K::Plain }, { s(u"人"), K::Plain } } },
    };
    // With highlighting off, every span becomes Plain, markers included.
    QCOMPARE(TextMatcher::toDisplaySpans(spans, false), plain);

    // Each line feed starts a line; empty lines are gaps.
    const QList<DisplayLine> gaps = TextMatcher::toDisplaySpans(
        { MatchSpan::separator(), { s(u"甲\n\n乙"), false, false }, MatchSpan::emptyMatch() });
    // Four lines result: an empty one before the separator, 甲, the empty line between the two line
    // feeds, and 乙. The empty match adds no line.
    QCOMPARE(gaps.size(), 4);
    QVERIFY(gaps[0].isGap());
    QCOMPARE(gaps[1].spans, (QList<DisplaySpan> { { s(u"甲"), K::Unmatched } }));
    QVERIFY(gaps[2].isGap());
    QCOMPARE(gaps[3].spans, (QList<DisplaySpan> { { s(u"乙"), K::Unmatched } }));

    // An empty span list still yields one line.
    QCOMPARE(TextMatcher::toDisplaySpans({}).size(), 1);
}

QTEST_GUILESS_MAIN(TestTextMatcher)
#include "tst_text_matcher.moc"
