/*
 * Builds one wrong-answer book entry from a row joined with its question and subject. The
 * identifiers, subject name, question type, content and added time go through the required
 * readers. Status and level fall back to WrongStatus::Pending and WrongLevel::Red. The options
 * text is decoded into an option map only when the column holds a value; otherwise options stays
 * empty.
 */
#include "wrong_question.h"

WrongQuestionItem WrongQuestionItem::fromMap(const Row &row)
{
    using namespace RowRead;
    WrongQuestionItem w;
    w.id = requiredInt(row, QStringLiteral("id"));
    w.questionId = requiredInt(row, QStringLiteral("question_id"));
    w.subjectId = requiredInt(row, QStringLiteral("subject_id"));
    w.subjectName = requiredText(row, QStringLiteral("subject_name"));
    w.userAnswer = optionalText(row, QStringLiteral("user_answer"));
    w.status = textOr(row, QStringLiteral("status"), WrongStatus::Pending);
    w.level = textOr(row, QStringLiteral("level"), WrongLevel::Red);
    w.addedAt = requiredText(row, QStringLiteral("added_at"));
    w.questionNumber = optionalText(row, QStringLiteral("question_number"));
    w.questionType = requiredText(row, QStringLiteral("question_type"));
    w.content = requiredText(row, QStringLiteral("content"));
    if (const auto opts = optionalText(row, QStringLiteral("options")))
        w.options = decodeOptions(*opts);
    w.correctAnswer = optionalText(row, QStringLiteral("correct_answer"));
    w.explanation = optionalText(row, QStringLiteral("explanation"));
    return w;
}
