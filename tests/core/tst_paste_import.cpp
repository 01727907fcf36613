/*
 * Checks that a question's explanation survives the path from a ParsedQuestion, through the
 * ImportDraft shown in the preview, to the stored Question. The data-driven case feeds single
 * questions with varied explanation text and also edits the draft before conversion. The last case
 * reads a whole text bank with BankReader and imports it into a new subject of a StoreFixture
 * store. It then reads the questions back by subject id.
 */
#include "store_fixture.h"
#include "text/bank_reader.h"
#include "text/paste_import.h"

#include <QTest>

using namespace Qt::StringLiterals;

class PasteImportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void explanationsGoAlong_data();
    void explanationsGoAlong();
    void bankWithExplanationsAndMultiSelect();
};

void PasteImportTest::explanationsGoAlong_data()
{
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("stored");

    // Leading spaces and the trailing newline and space are expected to be stripped, leaving only
    // the sentence.
    QTest::newRow("kept, trimmed") << u"  因为北京是首都。\n "_s << true << u"因为北京是首都。"_s;
    QTest::newRow("lines inside stay") << u"第一步\n第二步"_s << true << u"第一步\n第二步"_s;
    // Mixes an ASCII space, the ideographic space U+3000 and a newline; whitespace-only text is
    // expected to store no explanation at all.
    QTest::newRow("blank is none") << u" \u3000\n"_s << false << QString();
    QTest::newRow("none") << QString() << false << QString();
}

void PasteImportTest::explanationsGoAlong()
{
    QFETCH(QString, explanation);
    QFETCH(bool, kept);
    QFETCH(QString, stored);

    ParsedQuestion parsed;
    parsed.stem = u"中国的首都是？"_s;
    parsed.answer = u"B"_s;
    // A null column value leaves the field unset, so the "none" row exercises the ParsedQuestion
    // default.
    if (!explanation.isNull())
        parsed.explanation = explanation;
    const QList<ImportDraft> drafts = PasteImport::draftsFrom({ parsed });
    QCOMPARE(drafts.size(), 1);
    const QList<Question> questions = PasteImport::questionsFrom(drafts, 3);
    QCOMPARE(questions.size(), 1);
    // When nothing is kept the stored field must be std::nullopt, not an empty string.
    QCOMPARE(questions.first().explanation, kept ? std::optional<QString>(stored) : std::nullopt);

    // An explanation edited in the preview is what is stored.
    ImportDraft edited = drafts.first();
    // Overwrites whatever the draft held, including the no-explanation rows, so the preview edit
    // always wins.
    edited.explanation = u"改过的解析"_s;
    QCOMPARE(PasteImport::questionsFrom({ edited }, 3).first().explanation, std::optional(u"改过的解析"_s));
}

void PasteImportTest::bankWithExplanationsAndMultiSelect()
{
    // The bank uses two explanation markers, "解析：" and "【解析】", and ends with a question that has
    // no options and no explanation line.
    const QString bank = uR"(1. 中国的首都是？
A. 上海
B. 北京
C. 广州
D. 深圳
答案：B
解析：北京是中华人民共和国的首都。
2. 下列属于直辖市的有？
A. 北京
B. 杭州
C. 上海
D. 重庆
答案：ACD
【解析】北京、上海、重庆都是直辖市，杭州是省会。
3. 简述依法治国的意义。
答案：略
)"_s;
    StoreFixture fx;
    const auto created = PasteImport::importIntoNewSubject(
        fx.store(), u"常识"_s, PasteImport::draftsFrom(BankReader::read(bank).questions));
    QVERIFY(created);
    const QList<Question> stored = fx.store().getQuestionsBySubject(*created->subject.id);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(0).explanation, std::optional(u"北京是中华人民共和国的首都。"_s));
    // A multi-select answer keeps all its letters in one string.
    QCOMPARE(stored.at(1).correctAnswer, std::optional(u"ACD"_s));
    QCOMPARE(stored.at(1).explanation, std::optional(u"北京、上海、重庆都是直辖市，杭州是省会。"_s));
    QVERIFY(!stored.at(2).explanation);
}

QTEST_GUILESS_MAIN(PasteImportTest)
#include "tst_paste_import.moc"
