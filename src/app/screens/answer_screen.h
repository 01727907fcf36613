#pragma once

#include "models/question.h"
#include "models/subject.h"
#include "services/grade_service.h"

#include <QHash>
#include <QWidget>

class AppBar;
class Pager;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

/// A graded practice exam over a subject's choice questions that have an answer: one question at a
/// time in a pager, options shuffled once per exam, submitted from the last question (or Ctrl+Enter)
/// and replaced by the result screen once stored. Without such questions it explains why and offers
/// the way on. The exam's selections live here, not in the pages, which the pager builds and drops.
class AnswerScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AnswerScreen(const Subject &subject, QWidget *parent = nullptr);

    /// Questions of the exam; empty before loading and in the empty states.
    const QList<Question> &questions() const { return m_questions; }
    int currentIndex() const;
    /// Stored letter chosen for a question, or an empty text; for a multi-select question the stored
    /// letters of every ticked option, in stored order ("ABD").
    QString selection(qint64 questionId) const { return m_selections.value(questionId); }
    bool isLoaded() const { return m_loaded; }
    /// How many questions the exam draws (0: all); set before the screen is shown.
    void setQuestionCount(int count) { m_questionCount = count; }

    /// Moves to a question (ignored out of range).
    void moveTo(int index);

Q_SIGNALS:
    /// Loading ended, with questions, in an empty state or with a failure.
    void loaded();

protected:
    /// Leaving an exam with chosen answers asks first, as leaving unsaved text does.
    void closeEvent(QCloseEvent *event) override;

private:
    void loadQuestions();
    void showExam();
    void showEmpty(const QList<Question> &all);
    void showFailure(const QString &error);
    QWidget *buildPage(int index);
    void selectOption(qsizetype position);
    void selectLabel(const QString &label);
    void updateChrome();
    void submitExam();
    bool confirmUnanswered(int unanswered);
    void startRecitation();
    void installKeys();

    Subject m_subject;
    QList<Question> m_questions;
    ExamOptions m_plan;
    QHash<qint64, QString> m_selections;
    /// Stored letters ticked on each multi-select question; m_selections holds them joined.
    QHash<qint64, QStringList> m_ticks;
    bool m_loaded = false;
    int m_questionCount = 0;
    bool m_submitting = false;

    QStackedWidget *m_body;
    QWidget *m_loading;
    QWidget *m_exam = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_answered = nullptr;
    QLabel *m_multiTag = nullptr;
    QProgressBar *m_progress = nullptr;
    Pager *m_pager = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_submitButton = nullptr;
};
