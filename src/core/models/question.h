#pragma once

#include "ordered_map.h"
#include "row.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// Option letter to option text, in the order the options were given.
using OptionMap = OrderedMap<QString>;

namespace QuestionType {
inline const QString MultipleChoice = QStringLiteral("multiple_choice");
inline const QString Essay = QStringLiteral("essay");
} // namespace QuestionType

namespace QuestionSource {
inline const QString Text = QStringLiteral("text");
inline const QString Share = QStringLiteral("share");
inline const QString Txt = QStringLiteral("txt");
} // namespace QuestionSource

/// One question of the bank: a choice question or a question-and-answer item.
struct Question
{
    std::optional<qint64> id;
    qint64 subjectId = 0;
    std::optional<QString> questionNumber;
    QString questionType;
    QString content;
    std::optional<OptionMap> options;
    std::optional<QString> correctAnswer;
    QString source = QuestionSource::Txt;
    std::optional<QString> createdAt;
    int mastery = 0;
    int reviewStage = -1;
    std::optional<QString> nextReviewAt;
    std::optional<QString> lastReviewedAt;
    int reviewCount = 0;
    /// Why the answer is right (解析), as the bank gave it.
    std::optional<QString> explanation;

    /// Throws StoreError when a column holds a value of the wrong kind or `options` is not a JSON object.
    static Question fromMap(const Row &row);
    /// The 15 columns of `questions`, in table order.
    Row toMap() const;

    /// Options sorted by letter; the stored order is left as it is.
    QList<std::pair<QString, QString>> sortedOptions() const;
    bool isMultipleChoice() const { return questionType == QuestionType::MultipleChoice; }

    bool operator==(const Question &) const = default;
};

/// JSON text of an option map, keys in their order ("{}" for an empty map).
QString encodeOptions(const OptionMap &options);
/// Reads the JSON text of `options`; throws StoreError when it is malformed or not an object.
OptionMap decodeOptions(const QString &json);
/// decodeOptions() of stored UTF-8 bytes, read without turning them into a string and back.
OptionMap decodeOptions(QByteArrayView utf8);

/// One graded answer of a practice exam.
struct GradedAnswer
{
    Question question;
    QString userAnswer;
    bool isCorrect = false;
};

/// A graded practice exam, answers in the order of the exam's questions.
struct GradeResult
{
    QList<GradedAnswer> answers;

    int correctCount() const;
    int wrongCount() const { return int(answers.size()) - correctCount(); }
    double accuracy() const;
};
