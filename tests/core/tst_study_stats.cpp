// The statistics read from the study log and the review schedule: days, streaks, forecast, subjects.
#include "platform/clock.h"
#include "store/sql.h"
#include "store/study_stats.h"
#include "store_fixture.h"

#include <QTest>

#include <ctime>
#include <memory>

namespace {

QDateTime at(int y, int m, int d, int h = 20, int min = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, 0, ms));
}

using Times = QList<QDateTime>;

} // namespace

class TestStudyStats : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    DatabaseService &store() { return f->store(); }

    /// A recitation of `id` at `when`, passed or not.
    void reciteAt(qint64 id, const QDateTime &when, bool passed = true)
    {
        f->setNow(when);
        ReviewOutcome outcome;
        outcome.passed = passed;
        store().recordReview(id, outcome);
    }
    /// An exam of `total` answers, `correct` of them right, stored at `when`.
    void examAt(qint64 subjectId, const QDateTime &when, int total, int correct)
    {
        f->setNow(when);
        GradeResult result;
        for (int i = 0; i < total; ++i) {
            Question q;
            q.id = f->addChoice(subjectId);
            q.subjectId = subjectId;
            result.answers.append({ q, QStringLiteral("A"), i < correct });
        }
        store().saveExamResult(subjectId, result);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A zone with daylight saving: days of 23 and 25 hours must still count as one day each.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QCOMPARE(at(2026, 3, 29, 12).offsetFromUtc() - at(2026, 3, 28, 12).offsetFromUtc(), 3600);
    }
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void streaks_data()
    {
        QTest::addColumn<Times>("studied");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("longest");

        QTest::newRow("nothing studied") << Times {} << at(2026, 3, 5) << 0 << 0;
        QTest::newRow("run over a month end, studied today")
            << Times { at(2026, 1, 30), at(2026, 1, 31), at(2026, 2, 1), at(2026, 2, 2) }
            << at(2026, 2, 2, 21) << 4 << 4;
        QTest::newRow("run over a year end")
            << Times { at(2025, 12, 31, 23, 59), at(2026, 1, 1, 0, 1) } << at(2026, 1, 1, 9) << 2 << 2;
        QTest::newRow("leap day belongs to the run")
            << Times { at(2028, 2, 28), at(2028, 2, 29), at(2028, 3, 1) } << at(2028, 3, 1, 22) << 3 << 3;
        QTest::newRow("a missed 29 February breaks the run")
            << Times { at(2028, 2, 28), at(2028, 3, 1) } << at(2028, 3, 1, 22) << 1 << 1;
        QTest::newRow("today not studied yet keeps yesterday's run")
            << Times { at(2026, 3, 3), at(2026, 3, 4) } << at(2026, 3, 5, 8) << 2 << 2;
        QTest::newRow("a day missed before today ends the current run")
            << Times { at(2026, 3, 2), at(2026, 3, 3) } << at(2026, 3, 5, 8) << 0 << 2;
        QTest::newRow("longest run lies in the past")
            << Times { at(2026, 2, 1), at(2026, 2, 2), at(2026, 2, 3), at(2026, 3, 4), at(2026, 3, 5) }
            << at(2026, 3, 5, 21) << 2 << 3;
        QTest::newRow("many reviews on one day count as one day")
            << Times { at(2026, 3, 4, 0, 0), at(2026, 3, 4, 12), at(2026, 3, 4, 23, 59, 999),
                       at(2026, 3, 5, 0, 0) }
            << at(2026, 3, 5, 1) << 2 << 2;
        // The clocks go forward in the night of 28 to 29 March: that day has 23 hours.
        QTest::newRow("spring daylight-saving change, late evenings")
            << Times { at(2026, 3, 28, 23, 30), at(2026, 3, 29, 23, 30), at(2026, 3, 30, 23, 30) }
            << at(2026, 3, 30, 23, 45) << 3 << 3;
        QTest::newRow("spring daylight-saving change, just after midnight")
            << Times { at(2026, 3, 28, 0, 10), at(2026, 3, 29, 0, 10), at(2026, 3, 30, 0, 10) }
            << at(2026, 3, 31, 7) << 3 << 3;
        // The clocks go back in the night of 24 to 25 October: that day has 25 hours.
        QTest::newRow("autumn daylight-saving change")
            << Times { at(2026, 10, 24, 23, 50), at(2026, 10, 25, 0, 5), at(2026, 10, 25, 23, 55),
                       at(2026, 10, 26, 0, 5) }
            << at(2026, 10, 26, 12) << 3 << 3;
        QTest::newRow("a day written under a clock that ran ahead is no streak day")
            << Times { at(2026, 3, 5), at(2026, 3, 6) } << at(2026, 3, 5, 21) << 1 << 1;
    }
    void streaks()
    {
        QFETCH(Times, studied);
        QFETCH(QDateTime, now);
        QFETCH(int, current);
        QFETCH(int, longest);
        const qint64 subject = f->addSubject();
        const qint64 item = f->addEssay(subject);
        for (const QDateTime &when : studied)
            reciteAt(item, when);
        f->setNow(now);
        const StudyStats stats = StudyStatsReader::read(store());
        QCOMPARE(stats.currentStreak, current);
        QCOMPARE(stats.longestStreak, longest);
        // The same days read for the subject alone.
        const StudyStats one = StudyStatsReader::read(store(), { subject, 30 });
        QCOMPARE(one.currentStreak, current);
        QCOMPARE(one.longestStreak, longest);
    }

    void daysCountEachLocalDay()
    {
        const qint64 politics = f->addSubject(QStringLiteral("政治"));
        const qint64 history = f->addSubject(QStringLiteral("历史"));
        const qint64 a = f->addEssay(politics);
        const qint64 b = f->addEssay(history);
        reciteAt(a, at(2026, 2, 25, 23, 59, 999)); // the day before the span
        reciteAt(a, at(2026, 2, 26, 0, 0)); // the span's first moment
        reciteAt(a, at(2026, 2, 28, 23, 59, 999), false);
        reciteAt(b, at(2026, 3, 1, 0, 0));
        reciteAt(b, at(2026, 3, 1, 8));
        examAt(politics, at(2026, 3, 5, 9), 3, 2); // each graded answer is one item studied
        reciteAt(a, at(2026, 3, 6, 9)); // after today under a clock that ran ahead
        f->setNow(at(2026, 3, 5, 21));

        auto itemsOf = [](const StudyStats &stats) {
            QList<int> out;
            for (const StudyDay &day : stats.days)
                out.append(day.items);
            return out;
        };
        const StudyStats all = StudyStatsReader::read(store(), { std::nullopt, 8 });
        QCOMPARE(all.today, QDate(2026, 3, 5));
        QCOMPARE(all.days.size(), 8);
        QCOMPARE(all.days.first().date, QDate(2026, 2, 26));
        QCOMPARE(all.days.last().date, QDate(2026, 3, 5));
        // 26 27 28 | 1 2 3 4 5 March
        QCOMPARE(itemsOf(all), (QList<int> { 1, 0, 1, 2, 0, 0, 0, 3 }));
        QCOMPARE(itemsOf(StudyStatsReader::read(store(), { politics, 8 })),
                 (QList<int> { 1, 0, 1, 0, 0, 0, 0, 3 }));
        QCOMPARE(itemsOf(StudyStatsReader::read(store(), { history, 8 })),
                 (QList<int> { 0, 0, 0, 2, 0, 0, 0, 0 }));

        // Spans outside the allowed range are taken as their nearest end.
        QCOMPARE(StudyStatsReader::read(store(), { std::nullopt, 0 }).days.size(), 1);
        QCOMPARE(StudyStatsReader::read(store(), { std::nullopt, -5 }).days.size(), 1);
        QCOMPARE(StudyStatsReader::read(store(), { std::nullopt, 1 << 30 }).days.size(),
                 StudyStats::kMaxDays);
    }

    void forecastAgreesWithTheSchedule()
    {
        const qint64 politics = f->addSubject(QStringLiteral("政治"));
        const qint64 history = f->addSubject(QStringLiteral("历史"));
        QList<qint64> items;
        for (int i = 0; i < 6; ++i)
            items.append(f->addEssay(i % 2 ? history : politics, QStringLiteral("问题%1").arg(i)));
        // Recitations over the last weeks put the items on several days ahead, one overdue, across the
        // spring daylight-saving change (due times then move by an hour of wall time).
        reciteAt(items[0], at(2026, 3, 20, 23, 30)); // due 21 March 23:30: overdue today
        reciteAt(items[1], at(2026, 3, 27, 23, 30)); // due 28 March 23:30 (today)
        reciteAt(items[2], at(2026, 3, 27, 10));
        reciteAt(items[2], at(2026, 3, 28, 10)); // stage 1: two days on
        reciteAt(items[3], at(2026, 3, 28, 0, 30)); // due 29 March 00:30, before the change
        for (const QDateTime &when : { at(2026, 3, 1), at(2026, 3, 2), at(2026, 3, 4), at(2026, 3, 8) })
            reciteAt(items[4], when); // stage 3: seven days on, 15 March... then one more
        reciteAt(items[4], at(2026, 3, 27, 22)); // stage 4: due 11 April, beyond the forecast
        reciteAt(items[5], at(2026, 3, 28, 6), false);
        // Never due: an item without a reference answer and a choice question with a due time.
        const qint64 bare = f->addEssay(politics, QStringLiteral("无答案"), std::nullopt);
        reciteAt(bare, at(2026, 3, 27, 9));
        const qint64 choice = f->addChoice(politics);
        Sql::exec(store().db(), QStringLiteral("UPDATE questions SET next_review_at = ? WHERE id = ?"),
                  { toStoredTime(at(2026, 3, 29, 9)), choice });

        f->setNow(at(2026, 3, 28, 12));
        const StudyStats stats = StudyStatsReader::read(store());
        QCOMPARE(stats.forecast.size(), StudyStats::kForecastDays);
        QList<int> expected(StudyStats::kForecastDays, 0);
        for (int i = 0; i < StudyStats::kForecastDays; ++i) {
            QCOMPARE(stats.forecast.at(i).date, QDate(2026, 3, 28).addDays(i));
            // The schedule's own count at the end of each day, less the day before's.
            const QDateTime end(QDate(2026, 3, 28).addDays(i), QTime(23, 59, 59, 999));
            const int before = i == 0 ? 0 : store().countDueQuestions(end.addDays(-1));
            expected[i] = store().countDueQuestions(end) - before;
            QCOMPARE(stats.forecast.at(i).due, expected.at(i));
        }
        // Read off the items' own due times: today 21 March (overdue) and 28 March 23:30; 29 March
        // 00:30 and 07:00 (failed at 06:00 in winter time, 24 hours on); 30 March.
        QCOMPARE(expected.mid(0, 4), (QList<int> { 2, 2, 1, 0 }));

        // Each subject's forecast, and their sum is the whole.
        const QList<DueDay> p = StudyStatsReader::read(store(), { politics }).forecast;
        const QList<DueDay> h = StudyStatsReader::read(store(), { history }).forecast;
        for (int i = 0; i < StudyStats::kForecastDays; ++i)
            QCOMPARE(p.at(i).due + h.at(i).due, expected.at(i));
        QCOMPARE(p.at(0).due, 1);
        QCOMPARE(h.at(1).due, 2);
    }

    void subjects()
    {
        const qint64 politics = f->addSubject(QStringLiteral("政治"));
        const qint64 history = f->addSubject(QStringLiteral("历史"));
        const qint64 empty = f->addSubject(QStringLiteral("空"));
        store().updateSubjectExamDate(politics, QStringLiteral("2026-03-08"));
        store().updateSubjectExamDate(history, QStringLiteral("2026-03-05"));
        store().updateSubjectExamDate(empty, QStringLiteral("2026-03-01"));

        QList<qint64> p;
        for (int i = 0; i < 5; ++i)
            p.append(f->addEssay(politics, QStringLiteral("政治%1").arg(i)));
        f->addChoice(politics); // choice questions have no place in the mastery spread
        reciteAt(p[0], at(2026, 3, 4, 9)); // mastery 1, due 5 March 09:00
        reciteAt(p[1], at(2026, 3, 5, 8)); // due 6 March
        reciteAt(p[2], at(2026, 3, 6, 8)); // due 7 March 08:00 under a clock that ran ahead
        reciteAt(p[3], at(2026, 3, 7, 8)); // due 8 March: the exam day, not before it
        store().setMastery(p[4], 2);
        const qint64 h = f->addEssay(history);
        reciteAt(h, at(2026, 3, 4, 21)); // due 5 March 21:00: later today than now

        for (int i = 1; i <= StudyStats::kRecentExams + 2; ++i)
            examAt(politics, at(2026, 2, i, 10), 4, i % 5);
        examAt(history, at(2026, 3, 1, 10), 3, 2);

        f->setNow(at(2026, 3, 5, 20, 30));
        const StudyStats stats = StudyStatsReader::read(store());
        QCOMPARE(stats.subjects.size(), 3);
        const SubjectStudyStats &sp = stats.subjects.at(0);
        QCOMPARE(sp.subject.name, QStringLiteral("政治"));
        QCOMPARE(sp.mastery, (std::array<int, 3> { 0, 4, 1 }));
        QCOMPARE(sp.exams.size(), StudyStats::kRecentExams);
        // The newest ten, oldest first: the exams of 3 to 12 February.
        QCOMPARE(sp.exams.first().answeredAt.left(10), QStringLiteral("2026-02-03"));
        QCOMPARE(sp.exams.last().answeredAt.left(10), QStringLiteral("2026-02-12"));
        QCOMPARE(sp.exams.first().correct, 3);
        QCOMPARE(sp.exams.first().percent(), 75);
        QCOMPARE(sp.daysUntilExam, 3);
        QCOMPARE(sp.dueBeforeExam, 3); // 5, 6 and 7 March

        const SubjectStudyStats &sh = stats.subjects.at(1);
        QCOMPARE(sh.daysUntilExam, 0);
        QCOMPARE(sh.dueBeforeExam, 0); // the exam is today: only what is due now, and 21:00 is not yet
        QCOMPARE(sh.exams, (QList<ExamAccuracy> { { toStoredTime(at(2026, 3, 1, 10)), 3, 2 } }));
        QCOMPARE(sh.exams.first().percent(), 67);

        const SubjectStudyStats &se = stats.subjects.at(2);
        QCOMPARE(se.daysUntilExam, -4);
        QCOMPARE(se.dueBeforeExam, std::nullopt); // the exam is over
        QCOMPARE(se.masteryTotal(), 0);
        QVERIFY(se.exams.isEmpty());

        const StudyStats one = StudyStatsReader::read(store(), { history });
        QCOMPARE(one.subjects.size(), 1);
        QCOMPARE(one.subjects.first(), sh);

        // A subject deleted meanwhile (by another program) leaves an empty reading, not a failure.
        store().deleteSubject(history);
        const StudyStats gone = StudyStatsReader::read(store(), { history });
        QVERIFY(gone.subjects.isEmpty());
        QCOMPARE(gone.currentStreak, 0);
    }
};

QTEST_GUILESS_MAIN(TestStudyStats)
#include "tst_study_stats.moc"
