#pragma once

#include "quiz_page.h"

class QPushButton;
struct TextMatchResult;

/// The result of a typed or spoken answer: the rate, the points hit, and the reference and the
/// answer side by side, what matched in green and what is missing in red; then the question's
/// explanation, when it has one. Under a typed answer's rate, each point of the reference hit or
/// missed, and for an answer judged not passed the offer to count it as right after all.
class AnswerResultPage : public QuizPage
{
    Q_OBJECT
public:
    /// What the page offers of counting a failed answer as passed.
    enum class Override
    {
        None, ///< passed, spoken, or not recorded
        Offered, ///< "我答对了"
        Done, ///< "已按答对记录"
    };

    /// `typed`: the answer was typed, and its points are listed.
    AnswerResultPage(const Question &question, int position, const TextMatchResult &result,
                     const QString &answer, bool typed, Override override, QWidget *pager);

    void setOverride(Override override);

Q_SIGNALS:
    void retryRequested();
    void overrideRequested();

private:
    QWidget *pointList(const TextMatchResult &result);

    QPushButton *m_overrideButton = nullptr;
    QWidget *m_overrideDone = nullptr;
};
