/*
 * Turns the entries of an answer page into a plan for one import's questions without writing
 * anything. A key's number is a 1-based place in `questions`, so number 3 reads questions[2]. Each
 * entry ends in exactly one list. It is unmatched when out of range. It is skipped when the
 * question already has a non-blank answer, when the number was filled before, when the answer is
 * blank, or when its shape does not fit the question. Otherwise it becomes a fill.
 */
#include "answer_page.h"

#include "white_space.h"

#include <QSet>

namespace {
// Letters A to H with no texts, so choiceLetters can tell whether an answer given to a question
// without options is bare letters.
const OptionMap AllLetters { { QStringLiteral("A"), {} }, { QStringLiteral("B"), {} },
                             { QStringLiteral("C"), {} }, { QStringLiteral("D"), {} },
                             { QStringLiteral("E"), {} }, { QStringLiteral("F"), {} },
                             { QStringLiteral("G"), {} }, { QStringLiteral("H"), {} } };
} // namespace

namespace AnswerPage {

AnswerPagePlan match(const QList<KeyEntry> &keys, const QList<Question> &questions)
{
    AnswerPagePlan plan;
    QSet<int> used;
    for (const KeyEntry &k : keys) {
        const QString answer = WhiteSpace::trim(k.answer);
        if (k.number < 1 || k.number > questions.size()) {
            plan.unmatched.append(k.number);
            continue;
        }
        const Question &q = questions[k.number - 1];
        const bool answered = q.correctAnswer && !WhiteSpace::isBlank(*q.correctAnswer);
        if (answered || used.contains(k.number) || answer.isEmpty()) {
            plan.skipped.append(k.number);
            continue;
        }
        QString stored = answer;
        if (q.isMultipleChoice() && q.options) {
            const OptionMap &options = *q.options;
            if (const auto letters = AnswerKey::choiceLetters(answer, options)) {
                stored = *letters;
            } else if (const auto judge = AnswerKey::judgeLetter(answer);
                       judge && options == AnswerKey::judgeOptions()) {
                stored = *judge;
            } else {
                plan.skipped.append(k.number); // "E" for a question of A–D
                continue;
            }
        } else if ((AnswerKey::judgeLetter(answer) && answer.size() <= 2)
                   || AnswerKey::choiceLetters(answer, AllLetters)) {
            // A mark or letters for a question with no options: the page and the paper disagree.
            plan.skipped.append(k.number);
            continue;
        }
        // Only a filled number goes into `used`, so the first usable key for a number wins and
        // later keys for it are skipped.
        used.insert(k.number);
        plan.fills.append({ *q.id, k.number, q.content, stored });
    }
    return plan;
}

} // namespace AnswerPage
