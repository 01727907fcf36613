#include "text/class_note_text.h"
#include "text/txt_parser_service.h"
#include "text_test_helpers.h"

#include <QRandomGenerator>
#include <QTest>

class TestClassNoteText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildImportText_data();
    void buildImportText();
    void noMarkCount_data();
    void noMarkCount();
    void parserReadsTheText_data();
    void parserReadsTheText();
    void manyMarksAreNumbered();
    void hostileEntriesReturn_data();
    void hostileEntriesReturn();
    void randomEntriesGiveOneQuestionPerMarkedEntry();
};

void TestClassNoteText::buildImportText_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<std::optional<QString>>("expected");

    // Wraps the expected text in an optional so rows can expect nullopt as well.
    const auto text = [](std::initializer_list<QStringView> l) { return std::optional<QString>(lines(l)); };

    // Two marks number their answers ① and ②, one per line. Unmarked and empty entries add
    // nothing, and an empty line closes each question.
    QTest::newRow("one mark, two marks, unmarked and empty entries")
        << list({ u"水的沸点是【100】摄氏度", u"【北京】是首都，【上海】是最大城市", u"没有标记的条目", u"" })
        << text({ u"1、水的沸点是（　　）摄氏度", u"答案：100", u"", u"2、（　　）是首都，（　　）是最大城市",
                  u"答案：①北京", u"②上海", u"" });
    QTest::newRow("numbering counts marked entries only")
        << list({ u"没有", u"【甲】一", u"也没有", u"二【乙】" })
        << text({ u"1、（　　）一", u"答案：甲", u"", u"2、二（　　）", u"答案：乙", u"" });
    // The BOM and ideographic spaces are stripped at both ends before the stem is built.
    QTest::newRow("entry is trimmed of ideographic space and BOM")
        << list({ u"\uFEFF\u3000【甲】是\u3000 " }) << text({ u"1、（　　）是", u"答案：甲", u"" });
    QTest::newRow("same answer twice gives two numbered lines")
        << list({ u"【甲】和【甲】" }) << text({ u"1、（　　）和（　　）", u"答案：①甲", u"②甲", u"" });
    QTest::newRow("empty mark gives an empty answer")
        << list({ u"空【】的" }) << text({ u"1、空（　　）的", u"答案：", u"" });
    // A mark runs from the first 【 to the first 】 after it, so 甲【乙 becomes the answer and the
    // leftover 丙】 stays in the stem.
    QTest::newRow("nested brackets: first 【 to first 】")
        << list({ u"【甲【乙】丙】" }) << text({ u"1、（　　）丙】", u"答案：甲【乙", u"" });
    // The first entry has no mark within one line, so it is skipped and the second entry is
    // numbered 1. In that entry the unclosed 【甲 and the line break stay as text.
    QTest::newRow("a mark does not cross a line break")
        << list({ u"【甲\n乙】", u"【甲\n【乙】" }) << text({ u"1、【甲\n（　　）", u"答案：乙", u"" });

    QTest::newRow("no entries") << QStringList() << std::optional<QString>();
    QTest::newRow("one empty entry") << list({ u"" }) << std::optional<QString>();
    QTest::newRow("only unmarked entries") << list({ u"甲", u"乙" }) << std::optional<QString>();
    // Brackets split across two entries never form a mark.
    QTest::newRow("open bracket without a close") << list({ u"【甲", u"乙】丙" }) << std::optional<QString>();
}

void TestClassNoteText::buildImportText()
{
    QFETCH(QStringList, entries);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(ClassNoteText::buildImportText(entries), expected);
}

void TestClassNoteText::noMarkCount_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("count");

    // Only the entry with text and no mark counts; a blank entry of spaces and ideographic space
    // is not counted.
    QTest::newRow("marked, unmarked, blank") << list({ u"【甲】", u"乙", u" \u3000" }) << 1;
    QTest::newRow("half a mark is neither marked nor unmarked") << list({ u"【甲", u"乙】" }) << 1;
    QTest::newRow("nothing typed") << list({ u"" }) << 0;
}

void TestClassNoteText::noMarkCount()
{
    QFETCH(QStringList, entries);
    QFETCH(int, count);
    QCOMPARE(ClassNoteText::noMarkCount(entries), count);
}

void TestClassNoteText::parserReadsTheText_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("stems");
    QTest::addColumn<QList<std::optional<QString>>>("answers");

    using Answers = QList<std::optional<QString>>;
    QTest::newRow("one and two marks")
        << list({ u"水的沸点是【100】摄氏度", u"【北京】是首都，【上海】是最大城市" })
        << list({ u"水的沸点是（　　）摄氏度", u"（　　）是首都，（　　）是最大城市" })
        << Answers { QStringLiteral("100"), QStringLiteral("①北京\n②上海") };
    // The bare "答案：" line is not an answer line, so it stays in the stem.
    QTest::newRow("empty only mark") << list({ u"空【】的" }) << list({ u"空（　　）的\n答案：" })
                                     << Answers { std::nullopt };
    // A prefix such as "A. ", "1、" or "答案：" inside a mark lands in the answer lines, and the
    // parser must keep it as answer text rather than read it as an option or a new question.
    QTest::newRow("marked words that look like grammar stay in the answer")
        << list({ u"【A. 甲】", u"【1、乙】和【答案：丙】" }) << list({ u"（　　）", u"（　　）和（　　）" })
        << Answers { QStringLiteral("A. 甲"), QStringLiteral("①1、乙\n②答案：丙") };
}

void TestClassNoteText::parserReadsTheText()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, stems);
    QFETCH(QList<std::optional<QString>>, answers);

    const std::optional<QString> text = ClassNoteText::buildImportText(entries);
    QVERIFY(text);
    const QList<ParsedQuestion> parsed = TxtParserService::parse(*text);
    QCOMPARE(parsed.size(), stems.size());
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        QCOMPARE(parsed.at(i).stem, stems.at(i));
        // The builder writes no option lines, so every parsed question must have none.
        QVERIFY(parsed.at(i).options.isEmpty());
        QCOMPARE(parsed.at(i).answer, answers.at(i));
    }
}

void TestClassNoteText::manyMarksAreNumbered()
{
    const QString entry = QStringLiteral("【x】").repeated(22);
    const std::optional<QString> text = ClassNoteText::buildImportText({ entry });
    QVERIFY(text);
    const QStringList out = text->split(QLatin1Char('\n'));
    // One stem line, 22 answer lines, and an empty last piece after the final newline.
    QCOMPARE(out.size(), 1 + 22 + 1);
    QCOMPARE(out.at(1), QStringLiteral("答案：①x"));
    // Circled numbers run up to ⑳; from 21 onward the number is written in full-width parentheses.
    QCOMPARE(out.at(20), QStringLiteral("⑳x"));
    QCOMPARE(out.at(21), QStringLiteral("（21）x"));
    QCOMPARE(out.at(22), QStringLiteral("（22）x"));

    const QList<ParsedQuestion> parsed = TxtParserService::parse(*text);
    QCOMPARE(parsed.size(), 1);
    // The 22 answer lines come back as one answer joined by 21 line breaks.
    QCOMPARE(parsed.first().answer->count(QLatin1Char('\n')), 21);
}

void TestClassNoteText::hostileEntriesReturn_data()
{
    // A scan that restarts at every 【 of an unclosed run would be quadratic here.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("questions");

    const qsizetype big = 5'000'000;
    QTest::newRow("open brackets without a close") << QString(big, QChar(u'【')) << 0;
    QTest::newRow("open brackets, a line break, then a mark")
        << QString(big, QChar(u'【')) + QStringLiteral("\n【甲】") << 1;
    // A million marks in one entry still make one question.
    QTest::newRow("a million marks") << QStringLiteral("【甲】").repeated(1'000'000) << 1;
    // Lone surrogates and a NUL inside the mark must not stop it from being found.
    QTest::newRow("lone surrogates and control characters") << QString(big, QChar(0xD800))
            + QStringLiteral("【") + QChar(0xDC00) + QChar(0)
            + QStringLiteral("】") << 1;
}

void TestClassNoteText::hostileEntriesReturn()
{
    QFETCH(QString, entry);
    QFETCH(int, questions);
    const std::optional<QString> text = ClassNoteText::buildImportText({ entry });
    // Text must exist exactly when at least one question is expected.
    QCOMPARE(text.has_value(), questions > 0);
    if (text)
        QCOMPARE(TxtParserService::parse(*text).size(), questions);
}

void TestClassNoteText::randomEntriesGiveOneQuestionPerMarkedEntry()
{
    // Entries without line breaks: every marked entry must come back from the parser as exactly
    // one question, whatever the marks hold.
    const QStringList pieces = {
        QStringLiteral("【"),     QStringLiteral("】"),     QStringLiteral("答案："),
        QStringLiteral("1、"),    QStringLiteral("A. "),    QStringLiteral("甲"),
        QStringLiteral(" "),      QStringLiteral("\u3000"), QStringLiteral("\uFEFF"),
        QStringLiteral("\u2028"), QString(QChar(0xD800)),   QString(QChar(0)),
    };
    // A fixed seed makes any failing round repeat.
    QRandomGenerator rng(77);
    for (int round = 0; round < 2000; ++round) {
        QStringList entries;
        int marked = 0;
        // Rounds hold 0 to 4 entries, so empty entry lists are covered too.
        const int count = int(rng.bounded(5));
        for (int e = 0; e < count; ++e) {
            QString entry;
            const int length = int(rng.bounded(30));
            for (int i = 0; i < length; ++i)
                entry += pieces.at(rng.bounded(int(pieces.size())));
            // findMarks decides which entries count as marked, independently of the text the
            // builder writes, so builder and parser together are checked against it.
            if (!ClassNoteText::findMarks(entry).isEmpty())
                ++marked;
            entries.append(entry);
        }
        const std::optional<QString> text = ClassNoteText::buildImportText(entries);
        QCOMPARE(text.has_value(), marked > 0);
        if (text)
            QCOMPARE(TxtParserService::parse(*text).size(), marked);
    }
}

QTEST_GUILESS_MAIN(TestClassNoteText)
#include "tst_class_note_text.moc"
