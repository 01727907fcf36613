#pragma once

#include "models/question.h"
#include "models/subject.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QWidget>

class AppBar;
class EmptyState;
class FilterChip;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class RevisionFollower;

/// A subject's questions as the list shows them: all of them, or those with an answer ("正式"), or
/// those without (the staging area), in id order; the ticked ids of the selection mode ride along.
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
        SelectedRole,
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

    /// Takes a new load. Selected ids the filtered rows no longer hold are dropped.
    void setQuestions(const QList<Question> &questions);
    const QList<Question> &questions() const { return m_all; }
    int filter() const { return m_filter; }
    /// Shows the questions the filter lets through; the selection keeps only ids still shown.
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

    bool selectionMode() const { return m_selectionMode; }
    void setSelectionMode(bool on);
    const QSet<qint64> &selection() const { return m_selection; }
    bool isSelected(qint64 id) const { return m_selection.contains(id); }
    /// Ticks or unticks a shown question; an id not shown does nothing.
    void toggle(qint64 id);
    /// Ticks every shown question from row `first` to row `last` (either order).
    void selectRange(int first, int last);
    /// Replaces the selection by `ids` (only those shown count).
    void setSelection(const QSet<qint64> &ids);
    void selectAllShown();
    void clearSelection();

Q_SIGNALS:
    void selectionChanged();

private:
    QList<Question> filtered(const QList<Question> &all) const;
    /// Makes the shown rows equal to `rows` with the fewest announcements.
    void merge(const QList<Question> &rows);
    void keepShownSelection();
    /// Every row's tick may have changed.
    void announceSelection();

    QList<Question> m_all;
    QList<Question> m_shown;
    int m_filter = All;
    int m_formal = 0;
    bool m_selectionMode = false;
    QSet<qint64> m_selection;
};

/// "题目管理": every question of one subject, filtered into the formal ones and the staging area
/// (questions without an answer). An entry opens the editor; a swipe to the left (a mouse drag, the
/// Delete key or the context menu's "删除") deletes one question after asking. The selection mode
/// ("整理预备区") ticks questions for a batch delete: Ctrl- and Shift-click extend the selection,
/// Ctrl+A ticks all, Esc leaves. The list is a model in a painted view, so twenty thousand questions
/// build no widget each, and it follows the app state's revision.
class QuestionListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit QuestionListScreen(const Subject &subject, QWidget *parent = nullptr);
    ~QuestionListScreen() override;

    QuestionListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    bool isLoaded() const { return m_loaded; }
    QString title() const;

    int filter() const;
    void setFilter(int filter);
    bool selectionMode() const;
    void setSelectionMode(bool on);
    /// The ids of the questions listed now, in order.
    QList<qint64> listedIds() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadRows();
    void toggleSelect(qint64 id);
    void deleteOne(const Question &question);
    void deleteSelected();
    void clearStaging();
    void openEditor(const Question &question);
    /// After a stored deletion: the refresh (whose failure is only reported), then a reload unless
    /// the refresh already brought one.
    void afterWrite(const QPointer<QuestionListScreen> &self);
    void updateView();
    void showMenu(const QModelIndex &index, const QPoint &globalPos);
    void onClicked(const QModelIndex &index, Qt::KeyboardModifiers modifiers);

    // The drag that deletes an entry.
    bool swipeEvent(QEvent *event);
    void springBack();

    Subject m_subject;
    bool m_loaded = false;
    bool m_loadFailed = false;
    /// Set when the editor saved: the list loads again when shown, if no refresh did it.
    bool m_stale = false;
    int m_loads = 0;
    qint64 m_anchor = -1;

    QuestionListModel *m_model;
    AppBar *m_bar;
    QToolButton *m_clearAction;
    QToolButton *m_selectAction;
    QPushButton *m_selectAllButton;
    QStackedWidget *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_emptyPage;
    QWidget *m_failurePage;
    EmptyState *m_failure;
    QWidget *m_content;
    FilterChip *m_chips[3];
    QWidget *m_note;
    QStackedWidget *m_body;
    QListView *m_list;
    QLabel *m_noneShown;
    QWidget *m_selectionBar;
    QLabel *m_selectedCount;
    QPushButton *m_deleteSelected;
    RevisionFollower *m_follower;

    struct Swipe
    {
        bool pressed = false;
        bool active = false;
        QPoint start;
        qint64 id = -1;
        qreal offset = 0;
        Qt::KeyboardModifiers modifiers;
    } m_swipe;
    QVariantAnimation *m_spring;
};
