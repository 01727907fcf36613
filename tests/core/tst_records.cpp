// Conversions between records and table rows, and the stored time form.
#include "models/question.h"
#include "models/subject.h"
#include "models/wrong_question.h"
#include "platform/clock.h"
#include "store/store_error.h"

#include <QTest>

namespace {
// Builds a complete questions row as read from the table. It has every column the toMap check
// expects, in that order. Source and all five review columns are null, so fromMap's defaults show.
// Options are stored with B before A, so kept order can be told apart from sorted order.
Row questionRow()
{
    Row r;
    r.insert(QStringLiteral("id"), qint64(4));
    r.insert(QStringLiteral("subject_id"), qint64(2));
    r.insert(QStringLiteral("question_number"), QStringLiteral("3"));
    r.insert(QStringLiteral("question_type"), QStringLiteral("multiple_choice"));
    r.insert(QStringLiteral("content"), QStringLiteral("题干"));
    r.insert(QStringLiteral("options"), QStringLiteral(R"({"B":"乙","A":"甲"})"));
    r.insert(QStringLiteral("correct_answer"), QStringLiteral("A"));
    r.insert(QStringLiteral("source"), QVariant());
    r.insert(QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000"));
    r.insert(QStringLiteral("mastery"), QVariant());
    r.insert(QStringLiteral("review_stage"), QVariant());
    r.insert(QStringLiteral("next_review_at"), QVariant());
    r.insert(QStringLiteral("last_reviewed_at"), QVariant());
    r.insert(QStringLiteral("review_count"), QVariant());
    r.insert(QStringLiteral("explanation"), QStringLiteral("甲是对的"));
    return r;
}
} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reads the row, checks the defaults fromMap gives for nulls, then writes it back with toMap
    // and reads that again. The final comparison needs every field, option order included, to
    // survive the round trip.
    void questionFromRowAndBack()
    {
        const Question q = Question::fromMap(questionRow());
        QCOMPARE(q.id, qint64(4));
        QCOMPARE(q.source, QStringLiteral("txt")); // NULL source
        QCOMPARE(q.mastery, 0);
        QCOMPARE(q.reviewStage, -1);
        QCOMPARE(q.reviewCount, 0);
        QCOMPARE(q.explanation, QStringLiteral("甲是对的"));
        QVERIFY(q.isMultipleChoice());
        // keys() keeps the stored order B, A; only sortedOptions orders by letter.
        QCOMPARE(q.options->keys(), QStringList({ QStringLiteral("B"), QStringLiteral("A") }));
        const auto sorted = q.sortedOptions();
        QCOMPARE(sorted.first().first, QStringLiteral("A"));
        QCOMPARE(sorted.first().second, QStringLiteral("甲"));

        const Row back = q.toMap();
        // The joined key list fixes both the set and the order of the columns toMap writes, so
        // adding or moving a column must change this text.
        QCOMPARE(back.keys().join(QLatin1Char(',')),
                 QStringLiteral(
                     "id,subject_id,question_number,question_type,content,options,correct_answer,source,"
                     "created_at,mastery,review_stage,next_review_at,last_reviewed_at,review_count,"
                     "explanation"));
        // The options text comes back byte for byte, so re-encoding keeps the stored order and
        // adds no spacing.
        QCOMPARE(back.value(QStringLiteral("options")).toString(), QStringLiteral(R"({"B":"乙","A":"甲"})"));
        QCOMPARE(Question::fromMap(back), q);
    }

    // Tells an absent option map, written as SQL NULL, from an empty one, written as "{}". Both
    // must read back with the same presence and give no sorted options.
    void optionsEncoding_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored"); // what toMap gives; "NULL" for null
        QTest::newRow("no options") << false << QStringLiteral("NULL");
        QTest::newRow("empty map") << true << QStringLiteral("{}");
    }
    void optionsEncoding()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        Question q;
        q.subjectId = 1;
        q.questionType = QuestionType::Essay;
        q.content = QStringLiteral("c");
        if (present)
            q.options = OptionMap();
        const QVariant v = q.toMap().value(QStringLiteral("options"));
        QCOMPARE(v.isNull() ? QStringLiteral("NULL") : v.toString(), stored);
        Row row = q.toMap();
        row.insert(QStringLiteral("created_at"), QStringLiteral("t"));
        const Question back = Question::fromMap(row);
        // has_value is the only place where absent and empty still differ after the round trip.
        QCOMPARE(back.options.has_value(), present);
        QVERIFY(back.sortedOptions().isEmpty());
    }

    // Each row puts one wrong value into the otherwise valid row, and fromMap must throw
    // StoreError instead of converting. Even the text "2", which QVariant could turn into 2, is
    // refused for an integer column.
    void wrongKindsAreErrors_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text in subject_id") << QStringLiteral("subject_id") << QVariant(QStringLiteral("2"));
        QTest::newRow("real in mastery") << QStringLiteral("mastery") << QVariant(1.5);
        QTest::newRow("number in content") << QStringLiteral("content") << QVariant(qint64(5));
        // Unlike a null source or null review columns, which fall back to defaults, a null content
        // is an error.
        QTest::newRow("missing content") << QStringLiteral("content") << QVariant();
        QTest::newRow("malformed options")
            << QStringLiteral("options") << QVariant(QStringLiteral("{\"A\":"));
        QTest::newRow("options not an object")
            << QStringLiteral("options") << QVariant(QStringLiteral("[\"A\"]"));
    }
    void wrongKindsAreErrors()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Row row = questionRow();
        row.insert(column, value);
        QVERIFY_THROWS_EXCEPTION(StoreError, Question::fromMap(row));
    }

    // A wrong-book row with null user_answer, status and level, and no options column at all.
    // Status reads as "pending" and level as "red", and both optionals stay empty.
    void wrongItemDefaults()
    {
        Row r;
        r.insert(QStringLiteral("id"), qint64(1));
        r.insert(QStringLiteral("question_id"), qint64(2));
        r.insert(QStringLiteral("subject_id"), qint64(3));
        r.insert(QStringLiteral("user_answer"), QVariant());
        r.insert(QStringLiteral("status"), QVariant());
        r.insert(QStringLiteral("level"), QVariant());
        r.insert(QStringLiteral("added_at"), QStringLiteral("t"));
        r.insert(QStringLiteral("question_type"), QStringLiteral("essay"));
        r.insert(QStringLiteral("content"), QStringLiteral("c"));
        r.insert(QStringLiteral("subject_name"), QStringLiteral("s"));
        const WrongQuestionItem w = WrongQuestionItem::fromMap(r);
        QCOMPARE(w.status, QStringLiteral("pending"));
        QCOMPARE(w.level, QStringLiteral("red"));
        QVERIFY(!w.userAnswer);
        QVERIFY(!w.options);
    }

    // Counts whole days from the given day (the "today" row) to the exam date; -999 stands for no
    // result. Only a zero-padded date at the start counts, and a time after it is ignored, so the
    // time row still gives 1. The year row gives 365 because the year it crosses has no leap day.
    void daysUntilExam_data()
    {
        QTest::addColumn<QString>("examDate"); // "-" for none
        QTest::addColumn<int>("expected"); // -999 for none
        QTest::newRow("today") << QStringLiteral("2026-03-05") << 0;
        QTest::newRow("tomorrow") << QStringLiteral("2026-03-06") << 1;
        QTest::newRow("yesterday") << QStringLiteral("2026-03-04") << -1;
        QTest::newRow("across a year") << QStringLiteral("2027-03-05") << 365;
        QTest::newRow("time part ignored") << QStringLiteral("2026-03-06T23:59:59") << 1;
        QTest::newRow("no date") << QStringLiteral("-") << -999;
        QTest::newRow("short date") << QStringLiteral("2026-3-6") << -999;
        QTest::newRow("not a date") << QStringLiteral("abcdefghijk") << -999;
    }
    void daysUntilExam()
    {
        QFETCH(QString, examDate);
        QFETCH(int, expected);
        Subject s;
        if (examDate != QLatin1String("-"))
            s.examDate = examDate;
        // Passing the day in keeps the result independent of the real clock.
        QCOMPARE(s.daysUntilExam(QDate(2026, 3, 5)).value_or(-999), expected);
    }

    // Stored times are date-time text with exactly three millisecond digits, so 5 ms is written
    // ".005". Extra digits are dropped on reading, so the microsecond form gives the same time,
    // and unreadable text gives an invalid QDateTime. The fixed width with zero padding is what
    // makes text order match time order.
    void storedTimeForm()
    {
        const QDateTime t(QDate(2026, 3, 5), QTime(7, 4, 9, 5));
        QCOMPARE(toStoredTime(t), QStringLiteral("2026-03-05T07:04:09.005"));
        QCOMPARE(fromStoredTime(QStringLiteral("2026-03-05T07:04:09.005")), t);
        QCOMPARE(fromStoredTime(QStringLiteral("2026-03-05T07:04:09.005123")), t);
        QVERIFY(!fromStoredTime(QStringLiteral("yesterday")).isValid());
        // Text order is time order.
        QVERIFY(toStoredTime(t) < toStoredTime(t.addMSecs(1)));
        QVERIFY(toStoredTime(t.addSecs(-1)) < toStoredTime(t));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
