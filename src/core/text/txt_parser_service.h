#pragma once

#include "models/question.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QRegularExpression;

/// One question found in pasted text. With at least one option it is a choice question,
/// without options a question-and-answer item; the consumer decides, the parser records no type.
struct ParsedQuestion
{
    QString stem;
    /// Capital letter "A".."D" to option text, in order of each letter's first appearance.
    OptionMap options;
    /// As written after the answer marker; absent until an answer line is seen.
    std::optional<QString> answer;
    /// The explanation (解析) a bank gives for the question; the parser's own grammar has none.
    std::optional<QString> explanation;
    /// The answer written at the question disagrees with the bank's answer key; it was kept, and
    /// the key's answer is in `keyAnswer`.
    bool keyConflict = false;
    QString keyAnswer;

    /// True when the stem is blank and there are no options.
    bool isEmpty() const;

    bool operator==(const ParsedQuestion &) const = default;
};

/// Reads the numbered question grammar: "1、stem", option lines "A. text" to "D. text" and
/// answer lines "答：…" / "答案：…". Unrecognised lines extend whatever is being built, so multi-line
/// stems, options and answers survive. Pure: no state between calls, never fails.
class TxtParserService
{
public:
    /// The questions in the order of the text; an empty list for blank text.
    static QList<ParsedQuestion> parse(const QString &text);
    /// The same questions handed to `each` one at a time, each once nothing later in the text can
    /// change it, so that a bank of any size is read without holding its questions. `each` returns
    /// false to stop the reading.
    static void parse(QStringView text, const std::function<bool(ParsedQuestion &&question)> &each);

    /// Reduces a choice answer to one capital option letter: the first of A-D or a-d in the trimmed
    /// text. Text without such a letter comes back trimmed; blank text gives nothing.
    static std::optional<QString> normalizeChoiceAnswer(const QString &text);

    /// Whether a line (trimmed here) is a question start, an option line or an answer line of the
    /// grammar, exactly as parse() reads it.
    static bool isQuestionLine(QStringView line);
    static bool isOptionLine(QStringView line);
    static bool isAnswerLine(QStringView line);

private:
    // Each applies to one trimmed line and is anchored at both ends; compiled once, on first use.
    static const QRegularExpression &answerRe();
    static const QRegularExpression &questionRe();
    static const QRegularExpression &optionRe();
};
