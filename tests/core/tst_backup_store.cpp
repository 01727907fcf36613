// Export of every table and the all-or-nothing restore.
#include "platform/clock.h"
#include "platform/json_io.h"
#include "store/sql.h"
#include "store/store_error.h"
#include "store_fixture.h"

#include <QBuffer>
#include <QTest>

#include <memory>

using json = nlohmann::ordered_json;

namespace {
// Wraps parseJson for the raw-string backups restored in the tests below.
json parse(const char *text)
{
    return parseJson(text);
}
} // namespace

// init builds a fresh StoreFixture for every test and cleanup drops it. Every call to store() goes
// through f, so no test sees rows left by another.
class TestBackupStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    DatabaseService &store() { return f->store(); }

    /// Two subjects with questions, a practice exam and wrong-book entries, ids not starting at 1.
    void populate()
    {
        // At this point the throwaway subject is the only one, so getSubjects().first() returns
        // it.
        f->addSubject(QStringLiteral("tmp"));
        store().deleteSubject(store().getSubjects().first().id.value());
        const qint64 a = f->addSubject(QStringLiteral("政治"));
        // Moves the fixture's clock one second forward, so the second subject gets a later
        // creation time than the first.
        f->setNow(f->now().addSecs(1));
        const qint64 b = f->addSubject(QStringLiteral("英语"));
        store().updateSubjectExamDate(a, QStringLiteral("2026-06-07"));
        const qint64 c1 = f->addChoice(a, QStringLiteral("选择一"));
        f->addEssay(a, QStringLiteral("问答一"), QStringLiteral("答案一"));
        const qint64 e2 = f->addEssay(b, QStringLiteral("问答二"));
        // This question goes in through insertQuestions so it can carry an explanation with a line
        // break. It is the fourth question inserted, and exportShape reads it back as
        // questions[3].
        Question explained = makeEssay(b, QStringLiteral("问答三"), QStringLiteral("答案三"));
        explained.explanation = QStringLiteral("解析：因为\n第二行");
        store().insertQuestions({ explained });
        const auto qs = store().getQuestionsByIds({ c1 });
        // After the wrong exam answer on c1 and the review of e2, later tests expect two
        // wrong-book entries. They also expect the study log to hold the exam row first and the
        // recitation row second.
        store().saveExamResult(a, GradeResult { { GradedAnswer { qs[0], QStringLiteral("乙"), false } } });
        store().recordReview(
            e2, { .matchRate = 60, .pointHits = 1, .pointTotal = 3, .userAnswer = QStringLiteral("半") });
    }

    // Runs SELECT COUNT(*) through the fixture's scalar. The table name is formatted straight into
    // the SQL text, so callers pass only fixed names.
    int count(const char *table)
    {
        return f->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void exportShape()
    {
        populate();
        const json doc = store().exportAllToJson();
        QStringList keys;
        for (const auto &[k, v] : doc.items())
            keys.append(QString::fromStdString(k));
        // ordered_json keeps keys in insertion order, so this comparison checks the exact order in
        // which the exporter writes the top-level keys.
        QCOMPARE(keys.join(QLatin1Char(',')),
                 QStringLiteral("app,version,exported_at,subjects,questions,"
                                "exam_records,answer_details,wrong_questions,study_log"));
        QVERIFY(doc["app"] == "tarn_vik");
        QVERIFY(doc["version"] == 2);
        // exported_at must equal the fixture's fixed clock written through toStoredTime, so the
        // comparison needs no tolerance.
        QVERIFY(doc["exported_at"] == toStoredTime(f->now()).toStdString());
        const json &q = doc["questions"][0];
        // The first question row has 15 entries. The next check finds options present as null on
        // another row, so null columns are written out, not left out.
        QCOMPARE(int(q.size()), 15);
        QVERIFY(doc["questions"][3]["explanation"] == "解析：因为\n第二行");
        // The exam answer and the recitation, in the order they were made.
        QCOMPARE(int(doc["study_log"].size()), 2);
        QVERIFY(doc["study_log"][0]["kind"] == "exam");
        QVERIFY(doc["study_log"][0]["passed"] == 0);
        QVERIFY(doc["study_log"][1]["kind"] == "recitation");
        QVERIFY(doc["study_log"][1]["passed"] == 1);
        QVERIFY(q["id"].is_number_integer());
        QVERIFY(q["options"] == R"({"A":"甲","B":"乙"})"); // stored JSON text, not an object
        QVERIFY(doc["questions"][1]["options"].is_null());
        QVERIFY(doc["subjects"][0]["exam_date"] == "2026-06-07");
        QVERIFY(doc["subjects"][1]["exam_date"].is_null());
        QVERIFY(doc["wrong_questions"][1]["level"] == "yellow");
        // Each wrong-book row starts with its id column, checked here on the first row.
        QVERIFY(doc["wrong_questions"][0].begin().key() == "id");
    }

    // The file a backup writes is the document dumped with two-space indentation, written row by row.
    void streamedExportIsTheDocument()
    {
        populate();
        // The stem holds a newline, a quote, a backslash, an emoji outside the BMP and U+2028.
        // Each of these must be escaped, or left raw, byte for byte as dump does.
        Question odd
            = makeEssay(store().getSubjects().first().id.value(),
                        QStringLiteral("换行\n引号\"反斜杠\\ 表情😀 分隔\u2028"), QStringLiteral("答"));
        store().insertQuestions({ odd });
        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        store().exportAllTo(out);
        // The reference is dumped with two-space indentation, ensure_ascii off so non-ASCII text
        // stays raw UTF-8, and the replace error handler. The streamed writer must produce the
        // same bytes.
        const std::string expected
            = store().exportAllToJson().dump(2, ' ', false, json::error_handler_t::replace);
        QCOMPARE(out.data(), QByteArray::fromStdString(expected));

        // An empty store too: every table an empty list.
        StoreFixture empty;
        QBuffer none;
        QVERIFY(none.open(QIODevice::WriteOnly));
        empty.store().exportAllTo(none);
        QCOMPARE(none.data(),
                 QByteArray::fromStdString(
                     empty.store().exportAllToJson().dump(2, ' ', false, json::error_handler_t::replace)));
    }

    void streamedRoundTripKeepsEveryRow()
    {
        populate();
        QBuffer file;
        QVERIFY(file.open(QIODevice::WriteOnly));
        store().exportAllTo(file);
        file.close();
        json doc = store().exportAllToJson();

        StoreFixture other;
        // The target store gets a subject of its own first, so the restore must replace existing
        // rows rather than only fill an empty database.
        other.store().insertSubject(QStringLiteral("将被替换"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        other.store().restoreFrom(file);
        json again = other.store().exportAllToJson();
        // populate moved f's clock a second forward while other's clock was left alone, so
        // exported_at differs. It is erased before the whole documents are compared.
        doc.erase("exported_at");
        again.erase("exported_at");
        // Comparing the dumps compares every row and column as text, ids included.
        QCOMPARE(QString::fromStdString(again.dump()), QString::fromStdString(doc.dump()));
        QCOMPARE(other.store().getWrongQuestions().size(), 2);
    }

    void roundTripKeepsIdsAndLinks()
    {
        populate();
        json doc = store().exportAllToJson();
        const json dumped = json::parse(doc.dump(2)); // through text, as a file would carry it

        // Into an empty store in another folder.
        StoreFixture other;
        other.store().restoreFromJson(dumped);
        json again = other.store().exportAllToJson();
        doc.erase("exported_at");
        again.erase("exported_at");
        QCOMPARE(QString::fromStdString(again.dump()), QString::fromStdString(doc.dump()));
        // The joined reads work on the restored rows.
        QCOMPARE(other.store().getWrongQuestions().size(), 2);
        // Each of the two subjects holds two questions, so the last overview must count 2.
        QCOMPARE(other.store().getSubjectOverviews().last().questionCount, 2);
        // Counting one question due two days past other's clock depends on the restored review
        // columns being read back.
        QCOMPARE(other.store().countDueQuestions(other.now().addDays(2)), 1);
    }

    void restoreReplacesEverything()
    {
        populate();
        // The backup names only some tables and some columns. exam_records is null, and several
        // tables and columns are absent altogether; the checks below probe each case.
        store().restoreFromJson(parse(
            R"({"app":"tarn_vik","subjects":[{"id":40,"name":"新","created_at":"2026-03-05T07:04:09.123"}],
            "questions":[{"id":7,"subject_id":40,"question_type":"essay","content":"c","created_at":"2026-03-05T07:04:09.123"}],
            "exam_records":null,
            "wrong_questions":[{"question_id":7,"subject_id":40,"added_at":"2026-03-05T07:04:09.123"}]})"));
        // Every row made by populate is gone. Only the backup's subject and question remain, and
        // the null exam_records leaves that table and answer_details empty.
        QCOMPARE(count("subjects"), 1);
        QCOMPARE(count("questions"), 1);
        QCOMPARE(count("exam_records"), 0);
        QCOMPARE(count("answer_details"), 0);
        // A backup from before the study log empties it: its rows belonged to the replaced bank.
        QCOMPARE(count("study_log"), 0);
        // Lacking columns take their defaults.
        const auto wrong = store().getWrongQuestions();
        QCOMPARE(wrong.size(), 1);
        QCOMPARE(wrong[0].level, QStringLiteral("red"));
        QCOMPARE(wrong[0].status, QStringLiteral("pending"));
        const Question q = store().getQuestionsByIds({ 7 }).first();
        QCOMPARE(q.source, QStringLiteral("txt"));
        QCOMPARE(q.reviewStage, -1);
        QCOMPARE(q.explanation, std::nullopt);
        // New rows continue after the restored ids.
        QVERIFY(*store().insertSubject(QStringLiteral("later")).id > 40);
    }

    // A check of a good backup accepts it and changes nothing; the restore then takes it.
    void checkChangesNothing()
    {
        populate();
        const json doc = store().exportAllToJson();
        // Deleting a subject after the export makes the store differ from doc. If checkBackup
        // restored anything, the comparison below would catch it.
        store().deleteSubject(store().getSubjects().first().id.value());
        const std::string before = store().exportAllToJson().dump();
        QByteArray bytes = QByteArray::fromStdString(doc.dump());
        QBuffer in(&bytes);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Both overloads run: the stream overload reads the bytes of doc, and the document
        // overload takes doc itself.
        store().checkBackup(in);
        store().checkBackup(doc);
        QCOMPARE(store().exportAllToJson().dump(), before);
        store().restoreFromJson(doc);
        // The restore brings back both subjects of doc, which undoes the deletion.
        QCOMPARE(count("subjects"), 2);
    }

    void emptyQuestionListEmptiesTheBank()
    {
        populate();
        // Only questions is given, and it is empty. Every other table is absent, and the subjects
        // table still ends up empty.
        store().restoreFromJson(parse(R"({"app":"tarn_vik","questions":[]})"));
        QCOMPARE(count("questions"), 0);
        QCOMPARE(count("subjects"), 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("message");
        // One valid subject with id 1, which with() puts before the table under test. Rows that
        // refer to subject 1 then fail only on the point they probe.
        const QString subject
            = QStringLiteral(R"({"id":1,"name":"s","created_at":"2026-03-05T07:04:09.123"})");
        auto with = [&](const QString &tables) {
            return QStringLiteral(R"({"app":"tarn_vik","subjects":[%1],%2})").arg(subject, tables);
        };
        QTest::newRow("not an object") << QStringLiteral("[1,2]") << QStringLiteral("不是 JSON 对象");
        QTest::newRow("table not an array")
            << with(QStringLiteral(R"("questions":{"a":1})")) << QStringLiteral("questions 不是数组");
        QTest::newRow("row not an object")
            << with(QStringLiteral(R"("questions":[1])")) << QStringLiteral("questions 第 1 行: 不是对象");
        QTest::newRow("unknown column in the last table") << with(QStringLiteral(
            R"("wrong_questions":[{"question_id":1,"subject_id":1,"added_at":"2026-03-05T07:04:09.123","bogus":1}])"))
                                                          << QStringLiteral("wrong_questions 第 1 行: "
                                                                            "没有名为 bogus 的列");
        QTest::newRow("study log of an unknown kind") << with(QStringLiteral(
            R"("study_log":[{"question_id":1,"subject_id":1,"studied_at":"2026-03-05T07:04:09.123","kind":"quiz","passed":1}])"))
                                                      << QStringLiteral("study_log 第 1 行: 列 kind 的值超出范围");
        QTest::newRow("study log passed not a flag") << with(QStringLiteral(
            R"("study_log":[{"question_id":1,"subject_id":1,"studied_at":"2026-03-05T07:04:09.123","kind":"exam","passed":2}])"))
                                                     << QStringLiteral("study_log 第 1 行: 列 passed 的值超出范围");
        // The first record is valid, and the message must name row 2, so rows are counted from 1
        // within each table.
        QTest::newRow("text in an integer column") << with(QStringLiteral(
            R"("exam_records":[{"subject_id":1,"total_count":1,"correct_count":0,"answered_at":"2026-03-05T07:04:09.123"},{"subject_id":"1","total_count":1,"correct_count":0,"answered_at":"2026-03-05T07:04:09.123"}])"))
                                                   << QStringLiteral(
                                                          "exam_records 第 2 行: 列 subject_id 应为整数");
        QTest::newRow("real number in an integer column") << with(QStringLiteral(
            R"("exam_records":[{"subject_id":1,"total_count":1.5,"correct_count":0,"answered_at":"2026-03-05T07:04:09.123"}])"))
                                                          << QStringLiteral("exam_records 第 1 行: 列 "
                                                                            "total_count 应为整数");
        QTest::newRow("number in a text column") << with(QStringLiteral(
            R"("questions":[{"subject_id":1,"question_type":"essay","content":5,"created_at":"2026-03-05T07:04:09.123"}])"))
                                                 << QStringLiteral("questions 第 1 行: 列 content 应为文字");
        QTest::newRow("object value") << with(QStringLiteral(
            R"("questions":[{"subject_id":1,"question_type":"essay","content":"c","options":{"A":"x"},"created_at":"2026-03-05T07:04:09.123"}])"))
                                      << QStringLiteral("questions 第 1 行: 列 options 的值不能是对象或数组");
        QTest::newRow("array value") << QStringLiteral(
            R"({"subjects":[{"name":["s"],"created_at":"2026-03-05T07:04:09.123"}]})")
                                     << QStringLiteral("subjects 第 1 行: 列 name 的值不能是对象或数组");
        QTest::newRow("options text that is not a JSON object") << with(QStringLiteral(
            R"("questions":[{"subject_id":1,"question_type":"essay","content":"c","options":"[1]","created_at":"2026-03-05T07:04:09.123"}])"))
                                                                << QStringLiteral("questions 第 1 行: "
                                                                                  "options 不是 JSON 对象");
        // With content missing, the row passes the checks and fails at the database's NOT NULL
        // constraint. The message quotes the database's own text and says that nothing was
        // changed.
        QTest::newRow("missing required column") << with(QStringLiteral(
            R"("questions":[{"subject_id":1,"question_type":"essay","created_at":"2026-03-05T07:04:09.123"}])"))
                                                 << QStringLiteral("questions 第 1 行: "
                                                                   "数据不一致（编号重复或缺少必填内容），没"
                                                                   "有做任何改动（NOT NULL constraint "
                                                                   "failed: questions.content");
        // Two subjects both have id 1, so the second fails on the database's UNIQUE constraint.
        QTest::newRow("duplicate ids")
            << QStringLiteral(R"({"subjects":[%1,%1]})").arg(subject)
            << QStringLiteral(
                   "subjects 第 2 行: 数据不一致（编号重复或缺少必填内容），没有做任何改动（UNIQUE "
                   "constraint failed");
        const QString row = QStringLiteral(
            R"("questions":[{"id":%1,"subject_id":1,"question_type":"essay","content":"c","created_at":"2026-03-05T07:04:09.123"%2}])");
        // An id must be at least 1.
        QTest::newRow("id zero") << with(row.arg(QStringLiteral("0"), QString()))
                                 << QStringLiteral("questions 第 1 行: 列 id 的值超出范围");
        // 9007199254740993 is 2^53 + 1, one past the range of integers a double holds exactly, and
        // an id that large is refused.
        QTest::newRow("id past the safe integers")
            << with(row.arg(QStringLiteral("9007199254740993"), QString()))
            << QStringLiteral("questions 第 1 行: 列 id 的值超出范围");
        // 9223372036854775807 is the largest signed 64-bit integer, and it is refused as an id
        // too.
        QTest::newRow("id at the 64-bit limit")
            << with(row.arg(QStringLiteral("9223372036854775807"), QString()))
            << QStringLiteral("列 id 的值超出范围");
        QTest::newRow("negative question id") << with(QStringLiteral(
            R"("wrong_questions":[{"question_id":-1,"subject_id":1,"added_at":"2026-03-05T07:04:09.123"}])"))
                                              << QStringLiteral("列 question_id 的值超出范围");
        // 2147483647 is the largest 32-bit int. review_stage is limited to the stages of the
        // schedule, and the -2 below is under -1, the value a restored question without a stage
        // gets.
        QTest::newRow("review stage past the schedule")
            << with(row.arg(QStringLiteral("5"), QStringLiteral(R"(,"review_stage":2147483647)")))
            << QStringLiteral("questions 第 1 行: 列 review_stage 的值超出范围");
        QTest::newRow("review stage below unscheduled")
            << with(row.arg(QStringLiteral("5"), QStringLiteral(R"(,"review_stage":-2)")))
            << QStringLiteral("列 review_stage 的值超出范围");
        QTest::newRow("mastery past the levels")
            << with(row.arg(QStringLiteral("5"), QStringLiteral(R"(,"mastery":3)")))
            << QStringLiteral("列 mastery 的值超出范围");
        QTest::newRow("next review not a stored time")
            << with(row.arg(QStringLiteral("5"), QStringLiteral(R"(,"next_review_at":"tomorrow")")))
            << QStringLiteral("列 next_review_at 不是有效的时间");
        QTest::newRow("created at not a stored time")
            << QStringLiteral(R"({"subjects":[{"id":1,"name":"s","created_at":"t"}]})")
            << QStringLiteral("subjects 第 1 行: 列 created_at 不是有效的时间");
        // A date must be zero-padded, so 2026-6-7 fails the YYYY-MM-DD form.
        QTest::newRow("exam date not a date") << QStringLiteral(
            R"({"subjects":[{"id":1,"name":"s","created_at":"2026-03-05T07:04:09.123","exam_date":"2026-6-7"}]})")
                                              << QStringLiteral("列 exam_date 不是 YYYY-MM-DD 形式的日期");
        QTest::newRow("wrong-book level outside its table") << with(QStringLiteral(
            R"("wrong_questions":[{"question_id":1,"subject_id":1,"added_at":"2026-03-05T07:04:09.123","level":"blue"}])"))
                                                            << QStringLiteral("wrong_questions 第 1 行: 列 "
                                                                              "level 的值超出范围");
        const QString exam = QStringLiteral(
            R"("exam_records":[{"subject_id":1,"total_count":%1,"correct_count":%2,"answered_at":"2026-03-05T07:04:09.123"}])");
        // 4611686018427387904 is 2^62, and two such counts would overflow a signed 64-bit sum, so
        // this count is refused as out of range.
        QTest::newRow("exam count whose sum overflows")
            << with(exam.arg(QStringLiteral("4611686018427387904"), QStringLiteral("0")))
            << QStringLiteral("exam_records 第 1 行: 列 total_count 的值超出范围");
        QTest::newRow("negative right answers") << with(exam.arg(QStringLiteral("3"), QStringLiteral("-1")))
                                                << QStringLiteral("列 correct_count 的值超出范围");
        // Three questions with four right answers passes every check on a single column and is
        // caught by a check that compares two columns.
        QTest::newRow("more right answers than questions")
            << with(exam.arg(QStringLiteral("3"), QStringLiteral("4")))
            << QStringLiteral("exam_records 第 1 行: 答对数多于题数");
        QTest::newRow("review count past any real number")
            << with(row.arg(QStringLiteral("5"), QStringLiteral(R"(,"review_count":4611686018427387904)")))
            << QStringLiteral("列 review_count 的值超出范围");
        QTest::newRow("answer detail flag other than 0 or 1") << with(QStringLiteral(
            R"("answer_details":[{"record_id":1,"question_id":1,"user_answer":"","is_correct":2}])"))
                                                              << QStringLiteral("列 is_correct 的值超出范围");
        // 18446744073709551615 is 2^64 − 1, which no signed 64-bit integer can hold. It fails with
        // its own message before any range check applies.
        QTest::newRow("integer beyond 64 bits") << with(QStringLiteral(
            R"("exam_records":[{"subject_id":18446744073709551615,"total_count":1,"correct_count":0,"answered_at":"2026-03-05T07:04:09.123"}])"))
                                                << QStringLiteral(
                                                       "exam_records 第 1 行: 列 subject_id 的整数超出范围");
    }
    // Each refusal is tried four ways on a populated store, and each way must throw the expected
    // message and leave every row as it was.
    void refusals()
    {
        QFETCH(QString, backup);
        QFETCH(QString, message);
        populate();
        // The whole populated store as text, kept to show that each refused attempt changed
        // nothing.
        const std::string before = [&] {
            json d = store().exportAllToJson();
            return d.dump();
        }();
        // The same refusal whether the document is read whole or streamed, checked or restored,
        // and nothing changes.
        for (const int way : { 0, 1, 2, 3 }) {
            // way 0 restores a parsed document, 1 restores from a stream, 2 checks a parsed
            // document and 3 checks a stream.
            const bool streamed = way % 2 == 1;
            const bool checkOnly = way >= 2;
            try {
                if (checkOnly && streamed) {
                    // The QBuffer reads straight from bytes, which is declared first so it
                    // outlives in.
                    QByteArray bytes = backup.toUtf8();
                    QBuffer in(&bytes);
                    QVERIFY(in.open(QIODevice::ReadOnly));
                    store().checkBackup(in);
                } else if (checkOnly) {
                    store().checkBackup(parseJson(backup.toStdString()));
                } else if (streamed) {
                    QByteArray bytes = backup.toUtf8();
                    QBuffer in(&bytes);
                    QVERIFY(in.open(QIODevice::ReadOnly));
                    store().restoreFrom(in);
                } else {
                    store().restoreFromJson(parseJson(backup.toStdString()));
                }
                // Reached only when no StoreError was thrown.
                QFAIL("the backup was accepted");
            } catch (const StoreError &e) {
                // The check uses contains, not equality, so a row can give only the part of the
                // message it cares about, such as the rows that name just the column.
                QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            }
            // This runs after every way, so partial changes left by one attempt are caught before
            // the next attempt runs.
            QCOMPARE(QString::fromStdString(store().exportAllToJson().dump()),
                     QString::fromStdString(before));
        }
    }
};

QTEST_GUILESS_MAIN(TestBackupStore)
#include "tst_backup_store.moc"
