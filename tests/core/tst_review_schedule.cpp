// Recitations moving items along the schedule, mastery by hand, and what is due.
#include "platform/clock.h"
#include "platform/preferences.h"
#include "store/exam_schedule.h"
#include "store/sql.h"
#include "store/store_error.h"
#include "store_fixture.h"

#include <QTest>

#include <limits>
#include <memory>

namespace {
// -1 in a table column means "not given".
std::optional<int> given(int v)
{
    return v < 0 ? std::nullopt : std::optional<int>(v);
}
} // namespace

class TestReviewSchedule : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    DatabaseService &store() { return f->store(); }

    Question question(qint64 id) { return store().getQuestionsByIds({ id }).first(); }
    QString wrongEntry(qint64 id)
    {
        const QList<Row> rows = Sql::select(store().db(),
                                            QStringLiteral("SELECT level, status, user_answer FROM "
                                                           "wrong_questions WHERE question_id = ?"),
                                            { id });
        if (rows.isEmpty())
            return QStringLiteral("none");
        const Row &r = rows.first();
        return r.value(QStringLiteral("level")).toString() + QLatin1Char('/')
            + r.value(QStringLiteral("status")).toString();
    }
    QString inHours(int hours) { return toStoredTime(f->now().addSecs(qint64(hours) * 3600)); }

private Q_SLOTS:
    void initTestCase()
    {
        // A zone with daylight saving (Berlin moves its clocks on 2026-03-29), so that a schedule
        // counted in 24-hour steps shows the hour it drifts by.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void transitions_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("mastery");
        QTest::addColumn<QString>("entry"); // wrong-book entry before: none, red, yellow
        QTest::addColumn<int>("matchRate");
        QTest::addColumn<int>("passed"); // -1 absent, 0 false, 1 true
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("newStage");
        QTest::addColumn<int>("dueInHours"); // -1: no next time
        QTest::addColumn<int>("newMastery");
        QTest::addColumn<QString>("newEntry");

        QTest::newRow("new item passed") << -1 << 0 << QStringLiteral("none") << -1 << 1 << -1 << -1 << 0
                                         << 24 << 1 << QStringLiteral("none");
        QTest::newRow("stage 0 passed: 2 days") << 0 << 1 << QStringLiteral("none") << -1 << 1 << -1 << -1
                                                << 1 << 48 << 2 << QStringLiteral("none");
        QTest::newRow("stage 1 passed: 4 days") << 1 << 2 << QStringLiteral("none") << -1 << 1 << -1 << -1
                                                << 2 << 96 << 2 << QStringLiteral("none");
        QTest::newRow("stage 2 passed: 7 days") << 2 << 2 << QStringLiteral("none") << -1 << 1 << -1 << -1
                                                << 3 << 168 << 2 << QStringLiteral("none");
        QTest::newRow("stage 3 passed: 15 days") << 3 << 2 << QStringLiteral("none") << -1 << 1 << -1 << -1
                                                 << 4 << 360 << 2 << QStringLiteral("none");
        QTest::newRow("stage 4 passed: finished") << 4 << 2 << QStringLiteral("none") << -1 << 1 << -1 << -1
                                                  << 5 << -1 << 2 << QStringLiteral("none");
        QTest::newRow("finished stays finished") << 5 << 2 << QStringLiteral("none") << -1 << 1 << -1 << -1
                                                 << 5 << -1 << 2 << QStringLiteral("none");
        QTest::newRow("pass clears a red entry") << 2 << 0 << QStringLiteral("red") << -1 << 1 << -1 << -1
                                                 << 3 << 168 << 1 << QStringLiteral("none");
        QTest::newRow("failure drops to stage 0") << 3 << 2 << QStringLiteral("none") << -1 << 0 << -1 << -1
                                                  << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("absent passed is a failure") << -1 << 1 << QStringLiteral("none") << -1 << -1 << -1
                                                    << -1 << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("failure turns yellow red") << 1 << 1 << QStringLiteral("yellow") << -1 << 0 << -1 << -1
                                                  << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("middling with missed points: yellow")
            << 0 << 0 << QStringLiteral("none") << 65 << -1 << 3 << 5 << 1 << 48 << 1
            << QStringLiteral("yellow/pending");
        QTest::newRow("middling with every point: book untouched")
            << 0 << 0 << QStringLiteral("red") << 65 << -1 << 5 << 5 << 1 << 48 << 1
            << QStringLiteral("red/mastered");
        QTest::newRow("middling without points: book untouched")
            << 0 << 0 << QStringLiteral("none") << 50 << -1 << 0 << 0 << 1 << 48 << 1
            << QStringLiteral("none");
        QTest::newRow("good match clears the entry") << 0 << 0 << QStringLiteral("yellow") << 85 << -1 << 4
                                                     << 5 << 1 << 48 << 2 << QStringLiteral("none");
        QTest::newRow("the rate decides over passed") << 2 << 2 << QStringLiteral("none") << 30 << 1 << 1 << 5
                                                      << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("49 fails, 50 passes: 49") << -1 << 0 << QStringLiteral("none") << 49 << -1 << 0 << 3
                                                 << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("80 is a good match") << -1 << 0 << QStringLiteral("none") << 80 << -1 << 2 << 3 << 0
                                            << 24 << 2 << QStringLiteral("none");
    }
    void transitions()
    {
        QFETCH(int, stage);
        QFETCH(int, mastery);
        QFETCH(QString, entry);
        QFETCH(int, matchRate);
        QFETCH(int, passed);
        QFETCH(int, hits);
        QFETCH(int, total);
        QFETCH(int, newStage);
        QFETCH(int, dueInHours);
        QFETCH(int, newMastery);
        QFETCH(QString, newEntry);

        const qint64 s = f->addSubject();
        const qint64 id = f->addEssay(s);
        Sql::exec(store().db(),
                  QStringLiteral("UPDATE questions SET review_stage = ?, mastery = ?, review_count = 3 "
                                 "WHERE id = ?"),
                  { stage, mastery, id });
        if (entry != QLatin1String("none")) {
            // A pre-existing entry, marked mastered so that an untouched one is visible as such.
            Sql::exec(store().db(),
                      QStringLiteral("INSERT INTO wrong_questions (question_id, subject_id, user_answer, "
                                     "status, added_at, level) VALUES (?, ?, 'old', 'mastered', 'x', ?)"),
                      { id, s, entry });
        }
        ReviewOutcome outcome;
        outcome.matchRate = given(matchRate);
        if (passed >= 0)
            outcome.passed = passed == 1;
        outcome.pointHits = given(hits);
        outcome.pointTotal = given(total);
        outcome.userAnswer = QStringLiteral("我的回答");
        store().recordReview(id, outcome);

        const Question q = question(id);
        QCOMPARE(q.reviewStage, newStage);
        QCOMPARE(q.mastery, newMastery);
        QCOMPARE(q.nextReviewAt, dueInHours < 0 ? std::nullopt : std::optional<QString>(inHours(dueInHours)));
        QCOMPARE(q.lastReviewedAt, toStoredTime(f->now()));
        QCOMPARE(q.reviewCount, 4);
        QCOMPARE(wrongEntry(id), newEntry);
    }

    // Rows restored from a crafted backup or edited by hand: the schedule reads them at the
    // nearest end of its tables instead of past them.
    void valuesOutsideTheTables_data()
    {
        QTest::addColumn<qint64>("stage");
        QTest::addColumn<qint64>("mastery");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<int>("newStage");
        QTest::addColumn<int>("dueInHours");
        QTest::addColumn<int>("newMastery");

        const qint64 big = std::numeric_limits<qint64>::max();
        QTest::newRow("largest int stage passed stays finished")
            << qint64(2147483647) << qint64(0) << qint64(0) << true << 5 << -1 << 1;
        QTest::newRow("stage past the table passed")
            << qint64(6) << qint64(1) << qint64(0) << true << 5 << -1 << 2;
        QTest::newRow("64-bit stage passed") << big << qint64(0) << qint64(0) << true << 5 << -1 << 1;
        QTest::newRow("stage past the table failed")
            << big << qint64(2) << qint64(0) << false << 0 << 24 << 0;
        QTest::newRow("stage below -1 passed starts the schedule")
            << qint64(-2147483648LL) << qint64(0) << qint64(0) << true << 0 << 24 << 1;
        QTest::newRow("huge mastery passed stays 2") << qint64(0) << big << qint64(0) << true << 1 << 48 << 2;
        QTest::newRow("negative mastery passed gives 1")
            << qint64(0) << qint64(-5) << qint64(0) << true << 1 << 48 << 1;
        QTest::newRow("largest count does not wrap") << qint64(0) << qint64(0) << big << true << 1 << 48 << 1;
    }
    void valuesOutsideTheTables()
    {
        QFETCH(qint64, stage);
        QFETCH(qint64, mastery);
        QFETCH(qint64, count);
        QFETCH(bool, passed);
        QFETCH(int, newStage);
        QFETCH(int, dueInHours);
        QFETCH(int, newMastery);

        const qint64 id = f->addEssay(f->addSubject());
        Sql::exec(store().db(),
                  QStringLiteral(
                      "UPDATE questions SET review_stage = ?, mastery = ?, review_count = ? WHERE id = ?"),
                  { stage, mastery, count, id });
        store().recordReview(id, { .passed = passed });
        const Question q = question(id);
        QCOMPARE(q.reviewStage, newStage);
        QCOMPARE(q.mastery, newMastery);
        QCOMPARE(q.nextReviewAt, dueInHours < 0 ? std::nullopt : std::optional<QString>(inHours(dueInHours)));
        const qint64 storedCount
            = f->scalar(QStringLiteral("SELECT review_count FROM questions WHERE id = ?"), { id })
                  .toLongLong();
        QVERIFY2(storedCount > 0, "the review count wrapped round");
    }

    void unknownQuestionChangesNothing()
    {
        store().recordReview(12345, { .passed = false });
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt(), 0);
        store().setMastery(12345, 0);
    }

    void wrongEntryCarriesTheAnswer()
    {
        const qint64 s = f->addSubject(QStringLiteral("历史"));
        const qint64 id = f->addEssay(s);
        store().recordReview(
            id, { .matchRate = 20, .pointHits = 0, .pointTotal = 2, .userAnswer = QStringLiteral("忘了") });
        const auto items = store().getWrongQuestions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].userAnswer, QStringLiteral("忘了"));
        QCOMPARE(items[0].subjectName, QStringLiteral("历史"));
        QCOMPARE(items[0].addedAt, toStoredTime(f->now()));
    }

    // A corrected rating leaves exactly what the correction alone would have left: the twin question
    // gets only the second rating, the other both, the second through replaceReview.
    void replaceReviewUndoesTheFirstRating_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("entry"); // wrong-book entry before the visit: none, red, yellow
        QTest::addColumn<int>("firstPassed");
        QTest::addColumn<int>("secondPassed");
        QTest::addColumn<int>("secondRate"); // -1: a self-rating, else a typed answer's match

        QTest::newRow("not remembered corrected to remembered") << -1 << "none" << 0 << 1 << -1;
        QTest::newRow("remembered corrected to not remembered") << 2 << "none" << 1 << 0 << -1;
        QTest::newRow("a mastered entry comes back as it was") << 3 << "red" << 1 << 1 << -1;
        QTest::newRow("a reopened entry goes back to mastered") << 1 << "yellow" << 0 << 1 << -1;
        QTest::newRow("the same rating twice counts once") << 0 << "none" << 1 << 1 << -1;
        QTest::newRow("a middling match after a failed rating") << 1 << "red" << 0 << -1 << 65;
    }
    void replaceReviewUndoesTheFirstRating()
    {
        QFETCH(int, stage);
        QFETCH(QString, entry);
        QFETCH(int, firstPassed);
        QFETCH(int, secondPassed);
        QFETCH(int, secondRate);

        const qint64 s = f->addSubject();
        const qint64 twin = f->addEssay(s);
        const qint64 id = f->addEssay(s);
        for (qint64 q : { twin, id }) {
            Sql::exec(store().db(),
                      QStringLiteral("UPDATE questions SET review_stage = ?, mastery = 1, review_count = 3, "
                                     "next_review_at = '2026-03-04T07:00:00.000', "
                                     "last_reviewed_at = '2026-03-03T07:00:00.000' WHERE id = ?"),
                      { stage, q });
            if (entry != QLatin1String("none"))
                Sql::exec(store().db(),
                          QStringLiteral("INSERT INTO wrong_questions (question_id, subject_id, user_answer, "
                                         "status, added_at, level) VALUES (?, ?, 'old', 'mastered', 'x', ?)"),
                          { q, s, entry });
        }
        ReviewOutcome second;
        if (secondRate >= 0)
            second = {
                .matchRate = secondRate, .pointHits = 1, .pointTotal = 3, .userAnswer = QStringLiteral("答")
            };
        else
            second = { .passed = secondPassed == 1 };

        const ReviewSnapshot before = store().snapshotReview(id);
        f->setNow(f->now().addSecs(60));
        store().recordReview(id, { .passed = firstPassed == 1 });
        f->setNow(f->now().addSecs(60));
        store().replaceReview(before, second);
        store().recordReview(twin, second);

        const Question q = question(id);
        const Question t = question(twin);
        QCOMPARE(q.reviewStage, t.reviewStage);
        QCOMPARE(q.mastery, t.mastery);
        QCOMPARE(q.nextReviewAt, t.nextReviewAt);
        QCOMPARE(q.lastReviewedAt, t.lastReviewedAt);
        QCOMPARE(q.reviewCount, 4);
        QCOMPARE(t.reviewCount, 4);
        const QString entrySql = QStringLiteral("SELECT group_concat(level || '/' || status || '/' || "
                                                "ifnull(user_answer, '-') || '/' || added_at) "
                                                "FROM wrong_questions WHERE question_id = ?");
        QCOMPARE(f->scalar(entrySql, { id }).toString(), f->scalar(entrySql, { twin }).toString());
        // The history keeps one visit each: the corrected rating, not the one it corrects.
        const QString logSql = QStringLiteral("SELECT group_concat(kind || '/' || passed || '/' || studied_at) "
                                              "FROM study_log WHERE question_id = ?");
        QCOMPARE(f->scalar(logSql, { id }).toString(), f->scalar(logSql, { twin }).toString());
        QVERIFY(!f->scalar(logSql, { id }).toString().contains(QLatin1Char(',')));
    }

    // A failure half-way leaves the first rating in place, not a question without either.
    void replaceReviewIsAllOrNothing()
    {
        const qint64 s = f->addSubject();
        const qint64 id = f->addEssay(s);
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO wrong_questions (question_id, subject_id, user_answer, status, "
                                 "added_at, level) VALUES (?, ?, 'old', 'mastered', 'x', 'red')"),
                  { id, s });
        const ReviewSnapshot before = store().snapshotReview(id);
        store().recordReview(id, { .passed = true });
        const Question afterFirst = question(id);
        Sql::exec(store().db(),
                  QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON wrong_questions "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

        QVERIFY_THROWS_EXCEPTION(StoreError, store().replaceReview(before, { .passed = false }));
        QCOMPARE(question(id), afterFirst);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt(), 0);
    }

    void setMastery_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("newStage");
        QTest::addColumn<int>("newMastery");
        QTest::addColumn<bool>("dueNow");
        QTest::newRow("unfamiliar joins the schedule, due now") << -1 << 0 << 0 << 0 << true;
        QTest::newRow("unfamiliar at stage 5 stays there but is due") << 5 << 0 << 5 << 0 << true;
        QTest::newRow("familiar leaves the schedule alone") << -1 << 2 << -1 << 2 << false;
        QTest::newRow("levels are kept within 0 to 2") << 2 << 9 << 2 << 2 << false;
        QTest::newRow("negative level counts as unfamiliar") << 3 << -4 << 3 << 0 << true;
    }
    void setMastery()
    {
        QFETCH(int, stage);
        QFETCH(int, level);
        QFETCH(int, newStage);
        QFETCH(int, newMastery);
        QFETCH(bool, dueNow);
        const qint64 id = f->addEssay(f->addSubject());
        Sql::exec(store().db(), QStringLiteral("UPDATE questions SET review_stage = ? WHERE id = ?"),
                  { stage, id });
        store().setMastery(id, level);
        const Question q = question(id);
        QCOMPARE(q.reviewStage, newStage);
        QCOMPARE(q.mastery, newMastery);
        QCOMPARE(store().countDueQuestions(), dueNow ? 1 : 0);
    }

    // The next review against the subject's exam date, the exam-aware schedule on or off.
    void examAwareSchedule_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("exam"); // empty: none
        QTest::addColumn<int>("stage"); // before the review
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QDateTime>("next"); // invalid: none

        const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
        const auto on = [](int day, int hour = 9) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); };
        QTest::newRow("off: an exam changes nothing") << false << now << "2026-03-08" << 3 << true << on(20);
        QTest::newRow("after the exam: pulled to the eve")
            << true << now << "2026-03-08" << 3 << true << on(7);
        QTest::newRow("on the exam day: pulled to the eve")
            << true << now << "2026-03-07" << 0 << true << on(6);
        QTest::newRow("on the eve: kept") << true << now << "2026-03-08" << 0 << true << on(7);
        QTest::newRow("well before the exam: kept") << true << now << "2026-03-20" << 0 << true << on(7);
        QTest::newRow("exam tomorrow: due at once") << true << now << "2026-03-06" << 1 << false << now;
        QTest::newRow("exam today: as the schedule says")
            << true << now << "2026-03-05" << 1 << false << on(6);
        QTest::newRow("exam past: as the schedule says")
            << true << now << "2026-03-01" << 3 << true << on(20);
        QTest::newRow("no exam") << true << now << "" << 3 << true << on(20);
        QTest::newRow("damaged exam date: as if none") << true << now << "下周三" << 3 << true << on(20);
        QTest::newRow("finished: nothing to pull") << true << now << "2026-03-08" << 4 << true << QDateTime();
        // 15 days of 24 hours from 10:00 CET end at 11:00 CEST; the eve keeps the hour of the review.
        const QDateTime beforeDst(QDate(2026, 3, 20), QTime(10, 0));
        QTest::newRow("across the clock change, off")
            << false << beforeDst << "2026-04-02" << 3 << true << QDateTime(QDate(2026, 4, 4), QTime(11, 0));
        QTest::newRow("across the clock change, on")
            << true << beforeDst << "2026-04-02" << 3 << true << QDateTime(QDate(2026, 4, 1), QTime(10, 0));
    }
    void examAwareSchedule()
    {
        QFETCH(bool, on);
        QFETCH(QDateTime, now);
        QFETCH(QString, exam);
        QFETCH(int, stage);
        QFETCH(bool, passed);
        QFETCH(QDateTime, next);
        f->setNow(now);
        Preferences::setValue(ExamSchedule::EnabledKey, on);
        const qint64 s = f->addSubject();
        if (!exam.isEmpty())
            store().updateSubjectExamDate(s, exam);
        const qint64 id = f->addEssay(s);
        Sql::exec(store().db(), QStringLiteral("UPDATE questions SET review_stage = ? WHERE id = ?"),
                  { stage, id });
        store().recordReview(id, { .passed = passed });
        QCOMPARE(question(id).nextReviewAt,
                 next.isValid() ? std::optional(toStoredTime(next)) : std::nullopt);
    }

    // Switched on (or an exam set while on), the reviews already scheduled are pulled the same way;
    // other subjects' stay.
    void pullReviewsBeforeExams()
    {
        const qint64 law = f->addSubject(QStringLiteral("民法"));
        const qint64 art = f->addSubject(QStringLiteral("美术"));
        store().updateSubjectExamDate(law, QStringLiteral("2026-03-10"));
        const qint64 late = f->addEssay(law);
        const qint64 early = f->addEssay(law);
        const qint64 other = f->addEssay(art);
        const auto schedule = [&](qint64 id, int day) {
            Sql::exec(store().db(), QStringLiteral("UPDATE questions SET next_review_at = ? WHERE id = ?"),
                      { toStoredTime(QDateTime(QDate(2026, 3, day), QTime(20, 0))), id });
        };
        schedule(late, 12);
        schedule(early, 8);
        schedule(other, 12);
        QCOMPARE(store().pullReviewsBeforeExams(), 1);
        const QString eve = toStoredTime(QDateTime(QDate(2026, 3, 9), f->now().time()));
        QCOMPARE(question(late).nextReviewAt, eve);
        QCOMPARE(question(early).nextReviewAt, toStoredTime(QDateTime(QDate(2026, 3, 8), QTime(20, 0))));
        QCOMPARE(question(other).nextReviewAt, toStoredTime(QDateTime(QDate(2026, 3, 12), QTime(20, 0))));

        // An exam date set while the switch is on pulls at once; off, it does not.
        store().updateSubjectExamDate(art, QStringLiteral("2026-03-11"));
        QCOMPARE(question(other).nextReviewAt, toStoredTime(QDateTime(QDate(2026, 3, 12), QTime(20, 0))));
        Preferences::setValue(ExamSchedule::EnabledKey, true);
        store().updateSubjectExamDate(art, QStringLiteral("2026-03-11"));
        QCOMPARE(question(other).nextReviewAt, toStoredTime(QDateTime(QDate(2026, 3, 10), f->now().time())));
    }

    // The sprint's order: red entries, yellow ones, then mastery 0, 1, 2; the longest unreviewed
    // first within each, then the bank's order.
    void weakestFirst_data()
    {
        QTest::addColumn<QStringList>("items"); // id:mastery:last reviewed (day of March, - never):entry
        QTest::addColumn<QList<qint64>>("order");
        QTest::newRow("groups") << QStringList { QStringLiteral("1:2:1:-"), QStringLiteral("2:0:1:-"),
                                                 QStringLiteral("3:1:1:yellow"), QStringLiteral("4:2:1:red"),
                                                 QStringLiteral("5:1:1:-") }
                                << QList<qint64> { 4, 3, 2, 5, 1 };
        QTest::newRow("red before yellow whatever the mastery")
            << QStringList { QStringLiteral("1:0:1:yellow"), QStringLiteral("2:2:1:red") }
            << QList<qint64> { 2, 1 };
        QTest::newRow("longest since reviewed first, never first of all")
            << QStringList { QStringLiteral("1:0:4:-"), QStringLiteral("2:0:2:-"), QStringLiteral("3:0:-:-"),
                             QStringLiteral("4:0:3:-") }
            << QList<qint64> { 3, 2, 4, 1 };
        QTest::newRow("ties keep the bank's order")
            << QStringList { QStringLiteral("7:1:2:red"), QStringLiteral("3:1:2:red") }
            << QList<qint64> { 7, 3 };
    }
    void weakestFirst()
    {
        QFETCH(QStringList, items);
        QList<Question> questions;
        QHash<qint64, QString> levels;
        for (const QString &item : std::as_const(items)) {
            const QStringList parts = item.split(QLatin1Char(':'));
            Question q;
            q.id = parts[0].toLongLong();
            q.mastery = parts[1].toInt();
            if (parts[2] != QLatin1String("-"))
                q.lastReviewedAt = toStoredTime(QDateTime(QDate(2026, 3, parts[2].toInt()), QTime(8, 0)));
            if (parts[3] != QLatin1String("-"))
                levels.insert(*q.id, parts[3]);
            questions.append(q);
        }
        QTEST(ExamSchedule::weakestFirst(questions, levels), "order");
    }

    void dueQueries()
    {
        const qint64 s = f->addSubject();
        const qint64 later = f->addEssay(s, QStringLiteral("later"));
        const qint64 older = f->addEssay(s, QStringLiteral("older"));
        const qint64 noAnswer = f->addEssay(s, QStringLiteral("no answer"), QStringLiteral(""));
        const qint64 choice = f->addChoice(s);
        const qint64 future = f->addEssay(s, QStringLiteral("future"));
        auto setDue = [&](qint64 id, int hours) {
            Sql::exec(
                store().db(),
                QStringLiteral("UPDATE questions SET review_stage = 0, next_review_at = ? WHERE id = ?"),
                { inHours(hours), id });
        };
        setDue(later, -1);
        setDue(older, -30);
        setDue(noAnswer, -5);
        setDue(choice, -5);
        setDue(future, 20);

        QStringList due;
        for (const Question &q : store().getDueQuestions())
            due.append(q.content);
        QCOMPARE(due, QStringList({ QStringLiteral("older"), QStringLiteral("later") }));
        QCOMPARE(store().countDueQuestions(), 2);
        QCOMPARE(store().countDueQuestions(f->now().addSecs(20 * 3600)), 3);
        QCOMPARE(store().countDueQuestions(f->now().addSecs(-40 * 3600)), 0);
    }
};

QTEST_GUILESS_MAIN(TestReviewSchedule)
#include "tst_review_schedule.moc"
