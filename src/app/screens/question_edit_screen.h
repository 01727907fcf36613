#pragma once

#include "models/question.h"

#include <QWidget>

class FilterChip;
class GrowingTextEdit;
class QPushButton;

/// "编辑题目": one question's content, reference answer and mastery. "保存" (Ctrl+S) stores them,
/// refreshes the app state and closes the screen; leaving any other way stores nothing and asks
/// first when something was changed. The options and the type of a choice question stay as they are.
class QuestionEditScreen : public QWidget
{
    Q_OBJECT
public:
    explicit QuestionEditScreen(const Question &question, QWidget *parent = nullptr);
    ~QuestionEditScreen() override;

    int mastery() const { return m_mastery; }
    bool isSaving() const { return m_saving; }
    /// Something differs from the question as it was opened.
    bool hasChanges() const;

Q_SIGNALS:
    /// The edit was stored (the screen closes next).
    void saved(qint64 questionId);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void saveEdit();
    void setMastery(int level);
    void setSaving(bool saving);
    void toast(const QString &text);

    Question m_question;
    int m_mastery;
    bool m_saving = false;
    bool m_saved = false;
    GrowingTextEdit *contentCtrl;
    GrowingTextEdit *answerCtrl;
    FilterChip *m_chips[3];
    QPushButton *m_saveButton;
};
