#pragma once

#include "models/question.h"
#include "models/subject.h"

#include <QHash>
#include <QWidget>

class QAbstractItemModel;
class QListView;

/// The graded exam: the figures, one card per answer with the right answer as that exam showed it
/// (letter and text) and the question's explanation, and the way back to the tabs ("返回首页", also
/// Esc). The answers are a model shown in a list view, so a long exam builds no widget per answer; a
/// long explanation shows two lines until its card is clicked (or Enter or Space on it).
class ResultScreen : public QWidget
{
    Q_OBJECT
public:
    /// Texts of one answer card, as item data roles of answersModel() (Qt::DisplayRole is
    /// "{i}. {content}").
    enum AnswerRole
    {
        MyAnswerRole = Qt::UserRole + 1,
        CorrectAnswerRole,
        IsCorrectRole,
        ExplanationRole, ///< the question's explanation, empty without one
        ExpandedRole, ///< the whole explanation is shown (settable)
    };

    /// `rightAnswers` maps a question id to its right answer as that exam showed it ("D. 北京"); a
    /// question without an entry shows its stored answer.
    ResultScreen(const Subject &subject, const GradeResult &result,
                 const QHash<qint64, QString> &rightAnswers, QWidget *parent = nullptr);

    QAbstractItemModel *answersModel() const;
    /// Shows or folds the whole explanation of an answer card.
    void toggleExplanation(int row);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void backHome();

    QListView *m_list;
};
