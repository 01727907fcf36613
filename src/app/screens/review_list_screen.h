#pragma once

#include "models/question.h"

#include <QAbstractListModel>
#include <QHash>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class RevisionFollower;

/// The questions due now, one row each. A reload changes only the rows that came, went or changed,
/// so the view keeps its place and its current row.
class DueQuestionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        MasteryRole,
        ReviewCountRole,
        /// The name of the question's subject: a day's list mixes subjects.
        SubjectRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void sync(const QList<Question> &questions);
    /// Subject names by id; the rows show them.
    void setSubjectNames(QHash<qint64, QString> names);
    const QList<Question> &questions() const { return m_questions; }

private:
    QList<Question> m_questions;
    QHash<qint64, QString> m_subjectNames;
};

/// "今日背诵": every question due for review now, across all subjects, longest overdue first.
/// "开始连背" (Ctrl+Enter) recites them all in one run, a card (click, or Enter on the current one)
/// just its own question. The list follows the app state's revision, so whatever a run recorded has
/// left it when the list shows again, even when the run was replaced by one in another mode.
class ReviewListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewListScreen(QWidget *parent = nullptr);
    ~ReviewListScreen() override;

    /// The questions listed now, in order.
    QList<qint64> listedIds() const;
    DueQuestionModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadRows();
    void openReview(const QList<qint64> &ids);

    bool m_loaded = false;
    DueQuestionModel *m_model;
    QLabel *m_error;
    QWidget *m_empty;
    QWidget *m_banner;
    QLabel *m_bannerTitle;
    QPushButton *m_startAll;
    QListView *m_list;
    RevisionFollower *m_follower;
};
