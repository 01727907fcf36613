#pragma once

#include "models/wrong_question.h"

#include <QWidget>

/// One wrong-book entry in full, as it was when the list was loaded: its question, options, the
/// correct answer and the student's, and "标记已掌握" (also Ctrl+Enter) while it is not mastered.
class WrongDetailScreen : public QWidget
{
    Q_OBJECT
public:
    explicit WrongDetailScreen(const WrongQuestionItem &item, QWidget *parent = nullptr);

    const WrongQuestionItem &item() const { return m_item; }

private:
    void markMastered();

    WrongQuestionItem m_item;
};
