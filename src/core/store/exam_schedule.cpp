/*
 * Implements the exam-aware review. It reads the on/off preference, pulls a scheduled review back
 * before an upcoming exam, decides whether the sprint is offered, and orders a subject's questions
 * weakest first. cappedNext, sprintOffered and weakestFirst only compute from their arguments.
 * sprintQuestionIds is the one part that reads the store: it fetches the essay questions and the
 * pending wrong-book levels, then hands both to weakestFirst.
 */
#include "exam_schedule.h"

#include "database_service.h"
#include "models/wrong_question.h"
#include "platform/preferences.h"

#include <algorithm>

namespace ExamSchedule {
bool enabled()
{
    return Preferences::getBool(EnabledKey, false);
}

QDateTime cappedNext(const QDateTime &next, const QDateTime &now, const std::optional<QString> &examDate)
{
    if (!examDate || !next.isValid())
        return next;
    const QDate exam = QDate::fromString(*examDate, Qt::ISODate);
    // A review due before the exam day stays as it is, while one due on the exam day itself is
    // pulled back as well.
    if (!exam.isValid() || exam <= now.date() || next.date() < exam)
        return next;
    // Example: with the exam three days after today and `next` ten days out, the review moves to
    // two days from today, at now's time of day.
    return std::max(QDateTime(exam.addDays(-1), now.time()), now);
}

bool sprintOffered(std::optional<int> daysUntilExam)
{
    return daysUntilExam && *daysUntilExam >= 1 && *daysUntilExam <= SprintDays;
}

QList<qint64> weakestFirst(const QList<Question> &questions, const QHash<qint64, QString> &wrongLevels)
{
    struct Ranked
    {
        int group;
        QString lastReviewed; // stored times order as text; empty (never) first
        qsizetype position;
        qint64 id;
    };
    QList<Ranked> ranked;
    ranked.reserve(questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question &q = questions.at(i);
        // A question without an id has nothing to return, so it is left out of the ranking.
        if (!q.id)
            continue;
        const QString level = wrongLevels.value(*q.id);
        // A red pending entry ranks 0 and a yellow one 1. Any other question ranks 2 plus its
        // clamped mastery: mastery 0 gives 2, mastery 1 gives 3, and mastery 5 gives 4, the same
        // as mastery 2.
        const int group = level == WrongLevel::Red ? 0
            : level == WrongLevel::Yellow          ? 1
                                                   : 2 + std::clamp(q.mastery, 0, 2);
        ranked.append({ group, q.lastReviewedAt.value_or(QString()), i, *q.id });
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        // The position breaks every remaining tie, so the order is total and equal questions keep
        // the caller's order.
        return std::tie(a.group, a.lastReviewed, a.position) < std::tie(b.group, b.lastReviewed, b.position);
    });
    QList<qint64> ids;
    ids.reserve(ranked.size());
    for (const Ranked &r : std::as_const(ranked))
        ids.append(r.id);
    return ids;
}

QList<qint64> sprintQuestionIds(qint64 subjectId)
{
    DatabaseService &store = DatabaseService::instance();
    QuestionFilter filter;
    filter.onlyEssay = true;
    filter.requireAnswer = true;
    const QList<Question> questions = store.getQuestionsBySubject(subjectId, filter);
    QHash<qint64, QString> levels;
    // Only pending entries give a level; every other question is ranked by its mastery.
    for (const WrongQuestionItem &entry : store.getWrongQuestions(QStringLiteral("pending"), subjectId))
        levels.insert(entry.questionId, entry.level);
    return weakestFirst(questions, levels);
}
} // namespace ExamSchedule
