#include "grade_service.h"

#include "text/white_space.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

QString normalizedLetter(const QString &text)
{
    return WhiteSpace::trim(text).toUpper();
}

// The option stored under `letter`: the exact key first, then a key that differs only in case,
// so options stored under lower-case letters can still be chosen and be right.
const OptionMap::Entry *findOption(const OptionMap &options, const QString &letter)
{
    if (letter.isEmpty())
        return nullptr;
    const OptionMap::Entry *caseless = nullptr;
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

} // namespace

GradeResult GradeService::grade(const QList<Question> &questions, const QHash<qint64, QString> &selections)
{
    GradeResult result;
    result.answers.reserve(questions.size());
    for (const Question &q : questions) {
        const QString user = normalizedLetter(q.id ? selections.value(*q.id) : QString());
        const QString correct = normalizedLetter(q.correctAnswer.value_or(QString()));

        GradedAnswer graded { q, user, false };
        if (!q.options || q.options->isEmpty()) {
            graded.isCorrect = !user.isEmpty() && user == correct;
        } else {
            const QString chosen = optionText(*q.options, user);
            if (chosen.isEmpty()) {
                // An option without text can only be judged by its letter.
                graded.isCorrect = findOption(*q.options, user) && user == correct;
            } else {
                graded.isCorrect = chosen == optionText(*q.options, correct);
                graded.userAnswer = chosen;
            }
        }
        result.answers.append(std::move(graded));
    }
    return result;
}

QString GradeService::shownLabel(qsizetype position)
{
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
        shown.append({ e.first, e.second, shownLabel(shown.size()) });
    };
    for (const qsizetype index : order)
        show(index);
    for (qsizetype index = 0; index < entries.size(); ++index)
        show(index);
    return shown;
}

QList<ShownOption> GradeService::shuffleOptions(const Question &question, QRandomGenerator &rng)
{
    QList<qsizetype> order(question.options ? question.options->size() : 0);
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::shuffle(order.begin(), order.end(), rng);
    return arrangeOptions(question, order);
}

std::optional<QString> GradeService::correctLabel(const Question &question, const QList<ShownOption> &shown)
{
    const QString correct = normalizedLetter(question.correctAnswer.value_or(QString()));
    if (correct.isEmpty())
        return std::nullopt;
    for (const ShownOption &option : shown) {
        if (option.key.toUpper() == correct)
            return option.label;
    }
    return std::nullopt;
}

ExamOptions GradeService::planExam(const QList<Question> &questions, QRandomGenerator &rng)
{
    ExamOptions plan;
    for (const Question &q : questions) {
        if (!q.id)
            continue;
        QList<ShownOption> shown = shuffleOptions(q, rng);
        if (const std::optional<QString> label = correctLabel(q, shown))
            plan.correctLabels.insert(*q.id, *label);
        plan.shown.insert(*q.id, std::move(shown));
    }
    return plan;
}
