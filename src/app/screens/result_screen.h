#pragma once

#include "models/question.h"
#include "models/subject.h"

#include <QHash>
#include <QWidget>

class QAbstractItemModel;
class QListView;

/// The graded exam: the figures, one card per answer with the correct option's letter as that exam
/// showed it, and the way back to the tabs ("返回首页", also Esc). The answers are a model shown in a
/// list view, so a long exam builds no widget per answer.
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
    };

    /// `correctLabels` maps a question id to the shown letter of its correct option in that exam.
    ResultScreen(const Subject &subject, const GradeResult &result,
                 const QHash<qint64, QString> &correctLabels, QWidget *parent = nullptr);

    QAbstractItemModel *answersModel() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void backHome();

    QListView *m_list;
};
