#include "question_list_screen.h"

#include "app_state.h"
#include "revision_follower.h"
#include "screens/question_edit_screen.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "text/white_space.h"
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
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/text_lines.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int kTitleLimit = 60;
/// A swipe released past this share of the entry's width deletes.
constexpr qreal kSwipeThreshold = 0.4;
/// Pixels the pointer moves sideways before a press becomes a swipe.
constexpr int kSwipeSlop = 8;

qint64 idOf(const Question &q)
{
    return q.id.value_or(0);
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

bool sortedById(const QList<Question> &rows)
{
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (idOf(rows.at(i - 1)) >= idOf(rows.at(i)))
            return false;
    }
    return true;
}

QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

/// `content` in the middle of a page, a little above the centre.
QWidget *centered(QWidget *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *col = new QVBoxLayout(page);
    col->addStretch(2);
    content->setParent(page);
    col->addWidget(content, 0, Qt::AlignHCenter);
    col->addStretch(3);
    return page;
}

/// Paints one question as a card: the title on at most two lines; below it the position and kind,
/// the answer or the staging tag, and the swipe hint; a check box first in the selection mode.
/// A card being swiped slides over a red band with the sweep icon.
class QuestionEntryDelegate : public QStyledItemDelegate
{
public:
    QuestionEntryDelegate(QListView *view, QuestionListModel *model)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_model(model)
        , m_title(Theme::font(15))
        , m_meta(Theme::font(12, QFont::Medium))
        , m_small(Theme::font(12))
    { }

    void setSwipe(qint64 id, qreal offset)
    {
        m_swipeId = id;
        m_swipeOffset = offset;
    }

    /// Every card has room for two lines of title, so the view lays out twenty thousand rows without
    /// measuring a single title.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        const int width = m_view->viewport()->width();
        return { width,
                 kAbove + kPad + 2 * QFontMetrics(m_title).lineSpacing() + kRowGap + kMetaHeight + kPad
                     + kBelow };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const bool swiped
            = index.data(QuestionListModel::IdRole).toLongLong() == m_swipeId && m_swipeOffset < 0;
        if (swiped) {
            p->setPen(Qt::NoPen);
            p->setBrush(Colors::Red);
            p->drawRoundedRect(card, Metrics::Radius, Metrics::Radius);
            const QPixmap sweep = Icons::pixmap(QStringLiteral("delete_sweep"), kIcon, Colors::White, dpr);
            p->drawPixmap(QPointF(card.right() - 20 - kIcon, card.center().y() - kIcon / 2.0), sweep);
            card.translate(std::max(m_swipeOffset, -card.width()), 0);
        }

        const bool selectionMode = m_model->selectionMode();
        const bool selected = selectionMode && index.data(QuestionListModel::SelectedRole).toBool();
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->setPen(QPen(selected ? Colors::TealLight : Colors::CardBorder, 1));
        p->setBrush(selected ? Colors::TealTint : hovered ? Colors::Hover : Colors::Card);
        p->drawRoundedRect(card, Metrics::Radius, Metrics::Radius);
        // The keyboard's current entry wears the focus ring.
        if ((option.state & QStyle::State_HasFocus) && m_view->hasFocus()) {
            p->setPen(QPen(Colors::Teal, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(card.adjusted(-2, -2, 2, 2), Metrics::Radius + 2, Metrics::Radius + 2);
        }

        int left = int(card.left()) + kInner;
        const int right = left + textWidth(option.rect.width()) + (selectionMode ? kIcon + kCheckGap : 0);
        if (selectionMode) {
            const QPixmap box = Icons::pixmap(selected ? QStringLiteral("check_box")
                                                       : QStringLiteral("check_box_outline_blank"),
                                              kIcon, selected ? Colors::Teal : Colors::Grey, dpr);
            p->drawPixmap(QPointF(left, card.center().y() - kIcon / 2.0), box);
            left += kIcon + kCheckGap;
        }

        const QFontMetrics fm(m_title);
        p->setFont(m_title);
        p->setPen(Colors::Text);
        int y = int(card.top()) + kPad;
        const int width = right - left;
        for (const QString &line : TextLines::wrap(index.data().toString(), m_title, width, 2)) {
            p->drawText(QRect(left, y, width, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fm.lineSpacing();
        }
        y = int(card.bottom()) - kPad - kMetaHeight + 1;

        // Position and kind.
        const bool choice = index.data(QuestionListModel::IsChoiceRole).toBool();
        const QString kind = QStringLiteral("%1·%2").arg(
            QString::number(index.row() + 1), choice ? QStringLiteral("选择") : QStringLiteral("问答"));
        const QFontMetrics mm(m_meta);
        p->setFont(m_meta);
        p->setPen(choice ? Colors::Teal : Colors::Orange);
        const int kindWidth = mm.horizontalAdvance(kind);
        p->drawText(QRect(left, y, kindWidth + 1, kMetaHeight), Qt::AlignLeft | Qt::AlignVCenter, kind);
        int x = left + kindWidth + 10;

        // The swipe hint at the end, outside the selection mode.
        const QFontMetrics sm(m_small);
        int end = right;
        if (!selectionMode) {
            const QString hint = QStringLiteral("← 左拖、右键或 Delete 删除");
            const int hintWidth = sm.horizontalAdvance(hint);
            if (end - hintWidth - 8 > x + 40) {
                p->setFont(m_small);
                p->setPen(QColor(0xBD, 0xBD, 0xBD));
                p->drawText(QRect(end - hintWidth, y, hintWidth + 1, kMetaHeight),
                            Qt::AlignRight | Qt::AlignVCenter, hint);
                end -= hintWidth + 8;
            }
        }

        if (index.data(QuestionListModel::HasAnswerRole).toBool()) {
            p->setFont(m_small);
            p->setPen(Colors::GreenDark);
            const QString answer
                = QStringLiteral("答案:%1").arg(index.data(QuestionListModel::AnswerRole).toString());
            p->drawText(QRect(x, y, std::max(0, end - x), kMetaHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        sm.elidedText(answer, Qt::ElideRight, std::max(0, end - x)));
        } else {
            const QString tag = QStringLiteral("预备区·缺答案");
            const QRectF box(x, y + 1, sm.horizontalAdvance(tag) + 12, kMetaHeight - 2);
            QColor pale = Colors::Orange;
            pale.setAlpha(38);
            p->setPen(Qt::NoPen);
            p->setBrush(pale);
            p->drawRoundedRect(box, 5, 5);
            p->setFont(m_small);
            p->setPen(Colors::DeepOrange);
            p->drawText(box, Qt::AlignCenter, tag);
        }
        p->restore();
    }

    /// The card of a row inside the row's rectangle; the scroll bar's width is given back on the right,
    /// so the cards line up with the chips above them.
    static QRect cardRect(const QRect &row) { return row.adjusted(kSide, kAbove, -kSideRight, -kBelow); }

private:
    static constexpr int kSide = Metrics::PagePadding;
    static constexpr int kSideRight = Metrics::PagePadding - Metrics::ScrollBarWidth;
    // Room for the focus ring above and below the card.
    static constexpr int kAbove = 3;
    static constexpr int kBelow = 5;
    static constexpr int kPad = 12;
    static constexpr int kInner = 14;
    static constexpr int kRowGap = 6;
    static constexpr int kMetaHeight = 22;
    static constexpr int kIcon = 24;
    static constexpr int kCheckGap = 10;

    int textWidth(int rowWidth) const
    {
        const int check = m_model->selectionMode() ? kIcon + kCheckGap : 0;
        return std::max(40, rowWidth - kSide - kSideRight - 2 * kInner - check);
    }

    QListView *m_view;
    QuestionListModel *m_model;
    QFont m_title;
    QFont m_meta;
    QFont m_small;
    qint64 m_swipeId = -1;
    qreal m_swipeOffset = 0;
};

QPushButton *barTextButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(Theme::font(Metrics::Body, QFont::Medium));
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: white; min-height: 40px;"
                       " padding: 0 12px; border-radius: 20px; }"
                       "QPushButton:hover { background: rgba(255,255,255,0.16); }"
                       "QPushButton:pressed { background: rgba(255,255,255,0.28); }"
                       "QPushButton:disabled { background: transparent; color: rgba(255,255,255,0.45); }"));
    // A teal ring would vanish on the teal bar.
    b->setProperty("focusColor", QColor(Colors::White));
    b->setProperty("focusRadius", 20);
    return b;
}

QuestionEntryDelegate *entryDelegate(QListView *list)
{
    return static_cast<QuestionEntryDelegate *>(list->itemDelegate());
}
} // namespace

// ---- The model ----

int QuestionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant QuestionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Question &q = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(q.content);
    case Qt::AccessibleTextRole: {
        const QString kind = q.isMultipleChoice() ? QStringLiteral("选择") : QStringLiteral("问答");
        const QString answer = hasAnswer(q) ? QStringLiteral("答案:%1").arg(oneLine(*q.correctAnswer))
                                            : QStringLiteral("预备区·缺答案");
        return QStringLiteral("%1·%2 %3 %4")
            .arg(QString::number(index.row() + 1), kind, titleOf(q.content), answer);
    }
    case IdRole:
        return idOf(q);
    case IsChoiceRole:
        return q.isMultipleChoice();
    case HasAnswerRole:
        return hasAnswer(q);
    case AnswerRole:
        return hasAnswer(q) ? QVariant(oneLine(WhiteSpace::trim(*q.correctAnswer))) : QVariant();
    case SelectedRole:
        return m_selection.contains(idOf(q));
    default:
        return {};
    }
}

QHash<int, QByteArray> QuestionListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "questionId");
    names.insert(IsChoiceRole, "isChoice");
    names.insert(HasAnswerRole, "hasAnswer");
    names.insert(AnswerRole, "answer");
    names.insert(SelectedRole, "selected");
    return names;
}

bool QuestionListModel::hasAnswer(const Question &question)
{
    return question.correctAnswer && !WhiteSpace::isBlank(*question.correctAnswer);
}

QString QuestionListModel::titleOf(const QString &content)
{
    // Only the start can show; a line break counts as one character, so 2 × 61 code units suffice.
    QString title = oneLine(content.left(2 * (kTitleLimit + 1)));
    if (title.size() <= kTitleLimit)
        return title;
    qsizetype cut = kTitleLimit;
    // Never half a character outside the basic plane.
    if (title.at(cut - 1).isHighSurrogate())
        --cut;
    return title.left(cut) + QStringLiteral("…");
}

QList<Question> QuestionListModel::filtered(const QList<Question> &all) const
{
    if (m_filter == All)
        return all;
    const bool formal = m_filter == Formal;
    QList<Question> rows;
    rows.reserve(formal ? m_formal : all.size() - m_formal);
    for (const Question &q : all) {
        if (hasAnswer(q) == formal)
            rows.append(q);
    }
    return rows;
}

void QuestionListModel::setQuestions(const QList<Question> &questions)
{
    m_all = questions;
    m_formal
        = int(std::count_if(m_all.cbegin(), m_all.cend(), [](const Question &q) { return hasAnswer(q); }));
    merge(filtered(m_all));
    keepShownSelection();
}

void QuestionListModel::setFilter(int filter)
{
    filter = std::clamp(filter, int(All), int(Staging));
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    m_shown = filtered(m_all);
    endResetModel();
    keepShownSelection();
}

void QuestionListModel::merge(const QList<Question> &rows)
{
    if (m_shown.isEmpty() || rows.isEmpty() || !sortedById(rows) || !sortedById(m_shown)) {
        beginResetModel();
        m_shown = rows;
        endResetModel();
        return;
    }
    // Both in id order: one pass announces the runs that went and came and the rows that changed.
    int r = 0;
    int i = 0;
    while (i < rows.size() || r < m_shown.size()) {
        const auto goes = [&](int at) {
            return at < m_shown.size() && (i >= rows.size() || idOf(m_shown.at(at)) < idOf(rows.at(i)));
        };
        if (goes(r)) {
            int last = r;
            while (goes(last + 1))
                ++last;
            beginRemoveRows({}, r, last);
            m_shown.remove(r, last - r + 1);
            endRemoveRows();
            continue;
        }
        const auto comes = [&](int at) {
            return at < rows.size() && (r >= m_shown.size() || idOf(rows.at(at)) < idOf(m_shown.at(r)));
        };
        if (comes(i)) {
            int last = i;
            while (comes(last + 1))
                ++last;
            beginInsertRows({}, r, r + last - i);
            for (int k = i; k <= last; ++k)
                m_shown.insert(r + k - i, rows.at(k));
            endInsertRows();
            r += last - i + 1;
            i = last + 1;
            continue;
        }
        if (!(m_shown.at(r) == rows.at(i))) {
            m_shown[r] = rows.at(i);
            Q_EMIT dataChanged(index(r), index(r));
        }
        ++r;
        ++i;
    }
    // Equal now: share the load's rows instead of keeping a copy.
    m_shown = rows;
}

int QuestionListModel::rowOf(qint64 id) const
{
    const auto it = std::lower_bound(m_shown.cbegin(), m_shown.cend(), id,
                                     [](const Question &q, qint64 value) { return idOf(q) < value; });
    if (it != m_shown.cend() && idOf(*it) == id)
        return int(it - m_shown.cbegin());
    // Rows out of id order (not from the store) are searched one by one.
    for (int row = 0; row < m_shown.size(); ++row) {
        if (idOf(m_shown.at(row)) == id)
            return row;
    }
    return -1;
}

QList<qint64> QuestionListModel::stagingIds() const
{
    QList<qint64> ids;
    for (const Question &q : m_all) {
        if (!hasAnswer(q))
            ids.append(idOf(q));
    }
    return ids;
}

void QuestionListModel::setSelectionMode(bool on)
{
    const bool hadSelection = !m_selection.isEmpty();
    const bool changed = on != m_selectionMode;
    m_selection.clear();
    m_selectionMode = on;
    if (hadSelection || changed)
        announceSelection();
}

void QuestionListModel::toggle(qint64 id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    if (!m_selection.remove(id))
        m_selection.insert(id);
    Q_EMIT dataChanged(index(row), index(row), { SelectedRole });
    Q_EMIT selectionChanged();
}

void QuestionListModel::selectRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, int(m_shown.size()) - 1);
    if (first > last)
        return;
    for (int row = first; row <= last; ++row)
        m_selection.insert(idOf(m_shown.at(row)));
    Q_EMIT dataChanged(index(first), index(last), { SelectedRole });
    Q_EMIT selectionChanged();
}

void QuestionListModel::setSelection(const QSet<qint64> &ids)
{
    QSet<qint64> kept;
    for (const Question &q : std::as_const(m_shown)) {
        if (ids.contains(idOf(q)))
            kept.insert(idOf(q));
    }
    if (kept == m_selection)
        return;
    m_selection = kept;
    announceSelection();
}

void QuestionListModel::selectAllShown()
{
    QSet<qint64> all;
    all.reserve(m_shown.size());
    for (const Question &q : std::as_const(m_shown))
        all.insert(idOf(q));
    if (all == m_selection)
        return;
    m_selection = all;
    announceSelection();
}

void QuestionListModel::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    announceSelection();
}

void QuestionListModel::announceSelection()
{
    if (!m_shown.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), { SelectedRole });
    Q_EMIT selectionChanged();
}

void QuestionListModel::keepShownSelection()
{
    if (m_selection.isEmpty())
        return;
    // A question the student cannot see is never part of a batch.
    QSet<qint64> kept;
    for (const Question &q : std::as_const(m_shown)) {
        if (m_selection.contains(idOf(q)))
            kept.insert(idOf(q));
    }
    if (kept.size() == m_selection.size())
        return;
    m_selection = kept;
    Q_EMIT selectionChanged();
}

// ---- The screen ----

QuestionListScreen::QuestionListScreen(const Subject &subject, QWidget *parent)
    : QWidget(parent)
    , m_subject(subject)
{
    setObjectName(QStringLiteral("questionListScreen"));
    Theme::markPage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_bar = new AppBar(QString(), this);
    m_bar->setBackVisible(true);
    m_clearAction = m_bar->addAction(QStringLiteral("cleaning_services"), QString(),
                                     QStringLiteral("clearStagingAction"));
    m_selectAction = m_bar->addAction(QStringLiteral("checklist"), QStringLiteral("整理预备区"),
                                      QStringLiteral("selectionModeAction"));
    m_selectAllButton = barTextButton(QStringLiteral("全选"), QStringLiteral("selectAllButton"), this);
    m_bar->addActionWidget(m_selectAllButton);
    root->addWidget(m_bar);
    connect(m_clearAction, &QToolButton::clicked, this, &QuestionListScreen::clearStaging);
    connect(m_selectAction, &QToolButton::clicked, this, [this] { setSelectionMode(true); });
    connect(m_selectAllButton, &QPushButton::clicked, this, [this] {
        if (m_model->selection().size() == m_model->rowCount())
            m_model->clearSelection();
        else
            m_model->selectAllShown();
    });

    m_model = new QuestionListModel(this);
    connect(m_model, &QuestionListModel::selectionChanged, this, &QuestionListScreen::updateView);

    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages, 1);

    auto *spinner = new Spinner(36, Colors::Teal);
    spinner->setObjectName(QStringLiteral("questionListLoading"));
    m_loadingPage = centered(spinner, m_pages);
    m_pages->addWidget(m_loadingPage);

    auto *empty = new EmptyState(QStringLiteral("inventory_2"), QStringLiteral("该科目还没有题目"));
    empty->setObjectName(QStringLiteral("questionListEmpty"));
    m_emptyPage = centered(empty, m_pages);
    m_pages->addWidget(m_emptyPage);

    m_failure = new EmptyState(QStringLiteral("error_outline"), QString());
    m_failure->setObjectName(QStringLiteral("questionListLoadError"));
    m_failurePage = centered(m_failure, m_pages);
    m_pages->addWidget(m_failurePage);

    m_content = new QWidget(m_pages);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *chipRow = new QWidget(m_content);
    chipRow->setObjectName(QStringLiteral("filterChips"));
    auto *flow = new FlowLayout(chipRow, 8);
    flow->setContentsMargins(Metrics::PagePadding, 12, Metrics::PagePadding, 10);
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
    noteBox->setStyleSheet(
        QStringLiteral("QFrame#stagingNoteBox { background: #FFF3E0; border-radius: 8px; }"));
    auto *noteRow = new QHBoxLayout(noteBox);
    noteRow->setContentsMargins(10, 8, 10, 8);
    noteRow->setSpacing(8);
    noteRow->addWidget(new IconLabel(QStringLiteral("info_outline"), 18, Colors::Orange, noteBox), 0,
                       Qt::AlignTop);
    QLabel *noteText = label(QStringLiteral("预备区 = 没答案的题。点进去补上答案即转正；右上角进批量整理"),
                             12, QFont::Normal, QColor(0xE6, 0x51, 0x00), noteBox);
    noteText->setObjectName(QStringLiteral("stagingNoteText"));
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    noteMargins->addWidget(noteBox);
    col->addWidget(m_note);

    m_body = new QStackedWidget(m_content);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("questionList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new QuestionEntryDelegate(m_list, m_model));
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
    Theme::setStyleProperty(scrollBar, "idle", true);
    connect(scrollBar, &QScrollBar::rangeChanged, this,
            [scrollBar](int min, int max) { Theme::setStyleProperty(scrollBar, "idle", max <= min); });
    m_list->setUniformItemSizes(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The current entry draws its own ring.
    m_list->setProperty("focusRing", false);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { onClicked(index, m_swipe.modifiers); });
    m_body->addWidget(m_list);

    m_noneShown = label(QString(), Metrics::Small, QFont::Normal, Colors::Grey, m_body);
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
    m_selectionBar->setStyleSheet(
        QStringLiteral("QFrame#selectionBar { background: white; border-top: 1px solid %1; }")
            .arg(Colors::Divider.name()));
    auto *barRow = new QHBoxLayout(m_selectionBar);
    barRow->setContentsMargins(Metrics::PagePadding, 10, Metrics::PagePadding - 4, 10);
    barRow->setSpacing(8);
    m_selectedCount = label(QString(), Metrics::Small, QFont::Medium, Colors::Text, m_selectionBar);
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

    auto *selectAll = new QShortcut(QKeySequence::SelectAll, this);
    selectAll->setContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] {
        if (m_model->selectionMode())
            m_model->selectAllShown();
    });

    m_spring = new QVariantAnimation(this);
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_swipe.offset = value.toReal();
        entryDelegate(m_list)->setSwipe(m_swipe.id, m_swipe.offset);
        m_list->viewport()->update();
    });

    setFocusProxy(m_list);
    m_pages->setCurrentWidget(m_loadingPage);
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
    m_model->setFilter(filter);
    m_anchor = -1;
    m_list->scrollToTop();
    updateView();
}

bool QuestionListScreen::selectionMode() const
{
    return m_model->selectionMode();
}

void QuestionListScreen::setSelectionMode(bool on)
{
    // Entering always shows the staging area with nothing ticked; leaving keeps the filter.
    if (on)
        setFilter(QuestionListModel::Staging);
    m_anchor = -1;
    m_model->setSelectionMode(on);
    updateView();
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
    ++m_loads;
    m_stale = false;
    for (const Subject &s : AppState::instance().subjects()) {
        if (s.id == m_subject.id)
            m_subject.name = s.name;
    }
    QList<Question> questions;
    try {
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
        showSnackBar(this, message);
        updateView();
        return;
    }
    m_loaded = true;
    m_loadFailed = false;
    m_model->setQuestions(questions);
    updateView();
}

void QuestionListScreen::updateView()
{
    const bool selecting = m_model->selectionMode();
    const int total = m_model->total();
    const int filter = m_model->filter();
    const bool any = m_loaded && total > 0;
    m_clearAction->setVisible(any && !selecting && filter == QuestionListModel::Staging
                              && m_model->stagingCount() > 0);
    const QString clearTip = QStringLiteral("清空预备区（%1 题）").arg(m_model->stagingCount());
    m_clearAction->setToolTip(clearTip);
    m_clearAction->setAccessibleName(clearTip);
    m_selectAction->setVisible(any && !selecting);
    const int shown = m_model->rowCount();
    const int selected = int(m_model->selection().size());
    // With nothing ticked there is nothing to untick, and with nothing shown nothing to tick.
    m_selectAllButton->setText(selected > 0 && selected == shown ? QStringLiteral("取消全选")
                                                                 : QStringLiteral("全选"));
    m_selectAllButton->setVisible(m_loaded && selecting);
    m_selectAllButton->setEnabled(shown > 0);
    // After the actions: the centred title keeps clear of their width.
    m_bar->setTitle(selecting ? QStringLiteral("整理预备区")
                              : m_subject.name + QStringLiteral(" · 题目管理"));

    if (m_loaded)
        m_pages->setCurrentWidget(total > 0 ? m_content : m_emptyPage);
    else if (!m_loadFailed)
        m_pages->setCurrentWidget(m_loadingPage);

    m_chips[0]->setLabel(QStringLiteral("全部 %1").arg(total));
    m_chips[1]->setLabel(QStringLiteral("正式 %1").arg(m_model->formalCount()));
    m_chips[2]->setLabel(QStringLiteral("预备区 %1").arg(m_model->stagingCount()));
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

    m_selectionBar->setVisible(selecting && m_loaded && total > 0);
    m_selectedCount->setText(QStringLiteral("已选 %1 题").arg(selected));
    m_deleteSelected->setEnabled(selected > 0);
}

void QuestionListScreen::toggleSelect(qint64 id)
{
    m_model->toggle(id);
}

void QuestionListScreen::onClicked(const QModelIndex &index, Qt::KeyboardModifiers modifiers)
{
    if (!index.isValid())
        return;
    const Question q = m_model->at(index.row());
    if (!m_model->selectionMode()) {
        openEditor(q);
        return;
    }
    const int anchorRow = m_anchor >= 0 ? m_model->rowOf(m_anchor) : -1;
    if ((modifiers & Qt::ShiftModifier) && anchorRow >= 0) {
        m_model->selectRange(anchorRow, index.row());
    } else {
        toggleSelect(idOf(q));
        m_anchor = idOf(q);
    }
}

void QuestionListScreen::openEditor(const Question &question)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    auto *editor = new QuestionEditScreen(question);
    connect(editor, &QuestionEditScreen::saved, this, [this] { m_stale = true; });
    nav->push(editor, QStringLiteral("QuestionEditScreen"),
              { { QStringLiteral("questionId"), idOf(question) } });
}

void QuestionListScreen::deleteOne(const Question &question)
{
    QPointer<QuestionListScreen> self(this);
    const bool confirmed
        = showConfirmDialog(this, QStringLiteral("删除题目"),
                            QStringLiteral("确定删除此题吗？\n%1…\n\n关联的答题记录和错题也会一并删除。")
                                .arg(question.content.left(40)),
                            QStringLiteral("删除"));
    if (!confirmed || !mounted(self))
        return;
    try {
        DatabaseService::instance().deleteQuestion(idOf(question));
    } catch (const StoreError &e) {
        showSnackBar(this, QStringLiteral("删除失败: %1").arg(e.message()));
        return;
    }
    afterWrite(self);
}

void QuestionListScreen::deleteSelected()
{
    if (m_model->selection().isEmpty())
        return;
    QPointer<QuestionListScreen> self(this);
    const int n = int(m_model->selection().size());
    const bool confirmed = showConfirmDialog(
        this, QStringLiteral("清掉所选 %1 题？").arg(n),
        QStringLiteral("这些题目将连同答题记录一起删除。\n\n建议：还没补答案的题留在预备区也不影响背诵，\n"
                       "只有确定不要的才清理。"),
        QStringLiteral("清掉"));
    if (!confirmed || !mounted(self))
        return;
    // In list order, and only what is still ticked (a reload may have run meanwhile).
    QList<qint64> ids;
    for (const Question &q : m_model->shown()) {
        if (m_model->isSelected(idOf(q)))
            ids.append(idOf(q));
    }
    try {
        DatabaseService::instance().deleteQuestions(ids);
    } catch (const StoreError &e) {
        showSnackBar(this, QStringLiteral("删除失败: %1").arg(e.message()));
        return;
    }
    m_model->clearSelection();
    afterWrite(self);
    if (mounted(self))
        showSnackBar(this, QStringLiteral("已清理"), 1000);
}

void QuestionListScreen::clearStaging()
{
    const QList<qint64> ids = m_model->stagingIds();
    if (ids.isEmpty())
        return;
    QPointer<QuestionListScreen> self(this);
    const int n = int(ids.size());
    const bool confirmed = showConfirmDialog(
        this, QStringLiteral("清空预备区（%1 题）？").arg(n),
        QStringLiteral("预备区里的题都还没有答案。\n\n确定后这些题将连同答题记录一起删除，\n"
                       "此操作不可恢复。"),
        QStringLiteral("清空"));
    if (!confirmed || !mounted(self))
        return;
    try {
        DatabaseService::instance().deleteQuestions(ids);
    } catch (const StoreError &e) {
        showSnackBar(this, QStringLiteral("删除失败: %1").arg(e.message()));
        return;
    }
    m_model->clearSelection();
    afterWrite(self);
    if (mounted(self))
        showSnackBar(this, QStringLiteral("预备区已清空（%1 题）").arg(n), 1000);
}

void QuestionListScreen::afterWrite(const QPointer<QuestionListScreen> &self)
{
    const int loads = m_loads;
    // Stored: the counts follow whether or not this screen is still shown.
    const QString refreshError = AppState::instance().tryRefresh();
    if (!mounted(self))
        return;
    // The refresh reloads a shown list through the follower; otherwise load here.
    if (m_loads == loads)
        reloadRows();
    if (!refreshError.isEmpty())
        showSnackBar(this, QStringLiteral("加载失败: %1").arg(refreshError));
}

void QuestionListScreen::showMenu(const QModelIndex &index, const QPoint &globalPos)
{
    if (!index.isValid() || m_model->selectionMode())
        return;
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
    if (event->type() == QEvent::ShortcutOverride && m_model->selectionMode()) {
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_model->selectionMode()) {
        setSelectionMode(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool QuestionListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport())
        return swipeEvent(event) || QWidget::eventFilter(watched, event);
    if (watched != m_list)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::ShortcutOverride && m_model->selectionMode()) {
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
            showMenu(current, m_list->viewport()->mapToGlobal(QPoint(r.left() + 40, r.center().y())));
        }
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QModelIndex current = m_list->currentIndex();
    const bool selecting = m_model->selectionMode();
    if (key == QKeySequence::SelectAll) {
        if (selecting)
            m_model->selectAllShown();
        return true;
    }
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current.isValid())
            onClicked(current, Qt::NoModifier);
        return true;
    case Qt::Key_Delete:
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
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool QuestionListScreen::swipeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_swipe.modifiers = mouse->modifiers();
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        m_spring->stop();
        m_swipe.pressed = index.isValid() && !m_model->selectionMode();
        m_swipe.active = false;
        m_swipe.start = mouse->position().toPoint();
        m_swipe.id = index.isValid() ? index.data(QuestionListModel::IdRole).toLongLong() : -1;
        m_swipe.offset = 0;
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_swipe.pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint delta = mouse->position().toPoint() - m_swipe.start;
        if (!m_swipe.active) {
            // Only towards the start, and more sideways than down: a scroll stays a scroll.
            if (delta.x() > -kSwipeSlop || std::abs(delta.x()) <= std::abs(delta.y()))
                return false;
            m_swipe.active = true;
        }
        m_swipe.offset = std::min(0, delta.x());
        entryDelegate(m_list)->setSwipe(m_swipe.id, m_swipe.offset);
        m_list->viewport()->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_swipe.modifiers = mouse->modifiers();
        if (mouse->button() != Qt::LeftButton || !m_swipe.pressed)
            return false;
        m_swipe.pressed = false;
        if (!m_swipe.active)
            return false;
        m_swipe.active = false;
        const int row = m_model->rowOf(m_swipe.id);
        const int width = QuestionEntryDelegate::cardRect(m_list->viewport()->rect()).width();
        const bool remove = row >= 0 && -m_swipe.offset >= kSwipeThreshold * width;
        // The entry springs back; a deletion shows through the reload that follows it.
        springBack();
        if (remove) {
            const Question q = m_model->at(row);
            QPointer<QuestionListScreen> self(this);
            QTimer::singleShot(0, this, [this, self, q] {
                if (mounted(self))
                    deleteOne(q);
            });
        }
        // Swallowed: the release of a swipe is no tap.
        return true;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        showMenu(m_list->indexAt(menu->pos()), menu->globalPos());
        return true;
    }
    default:
        return false;
    }
}

void QuestionListScreen::springBack()
{
    m_spring->stop();
    const int duration = Motion::duration(220);
    if (duration <= 0 || m_swipe.offset == 0) {
        m_swipe.offset = 0;
        entryDelegate(m_list)->setSwipe(-1, 0);
        m_list->viewport()->update();
        return;
    }
    m_spring->setStartValue(m_swipe.offset);
    m_spring->setEndValue(0.0);
    m_spring->setDuration(duration);
    m_spring->start();
}
