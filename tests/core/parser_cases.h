/*
 * Supplies data rows for the parser's data-driven tests, and the helpers that turn parsed
 * questions into the one-line form used in the expected column. The grammar and look-alike rows
 * pair input text with the described questions, while the hostile rows pair input with only an
 * expected question count. The calling test function must declare the matching columns before
 * calling an adder.
 */
#pragma once

// The parser's table of cases, shared by every reader that must agree with the parser on them.

#include "text/txt_parser_service.h"
#include "text_test_helpers.h"

#include <QTest>

inline QString escaped(const QString &text)
{
    // Only "\n" becomes ⏎; U+2028 and U+2029 are left as they are, which is why the rows
    // containing them expect them verbatim.
    QString out = text;
    return out.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
}

// One line per question: "stem | A=x,B=y | answer", line breaks shown as ⏎, an absent answer as ∅.
inline QStringList describe(const QList<ParsedQuestion> &questions)
{
    // A question with stem "题", options A→"甲" and B→"乙" and answer "B" becomes "题 | A=甲,B=乙 | B".
    // With no options the middle field is empty, which leaves two spaces between the bars.
    QStringList out;
    for (const ParsedQuestion &q : questions) {
        QStringList options;
        for (const auto &[letter, text] : q.options)
            options.append(letter + QLatin1Char('=') + escaped(text));
        out.append(escaped(q.stem) + QStringLiteral(" | ") + options.join(QLatin1Char(','))
                   + QStringLiteral(" | ") + (q.answer ? escaped(*q.answer) : QStringLiteral("∅")));
    }
    return out;
}

/// Rows ("text", "expected") in the parser's grammar, including the lines it reads as plain text.
inline void addParserGrammarRows()
{

    QTest::newRow("empty text") << QString() << QStringList();
    // BOM U+FEFF, NBSP U+00A0, tabs and the ideographic space all count as blank, so these lines
    // give no questions, like the null string above.
    QTest::newRow("blank lines only, with ideographic space and BOM")
        << lines({ u"", u"   ", u"\u3000\u3000", u"\uFEFF", u"\t\u00A0" }) << QStringList();

    // The essay answer continues on the line after "答：", so both of its lines appear joined by ⏎.
    QTest::newRow("choice question then essay with two-line answer")
        << lines({ u"1、下列说法正确的是", u"A. 甲", u"B. 乙", u"答案：B", u"2. 简述理由", u"答：第一点",
                   u"第二点" })
        << list({ u"下列说法正确的是 | A=甲,B=乙 | B", u"简述理由 |  | 第一点⏎第二点" });
    QTest::newRow("stem over two lines")
        << lines({ u"1. 第一行", u"第二行", u"A. x" }) << list({ u"第一行⏎第二行 | A=x | ∅" });
    QTest::newRow("option over two lines") << lines({ u"1. 题目", u"A. 第一行", u"第二行", u"B. y" })
                                           << list({ u"题目 | A=第一行⏎第二行,B=y | ∅" });
    QTest::newRow("text before the first number is a question of its own")
        << lines({ u"阅读材料", u"1. 题目" }) << list({ u"阅读材料 |  | ∅", u"题目 |  | ∅" });
    QTest::newRow("number alone, stem on the next line")
        << lines({ u"1. ", u"真正的题干" }) << list({ u"真正的题干 |  | ∅" });
    QTest::newRow("blank lines inside stem, option and answer end nothing")
        << lines({ u"1、题", u"", u"续", u"A. 甲", u"  ", u"甲续", u"答：一", u"", u"二" })
        << list({ u"题⏎续 | A=甲⏎甲续 | 一⏎二" });

    // A question number may be followed by ".", "、", ")" or the full-width "）", may have several
    // digits as in 40, and needs no space after it.
    QTest::newRow("every number separator, several digits, no space")
        << lines({ u"1.甲", u"2、乙", u"3)丙", u"40）丁" })
        << list({ u"甲 |  | ∅", u"乙 |  | ∅", u"丙 |  | ∅", u"丁 |  | ∅" });
    QTest::newRow("every option separator") << lines({ u"1、题", u"A.甲", u"B、乙", u"C)丙", u"D）丁" })
                                            << list({ u"题 | A=甲,B=乙,C=丙,D=丁 | ∅" });
    // The numbers themselves are not kept, so a repeated or lower number still starts a new
    // question.
    QTest::newRow("numbering gaps and restarts change nothing")
        << lines({ u"5、甲", u"5、乙", u"1、丙" }) << list({ u"甲 |  | ∅", u"乙 |  | ∅", u"丙 |  | ∅" });

    QTest::newRow("ideographic space and BOM before a number are trimmed")
        << lines({ u"\uFEFF1、甲", u"\u3000\u30002、乙\u3000", u"\u00A0A. 选项\u00A0" })
        << list({ u"甲 |  | ∅", u"乙 | A=选项 | ∅" });
    QTest::newRow("ideographic space after a separator is not part of the text")
        << lines({ u"1、\u3000题", u"A.\u3000甲", u"答案\u3000：\u3000A" }) << list({ u"题 | A=甲 | A" });
    QTest::newRow("full-width digits do not start a question")
        << lines({ u"1、题", u"１、不是题号" }) << list({ u"题⏎１、不是题号 |  | ∅" });
    // With no question open, an option line becomes a stem holding the whole line, and the next
    // option attaches to it.
    QTest::newRow("option line before any question starts one with the whole line")
        << lines({ u"A. 甲", u"B. 乙" }) << list({ u"A. 甲 | B=乙 | ∅" });
    QTest::newRow("space around the colon, ASCII colon, short marker")
        << lines({ u"1、甲", u"答 ： C", u"2、乙", u"答:C", u"3、丙", u"答案:C", u"4、丁", u"答案 :  C  " })
        << list({ u"甲 |  | C", u"乙 |  | C", u"丙 |  | C", u"丁 |  | C" });
    QTest::newRow("second answer line replaces the first")
        << lines({ u"1、题", u"答案：A", u"续", u"答案：B" }) << list({ u"题 |  | B" });
    // The answer collects the plain line after it, and the option line that follows ends the
    // answer.
    QTest::newRow("option after the answer adds an option and ends the answer")
        << lines({ u"1、题", u"A. 甲", u"答案：A", u"补充", u"B. 乙", u"乙续" })
        << list({ u"题 | A=甲,B=乙⏎乙续 | A⏎补充" });
    QTest::newRow("answer before any question is dropped")
        << lines({ u"答案：A", u"1、题" }) << list({ u"题 |  | ∅" });
    // An answer under a question start with no text goes to the question before it, but only when
    // that question has no answer yet. The empty start itself produces no question.
    QTest::newRow("answer after an empty question start goes to the previous question")
        << lines({ u"1、题", u"2、", u"答案：A" }) << list({ u"题 |  | A" });
    QTest::newRow("answer after an empty question start is dropped when the previous has one")
        << lines({ u"1、题", u"答案：B", u"2、", u"答案：A" }) << list({ u"题 |  | B" });
    // Without this, the second line of that answer would land on the discarded empty question.
    QTest::newRow("answer given to the previous question keeps its continuation lines")
        << lines({ u"1、题", u"2、", u"答案：第一点", u"第二点" }) << list({ u"题 |  | 第一点⏎第二点" });

    // A repeated letter keeps the position where it first appeared but takes the later text.
    QTest::newRow("duplicate letter: later text, first position")
        << lines({ u"1、题", u"A. 甲", u"B. 乙", u"A. 丙" }) << list({ u"题 | A=丙,B=乙 | ∅" });
    QTest::newRow("options with an empty stem are still a question")
        << lines({ u"1、", u"A. 甲", u"答案：A" }) << list({ u" | A=甲 | A" });
    QTest::newRow("empty option text is kept")
        << lines({ u"1、题", u"A.", u"B. 乙" }) << list({ u"题 | A=,B=乙 | ∅" });

    QString loneSurrogate = QStringLiteral("1、题");
    loneSurrogate += QChar(0xD800);
    // An unpaired high surrogate at the end of a line stays in the stem, and the line break after
    // it still ends that line.
    QTest::newRow("lone surrogate does not hide a question start")
        << loneSurrogate + QStringLiteral("\n2、乙")
        << QStringList { QStringLiteral("题") + QChar(0xD800) + QStringLiteral(" |  | ∅"),
                         QStringLiteral("乙 |  | ∅") };
    QTest::newRow("line and paragraph separators inside lines are text")
        << lines({ u"1、题", u"答：甲\u2029乙", u"2、乙\u2028丙", u"A. 丁\u2028戊" })
        << list({ u"题 |  | 甲\u2029乙", u"乙\u2028丙 | A=丁\u2028戊 | ∅" });
}

/// Rows ("text", "expected") whose lines look like markers of other question banks (a number with a
/// full-width stop, "正确答案：", an answer label alone, an option E or "A："): the parser takes them as
/// plain text.
inline void addParserLookAlikeRows()
{
    QTest::newRow("full-width full stop and bracketed number as first line")
        << lines({ u"1．题", u"(1) 题" }) << list({ u"1．题⏎(1) 题 |  | ∅" });
    QTest::newRow("full-width full stop after options extends the last option")
        << lines({ u"1、题", u"A. 甲", u"2．乙" }) << list({ u"题 | A=甲⏎2．乙 | ∅" });

    QTest::newRow("bare marker and marker after text extend the last option")
        << lines({ u"1、题", u"A. 甲", u"答案：", u"正确答案：B" })
        << list({ u"题 | A=甲⏎答案：⏎正确答案：B | ∅" });
    QTest::newRow("lower-case, E and colon are text: stem, option, answer")
        << lines({ u"1、题", u"a. 小写", u"A. 甲", u"E. 戊", u"A：冒号", u"答：B", u"b. 答案续" })
        << list({ u"题⏎a. 小写 | A=甲⏎E. 戊⏎A：冒号 | B⏎b. 答案续" });
}

/// Rows ("text", "questions"): input that would hang a backtracking pattern or a reader that copies
/// a growing text per line.
inline void addHostileRows()
{
    // The second column here is the expected number of questions, not descriptions. Each run is
    // five million characters long.
    const qsizetype big = 5'000'000;
    QTest::newRow("question start, spaces, then a line separator")
        << QStringLiteral("1.") + QString(big, QLatin1Char(' ')) + QChar(0x2028) + QStringLiteral("x") << 1;
    QTest::newRow("answer marker, spaces, then a line separator")
        << QStringLiteral("1、题\n答：") + QString(big, QChar(0x3000)) + QChar(0x2029) + QStringLiteral("x")
        << 1;
    QTest::newRow("one long digit run") << QString(big, QLatin1Char('7')) + QStringLiteral("、题") << 1;
    QTest::newRow("one option continued over a million lines")
        << QStringLiteral("1、题\nA. 甲\n") + QStringLiteral("续\n").repeated(1'000'000) << 1;
    QTest::newRow("one answer continued over a million lines")
        << QStringLiteral("1、题\n答：甲\n") + QStringLiteral("续\n").repeated(1'000'000) << 1;
    QTest::newRow("one stem over a million lines")
        << QStringLiteral("1、题\n") + QStringLiteral("续\n").repeated(1'000'000) << 1;
    // Each start has no text, so all million are dropped and the expected count is 0.
    QTest::newRow("a million empty question starts") << QStringLiteral("1、\n").repeated(1'000'000) << 0;
    QTest::newRow("a million option lines with the same letter")
        << QStringLiteral("1、题\n") + QStringLiteral("A. 甲\n").repeated(1'000'000) << 1;
    QTest::newRow("carriage returns only") << QString(big, QLatin1Char('\r')) << 0;
    // Surrogates and control characters are kept as text and together make up one question.
    QTest::newRow("lone surrogates and control characters")
        << QString(big, QChar(0xDC00)) + QString(big, QChar(0x0001)) + QString(3, QChar(0)) << 1;
}
