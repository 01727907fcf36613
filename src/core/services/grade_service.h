#pragma once

#include "models/question.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QRandomGenerator;

/// One option as a practice exam shows it: the letter it is stored under, its text, and the
/// letter it is shown under after shuffling.
struct ShownOption
{
    QString key;
    QString text;
    QString label;

    bool operator==(const ShownOption &) const = default;
};

/// The option order of a whole exam, fixed when it starts.
struct ExamOptions
{
    /// Question id to its options in shown order; an empty list for a question without options.
    QHash<qint64, QList<ShownOption>> shown;
    /// Question id to the shown letter of its correct option, for questions that have one.
    QHash<qint64, QString> correctLabels;
};

/// Grading of practice exams and the shuffled option order they show. Pure: reads and writes nothing.
class GradeService
{
public:
    /// One graded answer per question, in order. `selections` maps a question id to the stored
    /// letter of the chosen option; a question without an entry is unanswered, hence wrong.
    /// A choice answer is judged by option text, so any option with the correct option's text is
    /// right, and the chosen option's text is what gets recorded.
    static GradeResult grade(const QList<Question> &questions, const QHash<qint64, QString> &selections);

    /// The letter of the option shown at `position` (from 0): "A" to "H", then on through "Z",
    /// then the position counted from 1.
    static QString shownLabel(qsizetype position);

    /// The question's options in the stored order permuted by `order` (order[k] is the stored
    /// index shown at position k). Invalid or repeated indices are ignored and stored options
    /// missing from `order` follow in stored order, so every option is shown exactly once.
    static QList<ShownOption> arrangeOptions(const Question &question, const QList<qsizetype> &order);
    /// The question's options in a random order drawn from `rng`.
    static QList<ShownOption> shuffleOptions(const Question &question, QRandomGenerator &rng);

    /// The shown letter of the first shown option whose letter equals the question's standard
    /// answer (both trimmed and upper-cased); nothing when the answer is blank or names no option.
    static std::optional<QString> correctLabel(const Question &question, const QList<ShownOption> &shown);

    /// Shuffled options and correct labels for every question of an exam that has an id.
    static ExamOptions planExam(const QList<Question> &questions, QRandomGenerator &rng);
};
