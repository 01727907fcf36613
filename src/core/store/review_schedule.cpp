// The spaced-review schedule and the wrong-book upkeep that follows each recitation.
#include "database_service.h"
#include "models/study_log.h"
#include "platform/clock.h"
#include "row_ids.h"
#include "sql.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {
constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
// One past the last index of kReviewIntervalsDays: a stage equal to it means the schedule is
// finished and no further review time is set.
constexpr int kFinishedStage = int(std::size(DatabaseService::kReviewIntervalsDays));
// One below the largest qint64, so the stored count plus one can never overflow.
constexpr qint64 kMaxReviewCount = std::numeric_limits<qint64>::max() - 1;

// Due means an essay with a non-empty answer whose stored next review time is at or before the
// bound; the bound is passed as a stored time string.
const QString kDueCondition = QStringLiteral("question_type = 'essay' AND correct_answer IS NOT NULL "
                                             "AND correct_answer != '' AND next_review_at IS NOT NULL "
                                             "AND next_review_at <= ?");

// Counting reads only index entries: scheduled essays (a covering index), less the few scheduled essays
// without an answer. The full due condition would make SQLite read every counted row of the table.
const QString kScheduledEssay = QStringLiteral("question_type = 'essay' AND next_review_at IS NOT NULL");
// What a recitation changes on a question's row, and what replaceReview() puts back.
const QStringList kReviewColumns
    = { QStringLiteral("mastery"), QStringLiteral("review_stage"), QStringLiteral("next_review_at"),
        QStringLiteral("last_reviewed_at"), QStringLiteral("review_count") };

// Scheduled essays minus these equals the due essays at the same bound. For example, 40 scheduled
// by a moment with 3 of them unanswered gives 37 due.
const QString kScheduledUnanswered
    = kScheduledEssay + QStringLiteral(" AND (correct_answer IS NULL OR correct_answer = '')");
} // namespace

// The work is done in recordReviewIn(), so that replaceReview() can run the same steps inside its
// own transaction.
void DatabaseService::recordReview(qint64 questionId, const ReviewOutcome &outcome)
{
    const QSqlDatabase d = db();
    // Both writes go in one transaction, so the question and its wrong-book entry never disagree.
    Transaction tx(d);
    recordReviewIn(d, questionId, outcome);
    tx.commit();
}

// Captures everything a recitation can change on one question: its review columns, every
// wrong-book entry and the newest study_log id. replaceReview() needs this snapshot taken before
// the recitation it replaces.
ReviewSnapshot DatabaseService::snapshotReview(qint64 questionId)
{
    const QSqlDatabase d = db();
    ReviewSnapshot snapshot;
    snapshot.questionId = questionId;
    const QList<Row> rows = Sql::select(d,
                                        QStringLiteral("SELECT %1 FROM questions WHERE id = ? LIMIT 1")
                                            .arg(kReviewColumns.join(QStringLiteral(", "))),
                                        { questionId });
    // For an unknown question, review stays empty and replaceReview() then leaves the questions
    // row alone.
    if (!rows.isEmpty())
        snapshot.review = rows.first();
    snapshot.wrongEntries = Sql::select(
        d, QStringLiteral("SELECT * FROM wrong_questions WHERE question_id = ? ORDER BY id"), { questionId });
    // Without any log row, MAX is null and reads as 0, so every log row of the question counts as
    // newer.
    snapshot.lastLogId
        = Sql::scalar(d, QStringLiteral("SELECT MAX(id) FROM study_log WHERE question_id = ?"), { questionId })
              .toLongLong();
    return snapshot;
}

// Restores the snapshot and then records `outcome` on top of it. The new stage and mastery are
// therefore derived from the state before the replaced recitation. For example, stage 1 raised to
// 2 by the first recitation becomes 2 again on a new success, not 3.
void DatabaseService::replaceReview(const ReviewSnapshot &before, const ReviewOutcome &outcome)
{
    const QSqlDatabase d = db();
    Transaction tx(d);
    const qint64 id = before.questionId;
    if (!before.review.isEmpty()) {
        QStringList assignments;
        QVariantList args;
        for (const QString &column : kReviewColumns) {
            assignments.append(column + QStringLiteral(" = ?"));
            args.append(before.review.value(column));
        }
        args.append(id);
        Sql::exec(d,
                  QStringLiteral("UPDATE questions SET %1 WHERE id = ?")
                      .arg(assignments.join(QStringLiteral(", "))),
                  args);
    }
    // Removing the current entries first drops any entry the replaced recitation added, so the
    // entries put back keep their old ids without clashing.
    clearWrongQuestion(id);
    for (const Row &entry : before.wrongEntries) {
        // Column names come from the snapshot's own SELECT, never from outside.
        QVariantList args;
        // Values are bound in the order this loop visits the entry, which must match the column
        // order given by entry.keys() below.
        for (const auto &[column, value] : entry)
            args.append(value);
        Sql::exec(d,
                  QStringLiteral("INSERT INTO wrong_questions (%1) VALUES (%2)")
                      .arg(entry.keys().join(QStringLiteral(", ")), Sql::placeholders(entry.size())),
                  args);
    }
    // The replaced review leaves no trace in the history either.
    Sql::exec(d, QStringLiteral("DELETE FROM study_log WHERE question_id = ? AND id > ?"),
              { id, before.lastLogId });
    recordReviewIn(d, id, outcome);
    tx.commit();
}

// Reads the question's current values, derives the new mastery, stage and next review time, writes
// them with a study_log row, and then updates the wrong book. An unknown id writes nothing at all.
void DatabaseService::recordReviewIn(const QSqlDatabase &d, qint64 questionId, const ReviewOutcome &outcome)
{
    const QList<Row> rows = Sql::select(
        d,
        QStringLiteral(
            "SELECT subject_id, mastery, review_stage, review_count FROM questions WHERE id = ? LIMIT 1"),
        { questionId });
    if (rows.isEmpty())
        return;
    const Row &row = rows.first();
    const qint64 subjectId = RowRead::requiredInt(row, QStringLiteral("subject_id"));
    // A restored or hand-edited row may hold anything: values outside the tables count as their
    // nearest end, so the interval table is never read past either end.
    const int oldMastery
        = int(std::clamp<qint64>(RowRead::optionalInt(row, QStringLiteral("mastery")).value_or(0), 0, 2));
    // -1 means not yet scheduled; any stage above kFinishedStage counts as finished.
    const int oldStage = int(std::clamp<qint64>(
        RowRead::optionalInt(row, QStringLiteral("review_stage")).value_or(-1), -1, kFinishedStage));
    const qint64 oldCount = std::clamp<qint64>(
        RowRead::optionalInt(row, QStringLiteral("review_count")).value_or(0), 0, kMaxReviewCount);

    const QDateTime nowTime = Clock::now();
    const QString now = toStoredTime(nowTime);
    // With a match rate, 50 or more is a success; otherwise the passed flag decides, and a missing
    // flag counts as failure.
    const bool success = outcome.matchRate ? *outcome.matchRate >= 50 : outcome.passed.value_or(false);

    int mastery;
    if (outcome.matchRate) {
        const int rate = *outcome.matchRate;
        // For example, 85 gives 2, 65 gives 1 and 30 gives 0.
        mastery = rate >= 80 ? 2 : rate >= 50 ? 1 : 0;
    } else {
        // A pass raises mastery by one, to at least 1 and at most 2 (0→1, 1→2, 2→2); a failure
        // resets it to 0.
        mastery = success ? std::clamp(oldMastery + 1, 1, 2) : 0;
    }

    // A failure puts the question back at stage 0.
    int stage = 0;
    QVariant next;
    if (success) {
        // An unscheduled question starts at stage 0. For example, oldStage 1 plus a success gives
        // stage 2, due kReviewIntervalsDays[2] days from now. Reaching kFinishedStage leaves next
        // null, so the due condition no longer matches the question.
        stage = oldStage < 0 ? 0 : oldStage + 1;
        if (stage < kFinishedStage)
            next = toStoredTime(nowTime.addSecs(kReviewIntervalsDays[stage] * kSecondsPerDay));
        else
            stage = kFinishedStage;
    } else {
        // A failed recitation is due again one day later.
        next = toStoredTime(nowTime.addSecs(kSecondsPerDay));
    }

    Sql::exec(d,
              QStringLiteral("UPDATE questions SET mastery = ?, review_stage = ?, next_review_at = ?, "
                             "last_reviewed_at = ?, review_count = ? WHERE id = ?"),
              { mastery, stage, next, now, oldCount + 1, questionId });
    logStudy(d, questionId, subjectId, StudyKind::Recitation, success, now);

    // Without a rate, a pass clears the entry and a failure marks it red. With a rate, under 50 is
    // red and 80 or more clears. From 50 to 79, a yellow entry is written only when some key
    // points were missed; otherwise any existing entry is left unchanged.
    if (!outcome.matchRate) {
        if (success)
            clearWrongQuestion(questionId);
        else
            upsertWrongQuestion(WrongLevel::Red, questionId, subjectId, outcome.userAnswer, now);
    } else if (*outcome.matchRate < 50) {
        upsertWrongQuestion(WrongLevel::Red, questionId, subjectId, outcome.userAnswer, now);
    } else if (*outcome.matchRate < 80) {
        const int total = outcome.pointTotal.value_or(0);
        const int hits = outcome.pointHits.value_or(0);
        if (total > 0 && hits < total)
            upsertWrongQuestion(WrongLevel::Yellow, questionId, subjectId, outcome.userAnswer, now);
    } else {
        clearWrongQuestion(questionId);
    }
}

// Keeps at most one entry per question. An existing entry is updated in place: its level may
// change between red and yellow, its status returns to pending and added_at becomes now. Otherwise
// a new entry is inserted.
void DatabaseService::upsertWrongQuestion(const QString &level, qint64 questionId, qint64 subjectId,
                                          const std::optional<QString> &userAnswer, const QString &now)
{
    const QSqlDatabase d = db();
    const QVariant existing = Sql::scalar(
        d, QStringLiteral("SELECT id FROM wrong_questions WHERE question_id = ? LIMIT 1"), { questionId });
    // No row gives an invalid QVariant, and a null id gives a null one; either case means there is
    // no entry yet.
    if (existing.isValid() && !existing.isNull()) {
        Sql::exec(d,
                  QStringLiteral("UPDATE wrong_questions SET user_answer = ?, status = 'pending', level = ?, "
                                 "added_at = ? WHERE question_id = ?"),
                  { toVariant(userAnswer), level, now, questionId });
    } else {
        // next() is null unless the table holds ids beyond the safe range, in which case SQLite's
        // own numbering is bypassed.
        RowIds ids(d, QStringLiteral("wrong_questions"));
        Sql::exec(d,
                  QStringLiteral(
                      "INSERT INTO wrong_questions (id, question_id, subject_id, user_answer, status, level, "
                      "added_at) VALUES (?, ?, ?, ?, 'pending', ?, ?)"),
                  { ids.next(), questionId, subjectId, toVariant(userAnswer), level, now });
    }
}

void DatabaseService::clearWrongQuestion(qint64 questionId)
{
    Sql::exec(db(), QStringLiteral("DELETE FROM wrong_questions WHERE question_id = ?"), { questionId });
}

void DatabaseService::setMastery(qint64 questionId, int level)
{
    const QSqlDatabase d = db();
    // Out-of-range levels are clamped, so -3 becomes 0 and 7 becomes 2.
    const int mastery = std::clamp(level, 0, 2);
    Transaction tx(d);
    if (mastery == 0) {
        const QList<Row> rows = Sql::select(
            d, QStringLiteral("SELECT review_stage FROM questions WHERE id = ? LIMIT 1"), { questionId });
        // An unknown question is left untouched.
        if (!rows.isEmpty()) {
            // An item marked unfamiliar is due at once; an unscheduled one joins the schedule.
            const auto stage = RowRead::optionalInt(rows.first(), QStringLiteral("review_stage"));
            if (!stage || *stage < 0)
                Sql::exec(d, QStringLiteral("UPDATE questions SET review_stage = 0 WHERE id = ?"),
                          { questionId });
            Sql::exec(d, QStringLiteral("UPDATE questions SET mastery = ?, next_review_at = ? WHERE id = ?"),
                      { mastery, toStoredTime(Clock::now()), questionId });
        }
    } else {
        // Levels 1 and 2 change only mastery; the schedule stays as it is.
        Sql::exec(d, QStringLiteral("UPDATE questions SET mastery = ? WHERE id = ?"),
                  { mastery, questionId });
    }
    tx.commit();
}

QList<Question> DatabaseService::getDueQuestions()
{
    QList<Question> out;
    const QString sql
        = QStringLiteral("SELECT * FROM questions WHERE %1 ORDER BY next_review_at ASC").arg(kDueCondition);
    for (const Row &row : Sql::select(db(), sql, { toStoredTime(Clock::now()) }))
        out.append(Question::fromMap(row));
    return out;
}

// Returns one count per moment, in the order given. For moments t2, t1, the sorted bounds are t1,
// t2 and the query yields the columns scheduled≤t1, scheduled in (t1,t2], unanswered≤t1,
// unanswered in (t1,t2]; running sums then give the counts at t1 and t2.
QList<int> DatabaseService::countDueQuestionsAt(const QList<QDateTime> &moments)
{
    if (moments.isEmpty())
        return {};
    // Counted in disjoint slices between the moments in time order, so every entry is visited once.
    QStringList bounds;
    for (const QDateTime &moment : moments)
        bounds.append(toStoredTime(moment));
    QStringList sorted = bounds;
    sorted.sort();
    sorted.removeDuplicates();
    QStringList slices;
    QVariantList args;
    // The first n subqueries count scheduled essays and the next n count unanswered ones; args
    // follow the placeholders in that order.
    for (const QString &condition : { kScheduledEssay, kScheduledUnanswered }) {
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            QString slice = QStringLiteral("(SELECT COUNT(*) FROM questions WHERE %1 AND next_review_at <= ?")
                                .arg(condition);
            args.append(sorted.at(i));
            if (i > 0) {
                slice += QStringLiteral(" AND next_review_at > ?");
                args.append(sorted.at(i - 1));
            }
            slices.append(slice + QLatin1Char(')'));
        }
    }
    QSqlQuery q = Sql::exec(db(), QStringLiteral("SELECT ") + slices.join(QLatin1Char(',')), args);
    // With no result row, every moment is counted as zero.
    if (!q.next())
        return QList<int>(moments.size(), 0);
    QHash<QString, int> dueBy;
    qint64 scheduled = 0;
    qint64 unanswered = 0;
    const int n = int(sorted.size());
    // Prefix sums turn the disjoint slices back into totals at each bound.
    for (int i = 0; i < n; ++i) {
        scheduled += q.value(i).toLongLong();
        unanswered += q.value(n + i).toLongLong();
        dueBy.insert(sorted.at(i), int(scheduled - unanswered));
    }
    QList<int> out;
    out.reserve(moments.size());
    // Each original moment is looked up by its stored text, so duplicate moments get the same
    // count.
    for (const QString &bound : std::as_const(bounds))
        out.append(dueBy.value(bound));
    return out;
}

int DatabaseService::countDueQuestions(const std::optional<QDateTime> &asOf)
{
    return countDueQuestionsAt({ asOf.value_or(Clock::now()) }).first();
}

void DatabaseService::logStudy(const QSqlDatabase &d, qint64 questionId, qint64 subjectId, const QString &kind,
                               bool passed, const QString &now)
{
    // passed is stored as 1 or 0.
    Sql::exec(d,
              QStringLiteral("INSERT INTO study_log (question_id, subject_id, studied_at, kind, passed) "
                             "VALUES (?, ?, ?, ?, ?)"),
              { questionId, subjectId, now, kind, passed ? 1 : 0 });
}
