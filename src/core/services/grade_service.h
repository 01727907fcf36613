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
    /// Question id to the shown letter of its correct option, for questions that have one; the
    /// shown letters of every correct option, in shown order, for a multi-select question ("AC").
    QHash<qint64, QString> correctLabels;
    /// Question id to the right answer as this exam shows it, each shown letter with its option's
    /// text ("D. 北京"); the stored answer where no option matches it.
    QHash<qint64, QString> rightAnswers;
};

/// Grading of practice exams and the shuffled option order they show. Pure: reads and writes nothing.
class GradeService
{
public:
    /// One graded answer per question, in order. `selections` maps a question id to the stored
    /// letter of the chosen option (the stored letters of every ticked option, for a multi-select
    /// question); a question without an entry is unanswered, hence wrong.
    /// A single choice is judged by option text, so any option with the correct option's text is
    /// right, and the chosen option's text is what gets recorded. A multi-select answer is right only
    /// when the ticked options are exactly those the answer names; the ticked texts are recorded.
    static GradeResult grade(const QList<Question> &questions, const QHash<qint64, QString> &selections);

    /// The letters a standard answer names, upper-cased and in plain (half-width) form, each once, in
    /// the answer's order: "ABD", "a, b、d" and "ＡＢＤ" all give A, B, D. Empty for a blank answer
    /// or one holding anything but letters and separators (spaces, commas, "、").
    static QStringList answerLetters(const QString &answer);
    /// A choice question whose standard answer names more than one letter: its options are ticked,
    /// not chosen.
    static bool isMultiSelect(const Question &question);
    static bool isMultiSelect(const std::optional<OptionMap> &options, const std::optional<QString> &answer);

    /// The right answer with its options' texts: each letter the answer names followed by the text
    /// stored under it ("B. 北京"), several joined by "；". The stored answer itself when it names
    /// no option.
    static QString rightAnswerText(const std::optional<OptionMap> &options,
                                   const std::optional<QString> &answer);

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
    /// For a multi-select question the shown letters of all its correct options, in shown order;
    /// nothing when one of them names no option.
    static std::optional<QString> correctLabel(const Question &question, const QList<ShownOption> &shown);
    /// The right answer as the exam shows it: each correct option's shown letter and text, in shown
    /// order ("D. 北京"); the stored answer when correctLabel has none.
    static QString shownRightAnswer(const Question &question, const QList<ShownOption> &shown);

    /// Shuffled options and correct labels for every question of an exam that has an id.
    static ExamOptions planExam(const QList<Question> &questions, QRandomGenerator &rng);
};
