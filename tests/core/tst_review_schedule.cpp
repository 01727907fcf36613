// Recitations moving items along the schedule, mastery by hand, and what is due.
#include "platform/clock.h"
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
    // Any negative value, not only -1, becomes nullopt.
    return v < 0 ? std::nullopt : std::optional<int>(v);
}
} // namespace

// init gives every test function, and every data row, a fresh StoreFixture. f->now() is the
// fixture's clock, so expected times can be compared as exact stored text.
class TestReviewSchedule : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    DatabaseService &store() { return f->store(); }

    // Reads one question back through the store's own query, so its fields come through the normal
    // row conversion.
    Question question(qint64 id) { return store().getQuestionsByIds({ id }).first(); }
    // Gives the wrong-book entry as "level/status", or "none" when the question has no row. Only
    // the first row is looked at.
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
    // Gives the stored-time text of the fixture clock moved by whole hours. The product is taken
    // in qint64 so that hours times 3600 cannot overflow int.
    QString inHours(int hours) { return toStoredTime(f->now().addSecs(qint64(hours) * 3600)); }

private Q_SLOTS:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    // A pass moves the stage up one and sets the next time 24, 48, 96, 168 or 360 hours ahead for
    // new stages 0 to 4. Reaching stage 5 clears the next time, and 5 stays 5. Mastery rises by
    // one, up to 2. A failure gives stage 0, due in 24 hours, mastery 0 and a red pending entry. A
    // given rate overrides passed: 49 or 30 fails, 50 and 65 pass with one mastery step, and 80
    // and 85 take mastery from 0 to 2, with 85 also removing a yellow entry.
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
        // A pass deletes an existing red entry outright, and mastery goes from 0 to 1.
        QTest::newRow("pass clears a red entry") << 2 << 0 << QStringLiteral("red") << -1 << 1 << -1 << -1
                                                 << 3 << 168 << 1 << QStringLiteral("none");
        QTest::newRow("failure drops to stage 0") << 3 << 2 << QStringLiteral("none") << -1 << 0 << -1 << -1
                                                  << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("absent passed is a failure") << -1 << 1 << QStringLiteral("none") << -1 << -1 << -1
                                                    << -1 << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("failure turns yellow red") << 1 << 1 << QStringLiteral("yellow") << -1 << 0 << -1 << -1
                                                  << 0 << 24 << 0 << QStringLiteral("red/pending");
        // A middling match with 3 of 5 points hit opens a yellow pending entry. With every point
        // hit, or with no points at all, the wrong book is left as it was, which the mastered
        // status of the pre-existing entry makes visible.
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
        // passed is true, but a rate of 30 overrides it, so this is a failure from stage 2.
        QTest::newRow("the rate decides over passed") << 2 << 2 << QStringLiteral("none") << 30 << 1 << 1 << 5
                                                      << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("49 fails, 50 passes: 49") << -1 << 0 << QStringLiteral("none") << 49 << -1 << 0 << 3
                                                 << 0 << 24 << 0 << QStringLiteral("red/pending");
        QTest::newRow("80 is a good match") << -1 << 0 << QStringLiteral("none") << 80 << -1 << 2 << 3 << 0
                                            << 24 << 2 << QStringLiteral("none");
    }
    // Sets the stage, the mastery and a review count of 3 directly in the table, and adds a
    // pre-existing entry if the row asks for one. It then records one visit at the fixture time
    // and checks every schedule column and the wrong book.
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
        // passed stays unset for -1, which the absent-passed row shows is treated as a failure.
        if (passed >= 0)
            outcome.passed = passed == 1;
        outcome.pointHits = given(hits);
        outcome.pointTotal = given(total);
        // A user answer is given here every time; the entries this creates are checked only by
        // level and status.
        outcome.userAnswer = QStringLiteral("我的回答");
        store().recordReview(id, outcome);

        const Question q = question(id);
        QCOMPARE(q.reviewStage, newStage);
        QCOMPARE(q.mastery, newMastery);
        // A finished question has no next time; otherwise the next time is exactly now plus the
        // row's hours.
        QCOMPARE(q.nextReviewAt, dueInHours < 0 ? std::nullopt : std::optional<QString>(inHours(dueInHours)));
        QCOMPARE(q.lastReviewedAt, toStoredTime(f->now()));
        // The count rises by one per visit, pass or fail.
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

        // Stage, mastery and count lie outside what the schedule knows, up to the qint64 maximum.
        // A stage above 5 that passes counts as finished and stays 5. A stage below -1 that passes
        // starts at 0, as a new item would, and any large stage that fails still drops to 0.
        // Mastery is taken within 0 to 2 before the pass adds one, so a huge value gives 2 and -5
        // gives 1.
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
        // With review_count at the qint64 maximum, the visit must not leave a zero or negative
        // count.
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
        // Only passed is set; rate, points and answer stay absent, so passed alone decides.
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

    // An id with no question behind it. A failed rating must not create a wrong-book row, and
    // setMastery must return without throwing, which is all its call checks.
    void unknownQuestionChangesNothing()
    {
        store().recordReview(12345, { .passed = false });
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt(), 0);
        store().setMastery(12345, 0);
    }

    // A match rate of 20 is a failure, so the visit opens an entry. Reading the wrong book back
    // gives the typed answer, the subject's name and the fixture time as added_at.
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

        // Each row prepares both questions alike. A pre-existing entry is marked mastered so that
        // restoring it exactly, status and added_at included, can be seen. The middling row's
        // second rating hits 1 of 3 points at a rate of 65.
        QTest::newRow("not remembered corrected to remembered") << -1 << "none" << 0 << 1 << -1;
        QTest::newRow("remembered corrected to not remembered") << 2 << "none" << 1 << 0 << -1;
        QTest::newRow("a mastered entry comes back as it was") << 3 << "red" << 1 << 1 << -1;
        QTest::newRow("a reopened entry goes back to mastered") << 1 << "yellow" << 0 << 1 << -1;
        QTest::newRow("the same rating twice counts once") << 0 << "none" << 1 << 1 << -1;
        QTest::newRow("a middling match after a failed rating") << 1 << "red" << 0 << -1 << 65;
    }
    // Rates id once with the first result, then replaces that with the second through the
    // snapshot, while twin only ever gets the second. Every column, the wrong book and the study
    // log must then match. A minute passes before each step, so anything left from the first
    // rating would carry an earlier time and differ.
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

        // The snapshot must be taken before the first rating, because replaceReview works from it
        // rather than from the question id.
        const ReviewSnapshot before = store().snapshotReview(id);
        f->setNow(f->now().addSecs(60));
        store().recordReview(id, { .passed = firstPassed == 1 });
        f->setNow(f->now().addSecs(60));
        store().replaceReview(before, second);
        // The twin is rated at the same clock as the replacement, so their times can match
        // exactly.
        store().recordReview(twin, second);

        const Question q = question(id);
        const Question t = question(twin);
        QCOMPARE(q.reviewStage, t.reviewStage);
        QCOMPARE(q.mastery, t.mastery);
        QCOMPARE(q.nextReviewAt, t.nextReviewAt);
        QCOMPARE(q.lastReviewedAt, t.lastReviewedAt);
        // Both counts are 4: the replaced visit is not counted on top of the one that replaced it.
        QCOMPARE(q.reviewCount, 4);
        QCOMPARE(t.reviewCount, 4);
        // Joins every entry field, answer and added_at included, so a leftover or changed entry
        // shows. A question with no entry gives null on both sides.
        const QString entrySql = QStringLiteral("SELECT group_concat(level || '/' || status || '/' || "
                                                "ifnull(user_answer, '-') || '/' || added_at) "
                                                "FROM wrong_questions WHERE question_id = ?");
        QCOMPARE(f->scalar(entrySql, { id }).toString(), f->scalar(entrySql, { twin }).toString());
        // The history keeps one visit each: the corrected rating, not the one it corrects.
        const QString logSql = QStringLiteral("SELECT group_concat(kind || '/' || passed || '/' || studied_at) "
                                              "FROM study_log WHERE question_id = ?");
        QCOMPARE(f->scalar(logSql, { id }).toString(), f->scalar(logSql, { twin }).toString());
        // group_concat separates rows with commas, so no comma means exactly one log row.
        QVERIFY(!f->scalar(logSql, { id }).toString().contains(QLatin1Char(',')));
    }

    // A failure half-way leaves the first rating in place, not a question without either.
    void replaceReviewIsAllOrNothing()
    {
        // The question starts with a mastered red entry, and the first rating, a pass, deletes it.
        // The trigger then aborts every insert into wrong_questions, so replacing with a failure,
        // which needs a new entry, throws StoreError. The question must still read as it did after
        // the first rating and the book must stay empty, so nothing of the undo survives either.
        const qint64 s = f->addSubject();
        const qint64 id = f->addEssay(s);
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO wrong_questions (question_id, subject_id, user_answer, status, "
                                 "added_at, level) VALUES (?, ?, 'old', 'mastered', 'x', 'red')"),
                  { id, s });
        const ReviewSnapshot before = store().snapshotReview(id);
        store().recordReview(id, { .passed = true });
        const Question afterFirst = question(id);
        // A TEMP trigger exists only on this connection and goes away with it.
        Sql::exec(store().db(),
                  QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON wrong_questions "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

        QVERIFY_THROWS_EXCEPTION(StoreError, store().replaceReview(before, { .passed = false }));
        QCOMPARE(question(id), afterFirst);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt(), 0);
    }

    // Levels are held within 0 to 2, so 9 becomes 2 and -4 becomes 0. Level 0 makes the question
    // due now and moves one outside the schedule to stage 0, leaving any other stage as it was,
    // even 5. A level of 2 changes neither the stage nor the due count.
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
        // Only this one question exists, so the due count is 1 or 0.
        QCOMPARE(store().countDueQuestions(), dueNow ? 1 : 0);
    }

    // Five questions with different next times. Only the overdue essays "older" and "later" come
    // back, oldest due first. The essay with an empty answer and the choice question are left out
    // even though they are overdue, and the future one is not yet due. At now plus 20 hours the
    // future question, due exactly then, counts, so the bound is inclusive; 40 hours ago nothing
    // was due.
    void dueQueries()
    {
        const qint64 s = f->addSubject();
        const qint64 later = f->addEssay(s, QStringLiteral("later"));
        const qint64 older = f->addEssay(s, QStringLiteral("older"));
        const qint64 noAnswer = f->addEssay(s, QStringLiteral("no answer"), QStringLiteral(""));
        const qint64 choice = f->addChoice(s);
        const qint64 future = f->addEssay(s, QStringLiteral("future"));
        // Stage 0 puts each question on the schedule, so only the next time differs between them.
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
