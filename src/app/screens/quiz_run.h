#pragma once

#include "models/question.h"
#include "models/subject.h"
#include "store/database_service.h"
#include "text/blank_generator.h"
#include "text/text_matcher.h"

#include <QHash>
#include <QSet>

#include <optional>

/// What became of one blank.
enum class BlankState
{
    Correct,
    Wrong,
    Revealed,
};

/// One recitation run without its widgets: the questions, the answers given and their results,
/// the blanks drawn and filled, and the reviews recorded, keyed by the question's place in the run.
class QuizRun
{
public:
    /// With `questionIds` the run is exactly those questions in that order; without, the subject's
    /// essay questions that have an answer.
    QuizRun(const Subject &subject, const std::optional<QList<qint64>> &questionIds);

    /// Reads the questions; on failure loadError() holds the store's message.
    void load();
    const Subject &subject() const { return m_subject; }
    const std::optional<QList<qint64>> &questionIds() const { return m_questionIds; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const QList<Question> &questions() const { return m_questions; }
    int size() const { return int(m_questions.size()); }

    // Typed and spoken answers
    bool hasResult(int index) const { return m_results.contains(index); }
    const TextMatchResult &result(int index) const { return *m_results.constFind(index); }
    QString answerText(int index) const { return m_answerTexts.value(index); }
    /// Compares `text` with the reference of question `index` and keeps both.
    const TextMatchResult &answer(int index, const QString &text, bool spoken);
    /// Answered pages turned back to the answer view by "重新答题", until the page is left.
    bool retrying(int index) const { return m_retrying.contains(index); }
    void setRetrying(int index, bool retrying);
    /// The typed answer not yet submitted: one for every page.
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft) { m_draft = draft; }

    // Blanks
    int hintLevel() const { return m_hintLevel; }
    /// Sets the level; the states of question `index`'s blanks are dropped. False when unchanged.
    bool setHintLevel(int level, int index);
    void setHintLevelQuietly(int level) { m_hintLevel = level; }
    const QList<BlankParagraph> &blankTokensOf(int index);
    /// The key of a blank's state: its place, the draw and the level.
    QString keyOfBlank(int index, int paragraph, int token) const;
    std::optional<BlankState> blankState(const QString &key) const;
    void setBlankState(const QString &key, BlankState state) { m_blankStates.insert(key, state); }
    /// Draws every page's blanks anew; what was filled on question `index` is dropped.
    void shuffle(int index);
    std::optional<bool> blankRating(int index) const;
    void setBlankRating(int index, std::optional<bool> passed);

    // Recording
    bool hasReviewed(qint64 questionId) const { return m_reviewedIds.contains(questionId); }
    /// Records one judged answer of question `position`. A blank rating that corrects an earlier
    /// one of the same visit replaces it. Returns the stored mastery; throws StoreError.
    std::optional<int> record(int position, const ReviewOutcome &outcome, bool correctsWithinVisit);
    /// A visit ends when its page is left: a later rating there is a new review.
    void endVisit() { m_visitBefore.clear(); }

private:
    Subject m_subject;
    std::optional<QList<qint64>> m_questionIds;
    QList<Question> m_questions;
    std::optional<QString> m_loadError;

    QHash<int, QString> m_answerTexts;
    QHash<int, TextMatchResult> m_results;
    QSet<int> m_retrying;
    QString m_draft;

    int m_hintLevel = BlankGenerator::DefaultHintLevel;
    int m_shuffleCount = 0;
    QHash<QString, QList<BlankParagraph>> m_blankCache;
    QHash<QString, BlankState> m_blankStates;
    QHash<int, bool> m_blankRatings;

    /// Each question as it was before the first rating of the current visit of its page.
    QHash<qint64, ReviewSnapshot> m_visitBefore;
    QSet<qint64> m_reviewedIds;
};
