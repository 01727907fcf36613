/*
 * Converts a Subject to and from a database row, and counts the days left until its exam. fromMap
 * and toMap use the same four column names, so a row written by one reads back through the other.
 * The argument-less daysUntilExam takes today from Clock, so a fixed clock fixes its answer too.
 */
#include "subject.h"

#include "platform/clock.h"

Subject Subject::fromMap(const Row &row)
{
    using namespace RowRead;
    Subject s;
    s.id = optionalInt(row, QStringLiteral("id"));
    s.name = requiredText(row, QStringLiteral("name"));
    s.createdAt = requiredText(row, QStringLiteral("created_at"));
    s.examDate = optionalText(row, QStringLiteral("exam_date"));
    return s;
}

Row Subject::toMap() const
{
    Row row;
    row.insert(QStringLiteral("id"), toVariant(id));
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("created_at"), createdAt);
    row.insert(QStringLiteral("exam_date"), toVariant(examDate));
    return row;
}

std::optional<int> Subject::daysUntilExam(const QDate &today) const
{
    // A text shorter than ten characters cannot hold a YYYY-MM-DD date, so it gives none without a
    // parse.
    if (!examDate || examDate->size() < 10)
        return std::nullopt;
    // Only the calendar date counts; a time part after the date is ignored.
    const QDate exam = QDate::fromString(examDate->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!exam.isValid())
        return std::nullopt;
    // Negative once the exam has passed: an exam two days back gives -2, an exam today gives 0.
    return int(today.daysTo(exam));
}

std::optional<int> Subject::daysUntilExam() const
{
    return daysUntilExam(Clock::today());
}
