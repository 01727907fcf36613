/*
 * Tests TxtParserService, the strict parser. The shared grammar and look-alike rows must give
 * their expected descriptions. CR and CR LF line ends must read like LF. normalizeChoiceAnswer
 * must map free text to an optional answer. Hostile and random input must return well-formed
 * questions that never hold more text than the input. The streaming overload must hand on each
 * question only once it is final and stop as soon as its callback returns false.
 */
#include "parser_cases.h"
#include "text/txt_parser_service.h"

#include <QRandomGenerator>
#include <QTest>

class TestTxtParserService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void lineEndingsAreEquivalent_data();
    void lineEndingsAreEquivalent();
    void normalizeChoiceAnswer_data();
    void normalizeChoiceAnswer();
    void hugeAndHostileInputReturns_data();
    void hugeAndHostileInputReturns();
    void randomTextReturnsWellFormedQuestions();
    void streamingHandsOnFinishedQuestions();
};

void TestTxtParserService::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The look-alike rows are included here because their expected descriptions are this parser's
    // reading, which the tolerant tests require to differ.
    addParserGrammarRows();
    addParserLookAlikeRows();
}

void TestTxtParserService::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(TxtParserService::parse(text)), expected);
}

void TestTxtParserService::lineEndingsAreEquivalent_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
    QTest::newRow("CR") << QStringLiteral("\r");
    // Here "\r\r\n" counts as CR followed by CR LF, which adds a blank line between each pair of
    // lines. The reading must still equal the LF one.
    QTest::newRow("CR CR LF makes a blank line") << QStringLiteral("\r\r\n");
}

void TestTxtParserService::lineEndingsAreEquivalent()
{
    QFETCH(QString, separator);
    const auto text = [](QStringView sep) {
        return lines({ u"1、题", u"续", u"A. 甲", u"B. 乙", u"答案：A", u"2、问", u"答：一", u"二" }, sep);
    };
    QCOMPARE(describe(TxtParserService::parse(text(separator))),
             describe(TxtParserService::parse(text(u"\n"))));
}

// The rows show the rules: white space including U+3000 and a BOM is trimmed, the first ASCII
// letter is upper-cased and kept alone, and text without one is returned trimmed. Empty or blank
// input gives no value.
void TestTxtParserService::normalizeChoiceAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");

    const auto some = [](QStringView s) { return std::optional<QString>(s.toString()); };
    QTest::newRow("lower-case letter with spaces") << QStringLiteral(" b ") << some(u"B");
    QTest::newRow("ideographic space and BOM") << QStringLiteral("\uFEFF\u3000c\u3000") << some(u"C");
    // Only the first letter survives, so "AC" becomes "A", unlike the tolerant reading, which
    // keeps multi-letter answers as written.
    QTest::newRow("two letters: the first") << QStringLiteral("AC") << some(u"A");
    QTest::newRow("letter after text") << QStringLiteral("选D") << some(u"D");
    QTest::newRow("lower-case letter after text") << QStringLiteral("答案是c") << some(u"C");
    QTest::newRow("letter after D is kept as it is") << QStringLiteral("E") << some(u"E");
    QTest::newRow("no letter: trimmed text") << QStringLiteral("  对 ") << some(u"对");
    QTest::newRow("full-width letter is not a letter") << QStringLiteral("Ａ") << some(u"Ａ");
    QTest::newRow("empty") << QString() << std::optional<QString>();
    QTest::newRow("blank") << QStringLiteral(" \u3000\uFEFF\n") << std::optional<QString>();
}

void TestTxtParserService::normalizeChoiceAnswer()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(TxtParserService::normalizeChoiceAnswer(text), expected);
}

void TestTxtParserService::hugeAndHostileInputReturns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("questions");
    addHostileRows();
}

void TestTxtParserService::hugeAndHostileInputReturns()
{
    QFETCH(QString, text);
    QFETCH(int, questions);
    const QList<ParsedQuestion> parsed = TxtParserService::parse(text);
    QCOMPARE(parsed.size(), questions);
    for (const ParsedQuestion &q : parsed) {
        // The summed lengths of stem, answer and option texts may not exceed the input length. For
        // a 2,000,000-character input, the texts of one question together hold at most 2,000,000
        // characters, so no text is repeated across fields.
        qsizetype size = q.stem.size() + (q.answer ? q.answer->size() : 0);
        for (const auto &entry : q.options)
            size += entry.second.size();
        QVERIFY(size <= text.size());
    }
}

void TestTxtParserService::randomTextReturnsWellFormedQuestions()
{
    // Pieces of the grammar, white space of every kind, line ends and invalid UTF-16, shuffled.
    const QStringList pieces = {
        QStringLiteral("1、"),    QStringLiteral("23."),    QStringLiteral("A. "),    QStringLiteral("D）"),
        QStringLiteral("答案："), QStringLiteral("答:"),    QStringLiteral("题"),     QStringLiteral("x"),
        QStringLiteral("\n"),     QStringLiteral("\r\n"),   QStringLiteral("\r"),     QStringLiteral(" "),
        QStringLiteral("\u3000"), QStringLiteral("\uFEFF"), QStringLiteral("\u2028"), QStringLiteral("【"),
        QString(QChar(0xD800)),   QString(QChar(0xDFFF)),   QString(QChar(0)),        QStringLiteral("\t"),
    };
    QRandomGenerator rng(20240607);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(rng.bounded(60));
        for (int i = 0; i < length; ++i) {
            if (rng.bounded(8) == 0)
                text += QChar(char16_t(rng.bounded(0x10000)));
            else
                text += pieces.at(rng.bounded(int(pieces.size())));
        }
        const QList<ParsedQuestion> parsed = TxtParserService::parse(text);
        for (const ParsedQuestion &q : parsed) {
            QVERIFY2(!q.isEmpty(), qPrintable(text));
            QVERIFY2(!q.stem.contains(QLatin1Char('\r')), qPrintable(text));
            for (const auto &entry : q.options)
                QVERIFY2(entry.first.size() == 1 && entry.first >= QStringLiteral("A")
                             && entry.first <= QStringLiteral("D"),
                         qPrintable(text));
        }
    }
}

// Each question is handed on only when nothing later can change it: an answer line after an empty
// question start still reaches the question before. Stopping ends the reading at once.
void TestTxtParserService::streamingHandsOnFinishedQuestions()
{
    const QString text = QStringLiteral("1、甲\n2、\n答案：甲的答案\n续一行\n3、乙\n4、丙");
    QList<ParsedQuestion> handedOn;
    TxtParserService::parse(QStringView(text), [&handedOn](ParsedQuestion &&q) {
        handedOn.append(q); // a copy as it was when handed on
        return true;
    });
    // The streamed questions must equal the list overload's result exactly.
    QCOMPARE(handedOn, TxtParserService::parse(text));
    // The empty start "2、" yields no question, so 1、甲, 3、乙 and 4、丙 remain.
    QCOMPARE(handedOn.size(), 3);
    // The answer after "2、" and its continuation line reach question 1, joined by a newline.
    QCOMPARE(handedOn[0].answer, QStringLiteral("甲的答案\n续一行"));

    int calls = 0;
    // The callback returns true on its first call and false on its second (2 < 2 fails), so parse
    // stops there and calls ends at 2 even though three questions were available.
    TxtParserService::parse(QStringView(text), [&calls](ParsedQuestion &&) { return ++calls < 2; });
    QCOMPARE(calls, 2);
}

QTEST_GUILESS_MAIN(TestTxtParserService)
#include "tst_txt_parser_service.moc"
