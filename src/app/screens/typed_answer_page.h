#pragma once

#include "quiz_page.h"

class QPlainTextEdit;

/// A keyboard-mode page: the question and a field for the answer, submitted with Ctrl+Enter or
/// the button. The field passes the page keys on, so they turn pages from inside it too.
class TypedAnswerPage : public QuizPage
{
    Q_OBJECT
public:
    TypedAnswerPage(const Question &question, int position, bool reviewed, const QString &draft,
                    QWidget *pager);

    QPlainTextEdit *input() const { return m_input; }
    /// Shows `draft` unless the field holds it already.
    void setDraft(const QString &draft);
    void focusStart() override;

Q_SIGNALS:
    void draftEdited(const QString &text);
    void submitRequested();
    void nextRequested();
    void previousRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitInput();

    QPlainTextEdit *m_input;
};
