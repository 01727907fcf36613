/*
 * Declares the wrong-answer book entry and the text values its status and level fields take.
 */
#pragma once

#include "question.h"

/// One entry of the wrong-answer book, joined with its question and subject.
struct WrongQuestionItem
{
    qint64 id = 0;
    qint64 questionId = 0;
    qint64 subjectId = 0;
    QString subjectName;
    std::optional<QString> userAnswer;
    // These defaults spell the same strings as WrongStatus::Pending and WrongLevel::Red as
    // literals, because those constants are declared only below this struct.
    QString status = QStringLiteral("pending");
    QString level = QStringLiteral("red");
    QString addedAt;
    std::optional<QString> questionNumber;
    QString questionType;
    QString content;
    // Empty unless fromMap found an options value to decode.
    std::optional<OptionMap> options;
    std::optional<QString> correctAnswer;
    std::optional<QString> explanation;

    static WrongQuestionItem fromMap(const Row &row);
    // Compares the stored type text exactly, so any other spelling counts as not multiple choice.
    bool isMultipleChoice() const { return questionType == QuestionType::MultipleChoice; }

    bool operator==(const WrongQuestionItem &) const = default;
};

namespace WrongStatus {
inline const QString Pending = QStringLiteral("pending");
inline const QString Reviewed = QStringLiteral("reviewed");
inline const QString Mastered = QStringLiteral("mastered");
} // namespace WrongStatus

namespace WrongLevel {
inline const QString Red = QStringLiteral("red");
inline const QString Yellow = QStringLiteral("yellow");
} // namespace WrongLevel
