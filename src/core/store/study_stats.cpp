// Reads of the study log and the review schedule behind the statistics.
#include "study_stats.h"

#include "database_service.h"
#include "platform/clock.h"
#include "sql.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// The review schedule's due condition (see review_schedule.cpp) narrowed to one subject; the
// forecast of all subjects reads countDueQuestionsAt() itself.
const QString kSubjectDue
    = QStringLiteral("subject_id = ? AND question_type = 'essay' AND correct_answer IS NOT NULL "
                     "AND correct_answer != '' AND next_review_at IS NOT NULL "
                     "AND next_review_at <= ?");

int clampedInt(qint64 v)
{
    return int(std::clamp<qint64>(v, 0, std::numeric_limits<int>::max()));
}

QString dayText(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

/// The last moment of a local day. 23:59:59.999 exists on every day, also where a daylight-saving
/// change skips midnight.
QDateTime endOfDay(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

QString subjectFilter(const std::optional<qint64> &subjectId, QVariantList &args, const QString &joiner)
{
    if (!subjectId)
        return {};
    args.append(*subjectId);
    return joiner + QStringLiteral("subject_id = ?");
}

QList<StudyDay> studyDays(const QSqlDatabase &d, const StudyStatsQuery &query, const QDate &today, int span)
{
    const QDate first = today.addDays(1 - span);
    // A day's times all sort after its date alone and before the next date.
    QVariantList args { dayText(first), dayText(today.addDays(1)) };
    const QString sql = QStringLiteral("SELECT substr(studied_at, 1, 10), COUNT(*) FROM study_log "
                                       "WHERE studied_at >= ? AND studied_at < ?%1 GROUP BY 1")
                            .arg(subjectFilter(query.subjectId, args, QStringLiteral(" AND ")));
    QHash<QDate, int> counts;
    QSqlQuery q = Sql::exec(d, sql, args);
    while (q.next()) {
        const QDate day = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        if (day.isValid())
            counts.insert(day, clampedInt(q.value(1).toLongLong()));
    }
    QList<StudyDay> days;
    days.reserve(span);
    for (QDate day = first; day <= today; day = day.addDays(1))
        days.append({ day, counts.value(day) });
    return days;
}

/// Every date with study, ascending. Jumps from one studied day to the next through the index, so
/// a year of log costs one lookup per day, not one per row.
QList<QDate> studiedDates(const QSqlDatabase &d, const std::optional<qint64> &subjectId)
{
    QVariantList args;
    const QString where = subjectFilter(subjectId, args, QString());
    const QString firstWhere = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    const QString nextWhere = where.isEmpty() ? QString() : where + QStringLiteral(" AND ");
    args += args;
    // date(day, '+1 day') is NULL for a text that is no date, which ends the walk: it always stops.
    const QString sql
        = QStringLiteral(
              "WITH RECURSIVE days(day) AS ("
              "SELECT (SELECT substr(studied_at, 1, 10) FROM study_log%1 ORDER BY studied_at LIMIT 1) "
              "UNION ALL SELECT (SELECT substr(studied_at, 1, 10) FROM study_log WHERE %2"
              "studied_at >= date(days.day, '+1 day') ORDER BY studied_at LIMIT 1) "
              "FROM days WHERE days.day IS NOT NULL) "
              "SELECT day FROM days WHERE day IS NOT NULL")
              .arg(firstWhere, nextWhere);
    QList<QDate> dates;
    QSqlQuery q = Sql::exec(d, sql, args);
    while (q.next()) {
        const QDate day = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        if (day.isValid())
            dates.append(day);
    }
    return dates;
}

void computeStreaks(const QList<QDate> &dates, const QDate &today, StudyStats &stats)
{
    int run = 0;
    QDate previous;
    QDate runEnd;
    for (const QDate &day : dates) {
        if (day > today)
            break; // written under a clock that was ahead: not a day lived yet
        run = previous.isValid() && previous.addDays(1) == day ? run + 1 : 1;
        previous = day;
        runEnd = day;
        stats.longestStreak = std::max(stats.longestStreak, run);
    }
    // A streak is still alive on a day that has no study yet.
    if (runEnd.isValid() && (runEnd == today || runEnd == today.addDays(-1)))
        stats.currentStreak = run;
}

QList<DueDay> forecast(DatabaseService &store, const QSqlDatabase &d, const std::optional<qint64> &subjectId,
                       const QDate &today)
{
    QList<QDateTime> ends;
    for (int i = 0; i < StudyStats::kForecastDays; ++i)
        ends.append(endOfDay(today.addDays(i)));
    QList<int> cumulative;
    if (!subjectId) {
        cumulative = store.countDueQuestionsAt(ends);
    } else {
        QSqlQuery q = Sql::prepare(d, QStringLiteral("SELECT COUNT(*) FROM questions WHERE ") + kSubjectDue);
        for (const QDateTime &end : std::as_const(ends)) {
            Sql::run(q, { *subjectId, toStoredTime(end) });
            cumulative.append(q.next() ? clampedInt(q.value(0).toLongLong()) : 0);
        }
    }
    QList<DueDay> out;
    for (int i = 0; i < StudyStats::kForecastDays; ++i)
        out.append({ today.addDays(i), cumulative.at(i) - (i > 0 ? cumulative.at(i - 1) : 0) });
    return out;
}

void readSubjects(const QSqlDatabase &d, const StudyStatsQuery &query, const QDateTime &now,
                  StudyStats &stats)
{
    QList<Subject> subjects;
    {
        QVariantList args;
        QString where;
        if (query.subjectId) {
            where = QStringLiteral(" WHERE id = ?");
            args.append(*query.subjectId);
        }
        for (const Row &row :
             Sql::select(d, QStringLiteral("SELECT * FROM subjects%1 ORDER BY id").arg(where), args))
            subjects.append(Subject::fromMap(row));
    }
    QHash<qint64, qsizetype> index;
    for (const Subject &s : std::as_const(subjects)) {
        index.insert(s.id.value_or(0), stats.subjects.size());
        SubjectStudyStats entry;
        entry.subject = s;
        entry.daysUntilExam = s.daysUntilExam(stats.today);
        stats.subjects.append(entry);
    }
    if (stats.subjects.isEmpty())
        return;

    {
        QVariantList args;
        const QString sql = QStringLiteral("SELECT subject_id, mastery, COUNT(*) FROM questions "
                                           "WHERE question_type = 'essay'%1 GROUP BY subject_id, mastery")
                                .arg(subjectFilter(query.subjectId, args, QStringLiteral(" AND ")));
        QSqlQuery q = Sql::exec(d, sql, args);
        while (q.next()) {
            const auto at = index.constFind(q.value(0).toLongLong());
            if (at == index.constEnd())
                continue; // questions of a subject that no longer exists
            const int level = int(std::clamp<qint64>(q.value(1).toLongLong(), 0, 2));
            int &count = stats.subjects[*at].mastery[size_t(level)];
            count = clampedInt(qint64(count) + q.value(2).toLongLong());
        }
    }
    {
        QVariantList args;
        const QString sql
            = QStringLiteral("SELECT subject_id, total_count, correct_count, answered_at FROM ("
                             "SELECT *, ROW_NUMBER() OVER (PARTITION BY subject_id "
                             "ORDER BY answered_at DESC, id DESC) AS newest FROM exam_records%1) "
                             "WHERE newest <= ? ORDER BY subject_id, newest DESC")
                  .arg(subjectFilter(query.subjectId, args, QStringLiteral(" WHERE ")));
        args.append(StudyStats::kRecentExams);
        QSqlQuery q = Sql::exec(d, sql, args);
        while (q.next()) {
            const auto at = index.constFind(q.value(0).toLongLong());
            if (at == index.constEnd())
                continue;
            stats.subjects[*at].exams.append({ q.value(3).toString(), clampedInt(q.value(1).toLongLong()),
                                               clampedInt(q.value(2).toLongLong()) });
        }
    }
    QSqlQuery due = Sql::prepare(d, QStringLiteral("SELECT COUNT(*) FROM questions WHERE ") + kSubjectDue);
    for (SubjectStudyStats &entry : stats.subjects) {
        if (!entry.daysUntilExam || *entry.daysUntilExam < 0)
            continue;
        // What has to be recited before the exam day begins; on the day itself, what is due now.
        const QDateTime bound
            = *entry.daysUntilExam == 0 ? now : endOfDay(stats.today.addDays(*entry.daysUntilExam - 1));
        Sql::run(due, { entry.subject.id.value_or(0), toStoredTime(bound) });
        entry.dueBeforeExam = due.next() ? clampedInt(due.value(0).toLongLong()) : 0;
    }
}

} // namespace

StudyStats StudyStatsReader::read(DatabaseService &store, const StudyStatsQuery &query)
{
    const QSqlDatabase d = store.db();
    // One snapshot: the calendar, the forecast and the subjects agree while another program writes.
    Transaction tx(d, Transaction::Mode::Read);
    const QDateTime now = Clock::now();
    StudyStats stats;
    stats.today = now.date();
    const int span = std::clamp(query.days, 1, StudyStats::kMaxDays);
    stats.days = studyDays(d, query, stats.today, span);
    computeStreaks(studiedDates(d, query.subjectId), stats.today, stats);
    stats.forecast = forecast(store, d, query.subjectId, stats.today);
    readSubjects(d, query, now, stats);
    tx.commit();
    return stats;
}
