#pragma once

#include "quiz_page.h"

struct TextMatchResult;

/// The result of a typed or spoken answer: the rate, the points hit, and the reference and the
/// answer side by side, what matched in green and what is missing in red; then the question's
/// explanation, when it has one.
class AnswerResultPage : public QuizPage
{
    Q_OBJECT
public:
    AnswerResultPage(const Question &question, int position, const TextMatchResult &result,
                     const QString &answer, QWidget *pager);

Q_SIGNALS:
    void retryRequested();
};
