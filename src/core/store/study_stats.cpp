// Reads of the study log and the review schedule behind the statistics.
#include "study_stats.h"

#include "database_service.h"
#include "platform/clock.h"
#include "sql.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// The review schedule's due condition for one subject (see review_schedule.cpp), counted as the
// schedule counts it: scheduled essays through an index of their own, less the few without an
// answer. Arguments: subject, bound, bound, subject.
const QString kSubjectDueCount = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM questions WHERE subject_id = ? AND question_type = 'essay' "
    "AND next_review_at IS NOT NULL AND next_review_at <= ?) - "
    "(SELECT COUNT(*) FROM questions WHERE question_type = 'essay' AND next_review_at IS NOT NULL "
    "AND (correct_answer IS NULL OR correct_answer = '') AND next_review_at <= ? AND subject_id = ?)");

int subjectDue(QSqlQuery &count, qint64 subjectId, const QDateTime &bound)
{
    const QString text = toStoredTime(bound);
    Sql::run(count, { subjectId, text, text, subjectId });
    return count.next() ? int(std::max<qint64>(0, count.value(0).toLongLong())) : 0;
}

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
    // One count per day, each a range of the time index: a day's times all sort after its date alone
    // and before the next date. Grouping the rows instead would sort the whole span's rows.
    QVariantList args { dayText(first), dayText(today) };
    const QString sql = QStringLiteral("WITH RECURSIVE span(day) AS (SELECT ? UNION ALL "
                                       "SELECT date(day, '+1 day') FROM span WHERE day < ?) "
                                       "SELECT day, (SELECT COUNT(*) FROM study_log WHERE %1"
                                       "studied_at >= day AND studied_at < date(day, '+1 day')) FROM span")
                            .arg(subjectFilter(query.subjectId, args, QString())
                                 + (query.subjectId ? QStringLiteral(" AND ") : QString()));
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
        QSqlQuery count = Sql::prepare(d, kSubjectDueCount);
        for (const QDateTime &end : std::as_const(ends))
            cumulative.append(subjectDue(count, *subjectId, end));
    }
    QList<DueDay> out;
    for (int i = 0; i < StudyStats::kForecastDays; ++i)
        out.append({ today.addDays(i), cumulative.at(i) - (i > 0 ? cumulative.at(i - 1) : 0) });
    return out;
}

/// The subjects of `ids` that exist, in that order, each with its mastery spread, recent exams and
/// what is due before its exam.
QList<SubjectStudyStats> subjectStats(const QSqlDatabase &d, const QList<qint64> &ids, const QDateTime &now)
{
    QList<SubjectStudyStats> out;
    if (ids.isEmpty())
        return out;
    const QDate today = now.date();
    QVariantList idArgs;
    for (qint64 id : ids)
        idArgs.append(id);
    const QString in = Sql::placeholders(ids.size());

    QHash<qint64, Subject> found;
    for (const Row &row :
         Sql::select(d, QStringLiteral("SELECT * FROM subjects WHERE id IN (%1)").arg(in), idArgs)) {
        const Subject s = Subject::fromMap(row);
        found.insert(s.id.value_or(0), s);
    }
    QHash<qint64, qsizetype> index;
    for (qint64 id : ids) {
        const auto s = found.constFind(id);
        if (s == found.constEnd() || index.contains(id))
            continue; // deleted meanwhile, or asked for twice
        index.insert(id, out.size());
        SubjectStudyStats entry;
        entry.subject = *s;
        entry.daysUntilExam = s->daysUntilExam(today);
        out.append(entry);
    }
    if (out.isEmpty())
        return out;

    {
        QSqlQuery q = Sql::exec(d,
                                QStringLiteral("SELECT subject_id, mastery, COUNT(*) FROM questions "
                                               "WHERE question_type = 'essay' AND subject_id IN (%1) "
                                               "GROUP BY subject_id, mastery")
                                    .arg(in),
                                idArgs);
        while (q.next()) {
            const auto at = index.constFind(q.value(0).toLongLong());
            if (at == index.constEnd())
                continue;
            const int level = int(std::clamp<qint64>(q.value(1).toLongLong(), 0, 2));
            int &count = out[*at].mastery[size_t(level)];
            count = clampedInt(qint64(count) + q.value(2).toLongLong());
        }
    }
    {
        QVariantList args = idArgs;
        args.append(StudyStats::kRecentExams);
        QSqlQuery q
            = Sql::exec(d,
                        QStringLiteral("SELECT subject_id, total_count, correct_count, answered_at FROM ("
                                       "SELECT *, ROW_NUMBER() OVER (PARTITION BY subject_id "
                                       "ORDER BY answered_at DESC, id DESC) AS newest FROM exam_records "
                                       "WHERE subject_id IN (%1)) "
                                       "WHERE newest <= ? ORDER BY subject_id, newest DESC")
                            .arg(in),
                        args);
        while (q.next()) {
            const auto at = index.constFind(q.value(0).toLongLong());
            if (at == index.constEnd())
                continue;
            out[*at].exams.append({ q.value(3).toString(), clampedInt(q.value(1).toLongLong()),
                                    clampedInt(q.value(2).toLongLong()) });
        }
    }
    QSqlQuery due = Sql::prepare(d, kSubjectDueCount);
    for (SubjectStudyStats &entry : out) {
        if (!entry.daysUntilExam || *entry.daysUntilExam < 0)
            continue;
        // What has to be recited before the exam day begins; on the day itself, what is due now.
        const QDateTime bound
            = *entry.daysUntilExam == 0 ? now : endOfDay(today.addDays(*entry.daysUntilExam - 1));
        entry.dueBeforeExam = subjectDue(due, entry.subject.id.value_or(0), bound);
    }
    return out;
}

StudyStats overview(DatabaseService &store, const QSqlDatabase &d, const StudyStatsQuery &query,
                    const QDateTime &now)
{
    StudyStats stats;
    stats.today = now.date();
    const int span = std::clamp(query.days, 1, StudyStats::kMaxDays);
    stats.days = studyDays(d, query, stats.today, span);
    computeStreaks(studiedDates(d, query.subjectId), stats.today, stats);
    stats.forecast = forecast(store, d, query.subjectId, stats.today);
    return stats;
}

} // namespace

StudyStats StudyStatsReader::read(DatabaseService &store, const StudyStatsQuery &query)
{
    const QSqlDatabase d = store.db();
    // One snapshot: the calendar, the forecast and the subjects agree while another program writes.
    Transaction tx(d, Transaction::Mode::Read);
    const QDateTime now = Clock::now();
    StudyStats stats = overview(store, d, query, now);
    QList<qint64> ids;
    if (query.subjectId) {
        ids.append(*query.subjectId);
    } else {
        for (const Row &row : Sql::select(d, QStringLiteral("SELECT id FROM subjects ORDER BY id")))
            ids.append(row.value(QStringLiteral("id")).toLongLong());
    }
    // In slices, so that no statement carries more arguments than SQLite takes.
    constexpr qsizetype kSlice = 500;
    for (qsizetype i = 0; i < ids.size(); i += kSlice)
        stats.subjects += subjectStats(d, ids.mid(i, kSlice), now);
    tx.commit();
    return stats;
}

StudyStats StudyStatsReader::readOverview(DatabaseService &store, const StudyStatsQuery &query)
{
    const QSqlDatabase d = store.db();
    Transaction tx(d, Transaction::Mode::Read);
    StudyStats stats = overview(store, d, query, Clock::now());
    tx.commit();
    return stats;
}

QList<SubjectStudyStats> StudyStatsReader::readSubjects(DatabaseService &store,
                                                        const QList<qint64> &subjectIds)
{
    const QSqlDatabase d = store.db();
    Transaction tx(d, Transaction::Mode::Read);
    QList<SubjectStudyStats> out = subjectStats(d, subjectIds, Clock::now());
    tx.commit();
    return out;
}
