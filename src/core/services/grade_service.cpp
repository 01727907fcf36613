/*
 * Grades practice exams and plans the shuffled option order they show, working only from the data
 * passed in. Answers and selections are normalised to trimmed, half-width, upper-case letters, and
 * options are found by letter with a case-only fallback. Each question is then graded along one of
 * three paths: multi-select, no options, or single choice. planExam shuffles each question's
 * options once and derives, from that one shown list, the shown letters of the correct options and
 * the answer text the exam displays. Grading and display therefore agree on a single order.
 */
#include "grade_service.h"

#include "text/white_space.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

/// Full-width Latin letters ("ＡＢ", typed with a Chinese input method) as plain ones.
QString foldWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Full-width A–Z and a–z lie 0xFEE0 above their ASCII forms, so U+FF22 "Ｂ" becomes U+0042
        // "B".
        if ((u >= u'\uFF21' && u <= u'\uFF3A') || (u >= u'\uFF41' && u <= u'\uFF5A'))
            c = QChar(char16_t(u - 0xFEE0));
    }
    return out;
}

QString normalizedLetter(const QString &text)
{
    return foldWidth(WhiteSpace::trim(text)).toUpper();
}

const QString kJoin = QStringLiteral("；");

/// "B. 北京", or the letter alone for an option without text.
QString letterWithText(const QString &letter, const QString &text)
{
    const QString trimmed = WhiteSpace::trim(text);
    return trimmed.isEmpty() ? letter : QStringLiteral("%1. %2").arg(letter, trimmed);
}

// The option stored under `letter`: the exact key first, then a key that differs only in case,
// so options stored under lower-case letters can still be chosen and be right.
const OptionMap::Entry *findOption(const OptionMap &options, const QString &letter)
{
    if (letter.isEmpty())
        return nullptr;
    const OptionMap::Entry *caseless = nullptr;
    // An exact key returns at once. The first key that matches only when upper-cased is kept in
    // case no exact key follows.
    for (const OptionMap::Entry &e : options) {
        if (e.first == letter)
            return &e;
        if (!caseless && e.first.toUpper() == letter)
            caseless = &e;
    }
    return caseless;
}

QString optionText(const OptionMap &options, const QString &letter)
{
    const OptionMap::Entry *e = findOption(options, letter);
    return e ? WhiteSpace::trim(e->second) : QString();
}

/// The options the letters name, in stored order; false when a letter names none.
bool optionsNamed(const OptionMap &options, const QStringList &letters, QList<const OptionMap::Entry *> &out)
{
    bool all = true;
    for (const QString &letter : letters) {
        const OptionMap::Entry *e = findOption(options, letter);
        if (!e)
            all = false;
        else if (!out.contains(e))
            out.append(e);
    }
    // Sorting the pointers orders the entries as they lie in the option map. Two selections that
    // name the same options in a different letter order then compare equal.
    std::sort(out.begin(), out.end());
    return all;
}

void gradeMultiSelect(const OptionMap &options, const QString &answer, const QString &selection,
                      GradedAnswer &graded)
{
    QList<const OptionMap::Entry *> right;
    const bool answerNamesOptions = optionsNamed(options, GradeService::answerLetters(answer), right);
    QList<const OptionMap::Entry *> ticked;
    optionsNamed(options, GradeService::answerLetters(selection), ticked);
    // With answer "AC", ticking "C, A" is right. Ticking only A, or A, B and C, is wrong. An
    // answer naming a letter that has no option is never right, and neither is an empty tick list.
    graded.isCorrect = answerNamesOptions && !ticked.isEmpty() && ticked == right;
    QStringList texts;
    for (const OptionMap::Entry *e : std::as_const(ticked)) {
        const QString text = WhiteSpace::trim(e->second);
        // A ticked option without text is recorded by its upper-cased letter.
        texts.append(text.isEmpty() ? e->first.toUpper() : text);
    }
    graded.userAnswer = texts.join(kJoin);
}

} // namespace

GradeResult GradeService::grade(const QList<Question> &questions, const QHash<qint64, QString> &selections)
{
    GradeResult result;
    result.answers.reserve(questions.size());
    for (const Question &q : questions) {
        // A question without an id, or without an entry in selections, is graded with an empty
        // answer.
        const QString user = normalizedLetter(q.id ? selections.value(*q.id) : QString());
        const QString correct = normalizedLetter(q.correctAnswer.value_or(QString()));

        GradedAnswer graded { q, user, false };
        if (isMultiSelect(q)) {
            gradeMultiSelect(*q.options, correct, user, graded);
        } else if (!q.options || q.options->isEmpty()) {
            // Without options the letters are compared directly; an empty answer never matches.
            graded.isCorrect = !user.isEmpty() && user == correct;
        } else {
            // If the chosen letter names no option, chosen is empty and the letter branch below
            // finds no option, so the answer is wrong.
            const QString chosen = optionText(*q.options, user);
            if (chosen.isEmpty()) {
                // An option without text can only be judged by its letter.
                graded.isCorrect = findOption(*q.options, user) && user == correct;
            } else {
                // If the correct letter names no option, its text is empty while chosen is not, so
                // every choice is wrong.
                graded.isCorrect = chosen == optionText(*q.options, correct);
                graded.userAnswer = chosen;
            }
        }
        result.answers.append(std::move(graded));
    }
    return result;
}

QStringList GradeService::answerLetters(const QString &answer)
{
    QStringList letters;
    // The answer is normalised first, so lower-case and full-width letters count. "A1" gives no
    // letters at all, because "1" is neither a letter nor a separator.
    for (const QChar c : normalizedLetter(answer)) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            if (!letters.contains(QString(c)))
                letters.append(QString(c));
        } else if (!c.isSpace() && c != QLatin1Char(',') && c != u'，' && c != u'、' && c != u'；'
                   && c != QLatin1Char(';')) {
            return {};
        }
    }
    return letters;
}

bool GradeService::isMultiSelect(const std::optional<OptionMap> &options,
                                 const std::optional<QString> &answer)
{
    // A single letter makes a single choice, and so do zero letters (a blank or invalid answer).
    return options && !options->isEmpty() && answerLetters(answer.value_or(QString())).size() > 1;
}

bool GradeService::isMultiSelect(const Question &question)
{
    return question.isMultipleChoice() && isMultiSelect(question.options, question.correctAnswer);
}

QString GradeService::rightAnswerText(const std::optional<OptionMap> &options,
                                      const std::optional<QString> &answer)
{
    const QString stored = answer.value_or(QString());
    if (!options || options->isEmpty())
        return stored;
    const QStringList letters = answerLetters(stored);
    QList<const OptionMap::Entry *> named;
    // If any letter lacks an option, the raw stored answer is shown instead of a partial list.
    if (letters.isEmpty() || !optionsNamed(*options, letters, named))
        return stored;
    // In the answer's own letters, as the student reads them beside the options.
    QStringList parts;
    for (const QString &letter : letters)
        parts.append(letterWithText(letter, optionText(*options, letter)));
    return parts.join(kJoin);
}

QString GradeService::shownLabel(qsizetype position)
{
    // The first 26 positions get A to Z; position 26 and beyond show as 27, 28 and so on.
    if (position >= 0 && position < 26)
        return QString(QChar(char16_t(u'A' + position)));
    return QString::number(position + 1);
}

QList<ShownOption> GradeService::arrangeOptions(const Question &question, const QList<qsizetype> &order)
{
    QList<ShownOption> shown;
    if (!question.options)
        return shown;
    const QList<OptionMap::Entry> &entries = question.options->entries();
    std::vector<bool> used(size_t(entries.size()), false);
    const auto show = [&](qsizetype index) {
        if (index < 0 || index >= entries.size() || used[size_t(index)])
            return;
        used[size_t(index)] = true;
        const OptionMap::Entry &e = entries.at(index);
        // The label is taken from shown.size(), so labels run A, B, C without gaps even when order
        // holds invalid or repeated indices.
        shown.append({ e.first, e.second, shownLabel(shown.size()) });
    };
    for (const qsizetype index : order)
        show(index);
    // This second pass appends every stored option that order did not name, keeping stored order.
    for (qsizetype index = 0; index < entries.size(); ++index)
        show(index);
    return shown;
}

QList<ShownOption> GradeService::shuffleOptions(const Question &question, QRandomGenerator &rng)
{
    QList<qsizetype> order(question.options ? question.options->size() : 0);
    std::iota(order.begin(), order.end(), qsizetype(0));
    // QRandomGenerator serves as the uniform random bit generator that std::shuffle requires.
    std::shuffle(order.begin(), order.end(), rng);
    return arrangeOptions(question, order);
}

namespace {

/// The shown options that hold the question's right answer, in shown order; none when the answer
/// is blank or one of its letters names no shown option.
QList<const ShownOption *> rightOptions(const Question &question, const QList<ShownOption> &shown)
{
    const QString correct = normalizedLetter(question.correctAnswer.value_or(QString()));
    if (correct.isEmpty())
        return {};
    QList<const ShownOption *> right;
    if (!GradeService::isMultiSelect(question)) {
        for (const ShownOption &option : shown) {
            // Single choice: the first shown option whose upper-cased key equals the correct
            // letter.
            if (option.key.toUpper() == correct)
                return { &option };
        }
        return {};
    }
    const QStringList letters = GradeService::answerLetters(correct);
    for (const ShownOption &option : shown) {
        if (letters.contains(option.key.toUpper()))
            right.append(&option);
    }
    // Fewer matches than letters means some letter names no shown option, and then the whole
    // answer yields nothing.
    return right.size() == letters.size() ? right : QList<const ShownOption *>();
}

} // namespace

std::optional<QString> GradeService::correctLabel(const Question &question, const QList<ShownOption> &shown)
{
    const QList<const ShownOption *> right = rightOptions(question, shown);
    if (right.isEmpty())
        return std::nullopt;
    QString labels;
    for (const ShownOption *option : right)
        labels += option->label;
    return labels;
}

QString GradeService::shownRightAnswer(const Question &question, const QList<ShownOption> &shown)
{
    const QList<const ShownOption *> right = rightOptions(question, shown);
    if (right.isEmpty())
        return question.correctAnswer.value_or(QString());
    QStringList parts;
    for (const ShownOption *option : right)
        parts.append(letterWithText(option->label, option->text));
    return parts.join(kJoin);
}

ExamOptions GradeService::planExam(const QList<Question> &questions, QRandomGenerator &rng)
{
    ExamOptions plan;
    for (const Question &q : questions) {
        // Questions without an id are skipped, because every map of the plan is keyed by id.
        if (!q.id)
            continue;
        QList<ShownOption> shown = shuffleOptions(q, rng);
        // A question with no matching option gets no label, but rightAnswers still receives its
        // stored answer.
        if (const std::optional<QString> label = correctLabel(q, shown))
            plan.correctLabels.insert(*q.id, *label);
        plan.rightAnswers.insert(*q.id, shownRightAnswer(q, shown));
        plan.shown.insert(*q.id, std::move(shown));
    }
    return plan;
}
