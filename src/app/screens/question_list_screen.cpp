/*
 * Shows one subject's questions as a filtered list of cards, with chips for the three filters, a
 * note for the staging area, and a selection mode for ticking and deleting several at once. Loads
 * come from the store through reloadRows, started by the revision follower, by showEvent or after
 * a write, and feed the QuestionListModel; updateView then derives every label, visibility and
 * page from the model and the flags m_loaded, m_loadFailed and m_selectionMode. Ticks live in the
 * view's selection model, written only by this screen, and keepingSelection carries them across
 * model resets by id. Deletions go through runStoreAction and then afterWrite, which refreshes the
 * app state and reloads when the follower did not.
 */
#include "question_list_screen.h"

#include "app_state.h"
#include "revision_follower.h"
#include "screens/question_edit_screen.h"
#include "screens/question_entry_delegate.h"
#include "screens/swipe_to_delete_filter.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "store_action.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/empty_state.h"
#include "widgets/filter_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/icon_label.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/ui_parts.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Unsaved questions count as id 0, as in the model.
qint64 idOf(const Question &q)
{
    return q.id.value_or(0);
}

} // namespace

QuestionListScreen::QuestionListScreen(const Subject &subject, QWidget *parent)
    : QWidget(parent)
    , m_subject(subject)
{
    setObjectName(QStringLiteral("questionListScreen"));
    m_bar = new AppBar(QString(), this);
    m_bar->setBackVisible(true);
    m_addAction = m_bar->addAction(QStringLiteral("add"), QStringLiteral("添加题目 (Ctrl+N)"),
                                   QStringLiteral("addQuestionAction"));
    m_addAction->setAccessibleName(QStringLiteral("添加题目"));
    // Its tooltip and accessible name carry the staging count, so updateView sets them.
    m_clearAction = m_bar->addAction(QStringLiteral("cleaning_services"), QString(),
                                     QStringLiteral("clearStagingAction"));
    m_selectAction = m_bar->addAction(QStringLiteral("checklist"), QStringLiteral("整理预备区"),
                                      QStringLiteral("selectionModeAction"));
    // Shown only in the selection mode; updateView switches its text between 全选 and 取消全选.
    m_selectAllButton = barTextButton(QStringLiteral("全选"), QStringLiteral("selectAllButton"), this);
    m_bar->addActionWidget(m_selectAllButton);
    QVBoxLayout *root = screenFrame(this, m_bar);
    connect(m_addAction, &QToolButton::clicked, this, &QuestionListScreen::addQuestion);
    // Ctrl+N, only while focus is inside this screen, and ignored in the selection mode where the
    // add action is hidden.
    auto *addKey = new QShortcut(QKeySequence::New, this);
    addKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(addKey, &QShortcut::activated, this, [this] {
        if (!m_selectionMode)
            addQuestion();
    });
    connect(m_clearAction, &QToolButton::clicked, this, &QuestionListScreen::clearStaging);
    connect(m_selectAction, &QToolButton::clicked, this, [this] { setSelectionMode(true); });
    connect(m_selectAllButton, &QPushButton::clicked, this, [this] {
        // Acts as a toggle: when every shown row is ticked it clears them, otherwise it ticks all.
        if (selectedCount() == m_model->rowCount())
            m_ticks->clearSelection();
        else
            selectAllShown();
    });

    m_model = new QuestionListModel(this);

    // One page at a time: loading, empty subject, failure, or the list itself, chosen in
    // updateView and reloadRows.
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages, 1);

    auto *spinner = new Spinner(36, Colors::Teal);
    spinner->setObjectName(QStringLiteral("questionListLoading"));
    m_loadingPage = centredBox(spinner, m_pages, Qt::AlignHCenter);
    m_pages->addWidget(m_loadingPage);

    auto *empty = new EmptyState(QStringLiteral("inventory_2"), QStringLiteral("该科目还没有题目"));
    empty->setObjectName(QStringLiteral("questionListEmpty"));
    m_emptyPage = centredBox(empty, m_pages, Qt::AlignHCenter);
    m_pages->addWidget(m_emptyPage);

    // The message is filled in by a failed first load.
    m_failure = new EmptyState(QStringLiteral("error_outline"), QString());
    m_failure->setObjectName(QStringLiteral("questionListLoadError"));
    m_failurePage = centredBox(m_failure, m_pages, Qt::AlignHCenter);
    m_pages->addWidget(m_failurePage);

    m_content = new QWidget(m_pages);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *chipRow = new QWidget(m_content);
    chipRow->setObjectName(QStringLiteral("filterChips"));
    auto *flow = new FlowLayout(chipRow, 8);
    flow->setContentsMargins(Metrics::PagePadding, 12, Metrics::PagePadding, 10);
    // The order matches the filter values All = 0, Formal = 1, Staging = 2, which setFilter(i) and
    // the chip highlighting in updateView rely on.
    const struct
    {
        const char *objectName;
        QColor accent;
    } chips[] = { { "filterAll", Colors::Teal },
                  { "filterFormal", Colors::Green },
                  { "filterStaging", Colors::Orange } };
    for (int i = 0; i < 3; ++i) {
        m_chips[i] = new FilterChip(QString(), chipRow);
        m_chips[i]->setObjectName(QLatin1String(chips[i].objectName));
        // The first chip keeps the default accent.
        if (i > 0)
            m_chips[i]->setAccent(chips[i].accent);
        flow->addWidget(m_chips[i]);
        connect(m_chips[i], &FilterChip::clicked, this, [this, i] { setFilter(i); });
    }
    col->addWidget(chipRow);

    m_note = new QWidget(m_content);
    m_note->setObjectName(QStringLiteral("stagingNote"));
    auto *noteMargins = new QHBoxLayout(m_note);
    noteMargins->setContentsMargins(Metrics::PagePadding, 0, Metrics::PagePadding, 10);
    auto *noteBox = new QFrame(m_note);
    noteBox->setObjectName(QStringLiteral("stagingNoteBox"));
    auto *noteRow = new QHBoxLayout(noteBox);
    noteRow->setContentsMargins(10, 8, 10, 8);
    noteRow->setSpacing(8);
    noteRow->addWidget(new IconLabel(QStringLiteral("info_outline"), 18, Colors::Orange, noteBox), 0,
                       Qt::AlignTop);
    QLabel *noteText
        = textLabel(QStringLiteral("预备区 = 没答案的题。点进去补上答案即转正；右上角进批量整理"), 12,
                    QFont::Normal, QColor(0xE6, 0x51, 0x00), noteBox);
    noteText->setObjectName(QStringLiteral("stagingNoteText"));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    noteMargins->addWidget(noteBox);
    col->addWidget(m_note);

    // Switches between the list and the none-shown label when the filter lets nothing through.
    m_body = new QStackedWidget(m_content);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("questionList"));
    m_list->setModel(m_model);
    // The view only paints the ticks; clicks and keys tick through this screen.
    m_ticks = m_list->selectionModel();
    // Any tick change updates the count, the select-all text and the delete button.
    connect(m_ticks, &QItemSelectionModel::selectionChanged, this, &QuestionListScreen::updateView);
    m_swipe = new SwipeToDeleteFilter(m_list);
    // The swipe is measured against the card's width, not the full row.
    m_swipe->setTrack([](const QRect &area) { return QuestionEntryDelegate::cardRect(area).width(); });
    connect(m_swipe, &SwipeToDeleteFilter::deleteRequested, this,
            [this](const QPersistentModelIndex &index) { deleteOne(m_model->at(index.row())); });
    m_delegate = new QuestionEntryDelegate(m_list, m_swipe);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar keeps its place (its handle shows only when there is something to scroll), so the rows
    // keep the width they were measured at when the list grows past the window.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScrollBar *scrollBar = m_list->verticalScrollBar();
    // The idle property, true while there is nothing to scroll, lets the style sheet hide the
    // handle.
    Theme::setStyleProperty(scrollBar, "idle", true);
    connect(scrollBar, &QScrollBar::rangeChanged, this,
            [scrollBar](int min, int max) { Theme::setStyleProperty(scrollBar, "idle", max <= min); });
    // Valid because the delegate gives every row the same height, so the view measures one row
    // instead of all.
    m_list->setUniformItemSizes(true);
    // Rows are laid out again on resize, since the delegate takes its width from the viewport.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    // Needed for the delegate to see State_MouseOver and paint the hover fill.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The current entry draws its own ring.
    m_list->setProperty("focusRing", false);
    // The list gets keys and the keyboard menu key; the viewport gets mouse presses and right
    // clicks.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // clicked carries no modifiers, so the ones captured by the event filter on press and release
    // are used.
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { onClicked(index, m_modifiers); });
    m_body->addWidget(m_list);

    m_noneShown = textLabel(QString(), Metrics::Small, QFont::Normal, Colors::Grey, m_body);
    m_noneShown->setObjectName(QStringLiteral("noQuestionsShown"));
    m_noneShown->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noneShown->setWordWrap(true);
    m_noneShown->setContentsMargins(Metrics::PagePadding, 48, Metrics::PagePadding, 0);
    m_body->addWidget(m_noneShown);
    col->addWidget(m_body, 1);
    m_pages->addWidget(m_content);

    // The selection mode's bar at the bottom.
    m_selectionBar = new QFrame(this);
    m_selectionBar->setObjectName(QStringLiteral("selectionBar"));
    auto *barRow = new QHBoxLayout(m_selectionBar);
    barRow->setContentsMargins(Metrics::PagePadding, 10, Metrics::PagePadding - 4, 10);
    barRow->setSpacing(8);
    m_selectedCount = textLabel(QString(), Metrics::Small, QFont::Medium, Colors::Text, m_selectionBar);
    m_selectedCount->setObjectName(QStringLiteral("selectedCount"));
    barRow->addWidget(m_selectedCount, 1);
    auto *exit = new QPushButton(QStringLiteral("退出整理"), m_selectionBar);
    exit->setObjectName(QStringLiteral("exitSelectionButton"));
    exit->setProperty("variant", QStringLiteral("text"));
    exit->setCursor(Qt::PointingHandCursor);
    exit->setToolTip(QStringLiteral("退出整理 (Esc)"));
    barRow->addWidget(exit);
    m_deleteSelected = new QPushButton(Icons::icon(QStringLiteral("delete_sweep"), Colors::White, 20),
                                       QStringLiteral("清掉所选"), m_selectionBar);
    m_deleteSelected->setObjectName(QStringLiteral("deleteSelectedButton"));
    m_deleteSelected->setProperty("variant", QStringLiteral("danger"));
    m_deleteSelected->setCursor(Qt::PointingHandCursor);
    m_deleteSelected->setToolTip(QStringLiteral("清掉所选 (Delete)"));
    m_deleteSelected->setStyleSheet(QStringLiteral("QPushButton { padding: 0 16px; }"));
    barRow->addWidget(m_deleteSelected);
    root->addWidget(m_selectionBar);
    connect(exit, &QPushButton::clicked, this, [this] { setSelectionMode(false); });
    connect(m_deleteSelected, &QPushButton::clicked, this, &QuestionListScreen::deleteSelected);

    // Ctrl+A ticks every shown row, only in the selection mode.
    auto *selectAll = new QShortcut(QKeySequence::SelectAll, this);
    selectAll->setContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] {
        if (m_selectionMode)
            selectAllShown();
    });

    // Focus given to the screen goes to the list, whose key presses this screen filters.
    setFocusProxy(m_list);
    m_pages->setCurrentWidget(m_loadingPage);
    // Starts on the loading page; the first load comes from the follower or from showEvent.
    updateView();
    // Loaded when shown, and again whenever a refresh lands while shown or before it shows again.
    m_follower = new RevisionFollower(this, [this] { reloadRows(); });
}

QuestionListScreen::~QuestionListScreen() = default;

QString QuestionListScreen::title() const
{
    return m_bar->title();
}

int QuestionListScreen::filter() const
{
    return m_model->filter();
}

void QuestionListScreen::setFilter(int filter)
{
    // A filter change resets the model; ticks on questions still shown come back, the shift anchor
    // is dropped and the list returns to the top.
    keepingSelection([this, filter] { m_model->setFilter(filter); });
    m_anchor = -1;
    m_list->scrollToTop();
    updateView();
}

bool QuestionListScreen::selectionMode() const
{
    return m_selectionMode;
}

void QuestionListScreen::setSelectionMode(bool on)
{
    // Entering always shows the staging area with nothing ticked; leaving keeps the filter.
    if (on)
        setFilter(QuestionListModel::Staging);
    m_anchor = -1;
    m_selectionMode = on;
    m_delegate->setSelectionMode(on);
    // Swiping is off while selecting, so a drag can't delete a single card.
    m_swipe->setEnabled(!on);
    // Clears the ticks setFilter restored, so the mode starts with none.
    m_ticks->clearSelection();
    // The delegate's flag changed without any model signal, so the cards are repainted here.
    m_list->viewport()->update();
    updateView();
}

QSet<qint64> QuestionListScreen::selectedIds() const
{
    QSet<qint64> ids;
    for (const int row : selectedRows())
        ids.insert(idOf(m_model->at(row)));
    return ids;
}

bool QuestionListScreen::isSelected(qint64 id) const
{
    // A question that isn't shown counts as not selected.
    const int row = m_model->rowOf(id);
    return row >= 0 && m_ticks->isRowSelected(row);
}

QList<int> QuestionListScreen::selectedRows() const
{
    // By range: a whole list ticked is one range, not twenty thousand indexes.
    QList<int> rows;
    for (const QItemSelectionRange &range : m_ticks->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges may overlap or come in any order; e.g. [5, 7] and [2, 3] give 2, 3, 5, 6, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int QuestionListScreen::selectedCount() const
{
    return int(selectedRows().size());
}

void QuestionListScreen::selectAllShown()
{
    const int rows = m_model->rowCount();
    // Nothing to do with no rows or when all are already ticked, which avoids a needless
    // selectionChanged.
    if (rows == 0 || selectedCount() == rows)
        return;
    m_ticks->select(QItemSelection(m_model->index(0), m_model->index(rows - 1)),
                    QItemSelectionModel::ClearAndSelect);
}

void QuestionListScreen::keepingSelection(const std::function<void()> &change)
{
    // Ticks are read as ids before the change, because row numbers shift with it.
    const QSet<qint64> ticked = selectedIds();
    change();
    if (ticked.isEmpty())
        return;
    // A reset drops every tick; the questions still shown get theirs back, in runs.
    QItemSelection kept;
    const QList<Question> &shown = m_model->shown();
    // E.g. ticked questions now at rows 2, 3, 4 and 8 give the ranges [2, 4] and [8, 8].
    for (int row = 0; row < shown.size(); ++row) {
        if (!ticked.contains(idOf(shown.at(row))))
            continue;
        int last = row;
        while (last + 1 < shown.size() && ticked.contains(idOf(shown.at(last + 1))))
            ++last;
        kept.select(m_model->index(row), m_model->index(last));
        row = last;
    }
    // Only replaced when different, so an unchanged selection sends no selectionChanged.
    if (kept != m_ticks->selection())
        m_ticks->select(kept, QItemSelectionModel::ClearAndSelect);
}

QList<qint64> QuestionListScreen::listedIds() const
{
    QList<qint64> ids;
    ids.reserve(m_model->rowCount());
    for (const Question &q : m_model->shown())
        ids.append(idOf(q));
    return ids;
}

void QuestionListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Before the app state's first refresh the follower has nothing to follow; after a saved edit
    // whose refresh failed, nothing told the follower.
    if (!m_loaded || m_stale)
        reloadRows();
}

void QuestionListScreen::reloadRows()
{
    // Counting loads lets afterWrite tell whether the refresh already reloaded this list.
    ++m_loads;
    m_stale = false;
    // The subject may have been renamed; its name is taken from the app state for the title.
    for (const Subject &s : AppState::instance().subjects()) {
        if (s.id == m_subject.id)
            m_subject.name = s.name;
    }
    QList<Question> questions;
    try {
        // A subject without an id has nothing to load, so the list stays empty.
        if (m_subject.id)
            questions = DatabaseService::instance().getQuestionsBySubject(*m_subject.id);
    } catch (const StoreError &e) {
        const QString message = QStringLiteral("加载失败: %1").arg(e.message());
        // The list of the last good load stays; without one the failure takes the page.
        if (!m_loaded) {
            m_failure->setMessage(message);
            m_pages->setCurrentWidget(m_failurePage);
            m_loadFailed = true;
        }
        // Every failure shows a snack bar, also when an older list stays on screen.
        showSnackBar(this, message);
        updateView();
        return;
    }
    m_loaded = true;
    m_loadFailed = false;
    // The model merges the new rows, and ticks on questions that remain are kept.
    keepingSelection([this, &questions] { m_model->setQuestions(questions); });
    updateView();
}

void QuestionListScreen::updateView()
{
    const bool selecting = m_selectionMode;
    const int total = m_model->total();
    const int filter = m_model->filter();
    // The selection and clear actions need a finished load with at least one question.
    const bool any = m_loaded && total > 0;
    // The clear action appears only on the staging filter outside the selection mode, and only
    // with staging questions.
    m_clearAction->setVisible(any && !selecting && filter == QuestionListModel::Staging
                              && m_model->stagingCount() > 0);
    const QString clearTip = QStringLiteral("清空预备区（%1 题）").arg(m_model->stagingCount());
    m_clearAction->setToolTip(clearTip);
    m_clearAction->setAccessibleName(clearTip);
    m_selectAction->setVisible(any && !selecting);
    m_addAction->setVisible(!selecting);
    const int shown = m_model->rowCount();
    const int selected = selectedCount();
    // With nothing ticked there is nothing to untick, and with nothing shown nothing to tick.
    m_selectAllButton->setText(selected > 0 && selected == shown ? QStringLiteral("取消全选")
                                                                 : QStringLiteral("全选"));
    m_selectAllButton->setVisible(m_loaded && selecting);
    m_selectAllButton->setEnabled(shown > 0);
    // After the actions: the centred title keeps clear of their width.
    m_bar->setTitle(selecting ? QStringLiteral("整理预备区")
                              : m_subject.name + QStringLiteral(" · 题目管理"));

    // Before any good load, a failure keeps its page instead of going back to the spinner.
    if (m_loaded)
        m_pages->setCurrentWidget(total > 0 ? m_content : m_emptyPage);
    else if (!m_loadFailed)
        m_pages->setCurrentWidget(m_loadingPage);

    m_chips[0]->setLabel(QStringLiteral("全部 %1").arg(total));
    m_chips[1]->setLabel(QStringLiteral("正式 %1").arg(m_model->formalCount()));
    m_chips[2]->setLabel(QStringLiteral("预备区 %1").arg(m_model->stagingCount()));
    // The chip whose index equals the filter is highlighted.
    for (int i = 0; i < 3; ++i)
        m_chips[i]->setSelected(filter == i);
    m_note->setVisible(filter == QuestionListModel::Staging && !selecting);
    if (shown == 0) {
        m_noneShown->setText(filter == QuestionListModel::Staging
                                 ? QStringLiteral("预备区是空的，全部题目都就绪 🎉")
                                 : QStringLiteral("这里没有题目"));
        m_body->setCurrentWidget(m_noneShown);
    } else {
        m_body->setCurrentWidget(m_list);
    }

    // The bar needs the selection mode, a finished load and at least one question.
    m_selectionBar->setVisible(selecting && m_loaded && total > 0);
    m_selectedCount->setText(QStringLiteral("已选 %1 题").arg(selected));
    m_deleteSelected->setEnabled(selected > 0);
}

void QuestionListScreen::onClicked(const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    if (!index.isValid())
        return;
    const Question q = m_model->at(index.row());
    if (!m_selectionMode) {
        openEditor(q);
        return;
    }
    // The anchor is a question id, so it survives reloads that move rows; a question no longer
    // shown gives -1.
    const int anchorRow = m_anchor >= 0 ? m_model->rowOf(m_anchor) : -1;
    // Shift adds the range from the anchor to the clicked row and keeps other ticks; the anchor
    // stays, so anchor row 3 then shift-clicks on 7 and 5 tick rows 3 to 7.
    if ((modifiers & Qt::ShiftModifier) && anchorRow >= 0) {
        m_ticks->select(QItemSelection(m_model->index(std::min(anchorRow, index.row())),
                                       m_model->index(std::max(anchorRow, index.row()))),
                        QItemSelectionModel::Select);
    } else {
        // A plain click toggles one row and makes it the new anchor.
        m_ticks->select(index, QItemSelectionModel::Toggle);
        m_anchor = idOf(q);
    }
}

void QuestionListScreen::openEditor(const Question &question)
{
    Navigator *nav = Navigator::of(this);
    // Without a navigator above this screen no editor opens.
    if (!nav)
        return;
    auto *editor = new QuestionEditScreen(question);
    // A save only marks the list stale; showEvent reloads it when the screen shows again.
    connect(editor, &QuestionEditScreen::saved, this, [this] { m_stale = true; });
    // The question's id goes along as an argument, 0 for a new question.
    nav->push(editor, QStringLiteral("QuestionEditScreen"),
              { { QStringLiteral("questionId"), idOf(question) } });
}

void QuestionListScreen::addQuestion()
{
    if (!m_subject.id)
        return;
    // No id makes the editor add a new question to this subject.
    Question blank;
    blank.subjectId = *m_subject.id;
    openEditor(blank);
}

void QuestionListScreen::deleteOne(const Question &question)
{
    // The dialog runs its own event loop, during which this screen can be destroyed; the guarded
    // pointer tells.
    QPointer<QuestionListScreen> self(this);
    const bool confirmed
        = showConfirmDialog(this, QStringLiteral("删除题目"),
                            QStringLiteral("确定删除此题吗？\n%1…\n\n关联的答题记录和错题也会一并删除。")
                                .arg(question.content.left(40)),
                            QStringLiteral("删除"));
    if (!confirmed || !mounted(self))
        return;
    // A failed delete stops here, before any refresh.
    if (!runStoreAction(this, QStringLiteral("删除"),
                        [&] { DatabaseService::instance().deleteQuestion(idOf(question)); }))
        return;
    afterWrite(self);
}

void QuestionListScreen::deleteSelected()
{
    const int n = selectedCount();
    if (n == 0)
        return;
    QPointer<QuestionListScreen> self(this);
    const bool confirmed = showConfirmDialog(
        this, QStringLiteral("清掉所选 %1 题？").arg(n),
        QStringLiteral("这些题目将连同答题记录一起删除。\n\n建议：还没补答案的题留在预备区也不影响背诵，\n"
                       "只有确定不要的才清理。"),
        QStringLiteral("清掉"));
    if (!confirmed || !mounted(self))
        return;
    // In list order, and only what is still ticked (a reload may have run meanwhile).
    QList<qint64> ids;
    for (const int row : selectedRows())
        ids.append(idOf(m_model->at(row)));
    if (!runStoreAction(this, QStringLiteral("删除"),
                        [&] { DatabaseService::instance().deleteQuestions(ids); }))
        return;
    // The ticked rows are gone, so the ticks are dropped before the reload.
    m_ticks->clearSelection();
    afterWrite(self);
    // afterWrite can run events too, so the screen is checked again.
    if (mounted(self))
        showSnackBar(this, QStringLiteral("已清理"), 1000);
}

void QuestionListScreen::clearStaging()
{
    // Ids come from every loaded question, whatever the filter, so the count matches the staging
    // chip.
    const QList<qint64> ids = m_model->stagingIds();
    if (ids.isEmpty())
        return;
    QPointer<QuestionListScreen> self(this);
    // Taken before the delete for the message afterwards.
    const int n = int(ids.size());
    const bool confirmed = showConfirmDialog(
        this, QStringLiteral("清空预备区（%1 题）？").arg(n),
        QStringLiteral("预备区里的题都还没有答案。\n\n确定后这些题将连同答题记录一起删除，\n"
                       "此操作不可恢复。"),
        QStringLiteral("清空"));
    if (!confirmed || !mounted(self))
        return;
    if (!runStoreAction(this, QStringLiteral("删除"),
                        [&] { DatabaseService::instance().deleteQuestions(ids); }))
        return;
    m_ticks->clearSelection();
    afterWrite(self);
    if (mounted(self))
        showSnackBar(this, QStringLiteral("预备区已清空（%1 题）").arg(n), 1000);
}

void QuestionListScreen::afterWrite(const QPointer<QuestionListScreen> &self)
{
    // A reload started by the refresh below bumps m_loads.
    const int loads = m_loads;
    // Stored: the counts follow whether or not this screen is still shown.
    const QString refreshError = AppState::instance().tryRefresh();
    if (!mounted(self))
        return;
    // The refresh reloads a shown list through the follower; otherwise load here.
    if (m_loads == loads)
        reloadRows();
    // A refresh error is reported after the list itself was reloaded.
    if (!refreshError.isEmpty())
        showSnackBar(this, QStringLiteral("加载失败: %1").arg(refreshError));
}

void QuestionListScreen::showMenu(const QModelIndex &index, const QPoint &globalPos)
{
    // No menu in the selection mode or over empty space.
    if (!index.isValid() || m_selectionMode)
        return;
    // The question is copied, since the menu's event loop may reload the model.
    const Question q = m_model->at(index.row());
    QPointer<QuestionListScreen> self(this);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("questionMenu"));
    QAction *edit
        = menu.addAction(Icons::icon(QStringLiteral("edit"), Colors::GreyDark, 18), QStringLiteral("编辑"));
    edit->setObjectName(QStringLiteral("editAction"));
    QAction *remove = menu.addAction(Icons::icon(QStringLiteral("delete_sweep"), Colors::Red, 18),
                                     QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    QAction *chosen = menu.exec(globalPos);
    // Nothing happens when the menu was dismissed or the screen went away.
    if (!mounted(self) || !chosen)
        return;
    if (chosen == remove)
        deleteOne(q);
    else if (chosen == edit)
        openEditor(q);
}

bool QuestionListScreen::event(QEvent *event)
{
    // In the selection mode Esc leaves the mode instead of the screen.
    if (event->type() == QEvent::ShortcutOverride && m_selectionMode) {
        // Accepting the override keeps Esc from being used as a shortcut, so it arrives as a key
        // press and keyPressEvent leaves the mode.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void QuestionListScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_selectionMode) {
        setSelectionMode(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool QuestionListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        // Remembered for the clicked signal that follows, which has no modifiers of its own.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            m_modifiers = static_cast<QMouseEvent *>(event)->modifiers();
        if (event->type() == QEvent::ContextMenu) {
            auto *menu = static_cast<QContextMenuEvent *>(event);
            // A right click on empty space gives an invalid index and no menu, but the event is
            // still consumed.
            showMenu(m_list->indexAt(menu->pos()), menu->globalPos());
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_list)
        return QWidget::eventFilter(watched, event);

    // The same override as in event, for when the list has focus.
    if (event->type() == QEvent::ShortcutOverride && m_selectionMode) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) {
        // From the keyboard (the menu key): the menu of the current entry, beside it.
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid()) {
            const QRect r = m_list->visualRect(current);
            // Placed 40 pixels into the entry at its vertical middle.
            showMenu(current, m_list->viewport()->mapToGlobal(QPoint(r.left() + 40, r.center().y())));
        }
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QModelIndex current = m_list->currentIndex();
    const bool selecting = m_selectionMode;
    // Consumed in both modes so the view never runs its own select-all.
    if (key == QKeySequence::SelectAll) {
        if (selecting)
            selectAllShown();
        return true;
    }
    // Other modifier combinations go to the view untouched.
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Acts as a plain click: opens the editor, or toggles the tick while selecting.
        if (current.isValid())
            onClicked(current, Qt::NoModifier);
        return true;
    case Qt::Key_Delete:
        // While selecting, Delete removes the ticked questions; otherwise only the current one,
        // after a confirmation.
        if (selecting)
            deleteSelected();
        else if (current.isValid())
            deleteOne(m_model->at(current.row()));
        return true;
    case Qt::Key_Escape:
        if (selecting) {
            setSelectionMode(false);
            return true;
        }
        // Outside the selection mode Esc is left to the base handling.
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
