#pragma once

#include "models/question.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

/// Review that looks ahead to a subject's exam, while the student has it switched on: nothing is
/// scheduled after the day before the exam, and in the last week a sprint over the subject's
/// weakest items is offered. Off, the fixed schedule stands unchanged.
namespace ExamSchedule {
/// The preference that switches it on ("考前复习计划"); off unless set.
inline const QString EnabledKey = QStringLiteral("exam_review_plan");
/// How many days before an exam the sprint is offered.
constexpr int SprintDays = 7;

bool enabled();

/// `next` as the schedule would have it, pulled back to the day before an upcoming exam (at the time
/// of day of `now`, never before `now`) when it falls on the exam day or later. An exam today or
/// past, or no usable exam date, leaves it as it is.
QDateTime cappedNext(const QDateTime &next, const QDateTime &now, const std::optional<QString> &examDate);

/// Whether an exam `daysUntilExam` days away is within the sprint's week (1 to SprintDays days).
bool sprintOffered(std::optional<int> daysUntilExam);

/// The ids of `questions` weakest first: pending red wrong-book entries, then yellow ones, then
/// mastery 0, 1 and 2; within each, the longest since last reviewed first (never reviewed first of
/// all), then in the given order. `wrongLevels` maps a question id to its pending entry's level.
QList<qint64> weakestFirst(const QList<Question> &questions, const QHash<qint64, QString> &wrongLevels);

/// The sprint's run for a subject: its essay questions with an answer, weakest first. Throws
/// StoreError.
QList<qint64> sprintQuestionIds(qint64 subjectId);
} // namespace ExamSchedule
