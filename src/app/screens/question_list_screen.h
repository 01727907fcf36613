#pragma once

#include "models/question.h"
#include "models/subject.h"
#include "screens/question_list_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class AppBar;
class EmptyState;
class FilterChip;
class QItemSelectionModel;
class QuestionEntryDelegate;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RevisionFollower;
class SwipeToDeleteFilter;

/// "题目管理": every question of one subject, filtered into the formal ones and the staging area
/// (questions without an answer). An entry opens the editor, "添加题目" (also Ctrl+N) the editor empty; a
/// swipe to the left (a mouse drag, the Delete key or the context menu's "删除") deletes one question after
/// asking. The selection mode
/// ("整理预备区") ticks questions for a batch delete: Ctrl- and Shift-click extend the selection,
/// Ctrl+A ticks all, Esc leaves; the ticks are the view's selection model, and a new filter or load
/// keeps those still shown, so a batch never holds a question the student cannot see. The list is a
/// model in a painted view, so twenty thousand questions build no widget each, and it follows the app
/// state's revision.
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
    /// The ticked questions of the selection mode.
    QSet<qint64> selectedIds() const;
    bool isSelected(qint64 id) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadRows();
    /// Runs a change of the model's rows and ticks again the questions it still shows.
    void keepingSelection(const std::function<void()> &change);
    int selectedCount() const;
    /// Ticked rows in list order.
    QList<int> selectedRows() const;
    void selectAllShown();
    void deleteOne(const Question &question);
    void deleteSelected();
    void clearStaging();
    void openEditor(const Question &question);
    /// "添加题目": the editor, empty, for a new question of this subject.
    void addQuestion();
    /// After a stored deletion: the refresh (whose failure is only reported), then a reload unless
    /// the refresh already brought one.
    void afterWrite(const QPointer<QuestionListScreen> &self);
    void updateView();
    void showMenu(const QModelIndex &index, const QPoint &globalPos);
    void onClicked(const QModelIndex &index, Qt::KeyboardModifiers modifiers);

    Subject m_subject;
    bool m_loaded = false;
    bool m_loadFailed = false;
    /// Set when the editor saved: the list loads again when shown, if no refresh did it.
    bool m_stale = false;
    int m_loads = 0;
    bool m_selectionMode = false;
    qint64 m_anchor = -1;
    /// Of the last press or release on the list: a click in the selection mode reads them.
    Qt::KeyboardModifiers m_modifiers;

    QuestionListModel *m_model;
    QItemSelectionModel *m_ticks;
    QuestionEntryDelegate *m_delegate;
    SwipeToDeleteFilter *m_swipe;
    AppBar *m_bar;
    QToolButton *m_clearAction;
    QToolButton *m_selectAction;
    QToolButton *m_addAction;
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
};
