/*
 * Holds the state of one recitation run: the questions, each position's answer text and match
 * result, retry flags, the blank hint level, cached blank layouts with their per-blank states,
 * blank ratings and the ids that got a review. An index is a position in the loaded question list,
 * so load must run before any method that takes one. Blank caches and states use BlankGenerator
 * keys that hold the question index, so a level change or a shuffle drops one question's entries
 * by prefix.
 */
#include "quiz_run.h"

#include "platform/clock.h"
#include "store/store_error.h"

QuizRun::QuizRun(const Subject &subject, const std::optional<QList<qint64>> &questionIds)
    : m_subject(subject)
    , m_questionIds(questionIds)
{ }

void QuizRun::load()
{
    try {
        DatabaseService &store = DatabaseService::instance();
        // Given ids are loaded as they are; otherwise the subject's essay questions with a
        // non-empty correct answer, the text answers are matched against. A subject without an id
        // asks for -1.
        if (m_questionIds) {
            m_questions = store.getQuestionsByIds(*m_questionIds);
        } else {
            QuestionFilter filter;
            filter.onlyEssay = true;
            const QList<Question> all = store.getQuestionsBySubject(m_subject.id.value_or(-1), filter);
            for (const Question &q : all) {
                if (q.correctAnswer && !q.correctAnswer->isEmpty())
                    m_questions.append(q);
            }
        }
    } catch (const StoreError &e) {
        // A store failure is kept as a message for the caller to read instead of being thrown on.
        m_loadError = e.message();
    }
}

const TextMatchResult &QuizRun::answer(int index, const QString &text, bool spoken)
{
    const Question &question = m_questions.at(index);
    // A new answer ends any retry of that position and replaces its earlier text and result.
    m_answerTexts.insert(index, text);
    m_retrying.remove(index);
    return *m_results.insert(index,
                             TextMatcher::compare(question.correctAnswer.value_or(QString()), text, spoken));
}

void QuizRun::setRetrying(int index, bool retrying)
{
    if (retrying)
        m_retrying.insert(index);
    else
        m_retrying.remove(index);
}

bool QuizRun::setHintLevel(int level, int index)
{
    level = BlankGenerator::normalizedHintLevel(level);
    // An unchanged level drops nothing and returns false, so the caller has nothing to rebuild.
    if (level == m_hintLevel)
        return false;
    m_hintLevel = level;
    // The page starts afresh at the new level: no state of the old blanks carries over.
    const QString prefix = BlankGenerator::questionKeyPrefix(index);
    m_blankStates.removeIf(
        [&](QHash<QString, BlankState>::iterator it) { return it.key().startsWith(prefix); });
    return true;
}

const QList<BlankParagraph> &QuizRun::blankTokensOf(int index)
{
    const QString key = BlankGenerator::cacheKey(index, m_hintLevel, m_shuffleCount);
    auto it = m_blankCache.find(key);
    if (it == m_blankCache.end()) {
        // The seed takes the current time, so a layout is fixed only while it stays cached; a
        // rebuild under the same key can draw other blanks.
        const quint64 seed
            = BlankGenerator::blankSeed(Clock::now().toMSecsSinceEpoch(), index, m_shuffleCount);
        it = m_blankCache.insert(
            key,
            BlankGenerator::blankTokensFor(m_questions.at(index).correctAnswer.value_or(QString()),
                                           m_hintLevel, seed));
    }
    return *it;
}

QString QuizRun::keyOfBlank(int index, int paragraph, int token) const
{
    // The level is part of the key: a state belongs to the blanks it was given on, never to whatever
    // blank another level puts at the same place.
    return BlankGenerator::blankKey(index, paragraph, token, m_shuffleCount) + QLatin1Char('@')
        + QString::number(m_hintLevel);
}

std::optional<BlankState> QuizRun::blankState(const QString &key) const
{
    const auto it = m_blankStates.constFind(key);
    if (it == m_blankStates.cend())
        return std::nullopt;
    return *it;
}

void QuizRun::shuffle(int index)
{
    // The count is part of every cache and blank key, so no key made before the increment is
    // looked up again; removing this question's entries frees them.
    ++m_shuffleCount;
    const QString prefix = BlankGenerator::questionKeyPrefix(index);
    m_blankCache.removeIf(
        [&](QHash<QString, QList<BlankParagraph>>::iterator it) { return it.key().startsWith(prefix); });
    m_blankStates.removeIf(
        [&](QHash<QString, BlankState>::iterator it) { return it.key().startsWith(prefix); });
}

std::optional<bool> QuizRun::blankRating(int index) const
{
    const auto it = m_blankRatings.constFind(index);
    if (it == m_blankRatings.cend())
        return std::nullopt;
    return *it;
}

void QuizRun::setBlankRating(int index, std::optional<bool> passed)
{
    // Passing no rating removes the entry, so blankRating reports none again.
    if (passed)
        m_blankRatings.insert(index, *passed);
    else
        m_blankRatings.remove(index);
}

std::optional<int> QuizRun::record(int position, const ReviewOutcome &outcome, bool correctsWithinVisit)
{
    const Question &question = m_questions.at(position);
    if (!question.id)
        throw StoreError(QStringLiteral("题目不存在"));
    const qint64 id = *question.id;
    DatabaseService &store = DatabaseService::instance();
    const auto before = m_visitBefore.constFind(id);
    // Within one visit, a later rating replaces the review from the snapshot taken before the
    // first one, so a corrected answer counts once.
    if (correctsWithinVisit && before != m_visitBefore.cend()) {
        store.replaceReview(*before, outcome);
    } else {
        // The snapshot is taken before recordReview changes the stored review, and only when a
        // later correction may need it.
        const ReviewSnapshot snapshot = correctsWithinVisit ? store.snapshotReview(id) : ReviewSnapshot {};
        store.recordReview(id, outcome);
        if (correctsWithinVisit)
            m_visitBefore.insert(id, snapshot);
    }
    m_reviewedIds.insert(id);
    // The review changed the question's mastery: pages show the stored level, not the old one.
    if (const QList<Question> stored = store.getQuestionsByIds({ id }); !stored.isEmpty()) {
        m_questions[position].mastery = stored.first().mastery;
        return stored.first().mastery;
    }
    return std::nullopt;
}
