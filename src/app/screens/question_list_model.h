#pragma once

#include "models/question.h"

#include <QAbstractListModel>

/// A subject's questions as the list shows them: all of them, or those with an answer ("正式"), or
/// those without (the staging area), in id order.
/// A new filter resets the rows (no widget exists per row, so that is cheap); a reload merges the new
/// questions in, so the view keeps its place and only what came, went or changed is announced.
class QuestionListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Filter
    {
        All = 0,
        Formal = 1,
        Staging = 2,
    };
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        IsChoiceRole,
        HasAnswerRole,
        /// The answer on one line, or nothing when the question is in the staging area.
        AnswerRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    /// Qt::DisplayRole is the title: the content on one line, cut after 60 characters.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Whether the question belongs with the formal ones: an answer that is not blank.
    static bool hasAnswer(const Question &question);
    /// The title of an entry: line breaks as spaces, more than 60 characters cut to 60 and "…".
    static QString titleOf(const QString &content);

    void setQuestions(const QList<Question> &questions);
    const QList<Question> &questions() const { return m_all; }
    int filter() const { return m_filter; }
    /// Shows the questions the filter lets through.
    void setFilter(int filter);
    /// The questions shown, in order.
    const QList<Question> &shown() const { return m_shown; }
    const Question &at(int row) const { return m_shown.at(row); }
    /// Row of the question, or -1 when it is not shown.
    int rowOf(qint64 id) const;

    int total() const { return int(m_all.size()); }
    int formalCount() const { return m_formal; }
    int stagingCount() const { return total() - m_formal; }
    /// Ids of every loaded question without an answer, whatever the filter.
    QList<qint64> stagingIds() const;

private:
    QList<Question> filtered(const QList<Question> &all) const;
    /// Makes the shown rows equal to `rows` with the fewest announcements.
    void merge(const QList<Question> &rows);

    QList<Question> m_all;
    QList<Question> m_shown;
    int m_filter = All;
    int m_formal = 0;
};
