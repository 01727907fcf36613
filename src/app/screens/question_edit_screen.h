#pragma once

#include "models/question.h"

#include <QWidget>

class FilterChip;
class GrowingTextEdit;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

/// "编辑题目": one question's content, options, reference answer, explanation and mastery; or, for a
/// question without an id, "添加题目" with the same fields empty (no mastery yet), which becomes a
/// choice question when options are filled and a question-and-answer item when none are. "保存"
/// (Ctrl+S) checks the answer letters against the options, stores everything in one transaction,
/// refreshes the app state and closes the screen; leaving any other way stores nothing and asks first
/// when something was changed.
class QuestionEditScreen : public QWidget
{
    Q_OBJECT
public:
    /// At most this many options, lettered "A" to "H".
    static constexpr int kMaxOptions = 8;

    explicit QuestionEditScreen(const Question &question, QWidget *parent = nullptr);
    ~QuestionEditScreen() override;

    int mastery() const { return m_mastery; }
    bool isSaving() const { return m_saving; }
    bool isNew() const { return !m_question.id; }
    /// Something differs from the question as it was opened.
    bool hasChanges() const;
    /// Option rows as they stand, trailing blank ones included.
    int optionCount() const { return int(m_options.size()); }

    /// Adds an empty option after the last (up to kMaxOptions) and focuses it.
    void addOption();
    /// Removes the last option.
    void removeLastOption();

Q_SIGNALS:
    /// The edit was stored (the screen closes next); the id is 0 for a question added here.
    void saved(qint64 questionId);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct OptionRow
    {
        QString letter;
        QWidget *row;
        QLineEdit *edit;
    };

    void saveEdit();
    void setMastery(int level);
    void setSaving(bool saving);
    void toast(const QString &text);
    void appendOptionRow(const QString &letter, const QString &text);
    void updateOptionButtons();
    /// The options as they would be stored: trailing blank rows dropped; nothing when a blank row
    /// sits between filled ones (the message to show is set).
    std::optional<OptionMap> filledOptions(QString *error) const;

    Question m_question;
    int m_mastery;
    bool m_saving = false;
    bool m_saved = false;
    GrowingTextEdit *contentCtrl;
    GrowingTextEdit *answerCtrl;
    GrowingTextEdit *explanationCtrl;
    QWidget *m_optionBox = nullptr;
    QVBoxLayout *m_optionRows = nullptr;
    QList<OptionRow> m_options;
    QPushButton *m_addOption = nullptr;
    QPushButton *m_removeOption = nullptr;
    FilterChip *m_chips[3] = {};
    QPushButton *m_saveButton;
};
