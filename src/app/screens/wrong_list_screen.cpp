/*
 * Shows the wrong-answer book as a filterable list. Subject chips and status chips choose the
 * filters, reload reads the matching entries from the database and hands them to
 * WrongEntriesModel, and WrongTileDelegate paints each row as a card of one fixed height. A new
 * filter replaces the model's rows outright. A refresh under the same filter goes through sync,
 * which turns the difference into removals, insertions and moves so the view keeps its current row
 * and scroll place. RevisionFollower calls updateView, which rebuilds the subject chips from
 * AppState and reloads only when the filter was dropped or the database content stamp moved; a
 * click or Enter on a row opens the detail screen.
 */
#include "wrong_list_screen.h"

#include "app.h"
#include "app_state.h"
#include "revision_follower.h"
#include "screens/wrong_labels.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "text/format_date.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/empty_state.h"
#include "widgets/filter_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/snack_bar.h"
#include "widgets/text_lines.h"
#include "widgets/ui_parts.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

/// The shown entries, merged with each new load by entry id so that views keep their place.
class WrongEntriesModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the invisible root has children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // checkIndex turns away invalid indexes, rows out of range and child indexes before
        // m_rows.at is reached.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const WrongQuestionItem &w = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return w.content;
        case Qt::AccessibleTextRole:
            // The accessible text joins the same pieces the card paints, in the order it paints
            // them: badge, level, subject, status, question, then the date and answers.
            return QStringList { badge(w, index.row()),
                                 WrongLabels::level(w.level),
                                 w.subjectName,
                                 WrongLabels::status(w.status),
                                 w.content,
                                 meta(w) }
                .join(QLatin1Char(' '));
        case WrongListScreen::EntryIdRole:
            return w.id;
        case WrongListScreen::BadgeRole:
            return badge(w, index.row());
        case WrongListScreen::LevelRole:
            return WrongLabels::level(w.level);
        case WrongListScreen::SubjectRole:
            return w.subjectName;
        case WrongListScreen::StatusRole:
            return WrongLabels::status(w.status);
        case WrongListScreen::MetaRole:
            return meta(w);
        // Qt::UserRole carries whether the level is yellow; the delegate uses it to pick the level
        // tag's colours.
        case Qt::UserRole:
            return w.level == WrongLevel::Yellow;
        default:
            return {};
        }
    }

    const WrongQuestionItem &item(int row) const { return m_rows.at(row); }

    /// Another filter: a new set of rows, laid out afresh (no widget exists per row, so that is cheap).
    void setRows(const QList<WrongQuestionItem> &items)
    {
        // The position cache is dropped with the rows, so the new rows' numbers are read afresh
        // when they are painted.
        beginResetModel();
        m_rows = items;
        m_positions.clear();
        endResetModel();
    }

    /// The questions' numbers may have moved (questions came or went): read again when shown.
    void forgetPositions()
    {
        // Only BadgeRole is announced as changed, so views repaint the badges, and badge() reads
        // the numbers again lazily.
        m_positions.clear();
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { WrongListScreen::BadgeRole });
    }

    /// Makes the rows equal to `items` with the fewest changes: runs of rows removed and inserted,
    /// rows moved up, changed rows announced. A reordering too large for that is one reset.
    void sync(const QList<WrongQuestionItem> &items)
    {
        if (m_rows.isEmpty()) {
            // The first load: the list is shared, not copied entry by entry.
            if (!items.isEmpty()) {
                beginInsertRows({}, 0, int(items.size()) - 1);
                m_rows = items;
                endInsertRows();
            }
            return;
        }
        // Phase one removes every row whose id is absent from `items`.
        QSet<qint64> wanted;
        wanted.reserve(items.size());
        for (const WrongQuestionItem &w : items)
            wanted.insert(w.id);
        // Walking upwards from the end keeps the indexes below r valid after each removal, and
        // adjacent unwanted rows go in one removal. Example: ids 1 2 3 4 5 with wanted {1, 4}: r=4
        // removes row 4 (id 5); r=2 grows down to r=1 and removes rows 1–2 (ids 2, 3), leaving 1
        // 4.
        for (int r = int(m_rows.size()) - 1; r >= 0; --r) {
            if (wanted.contains(m_rows.at(r).id))
                continue;
            const int last = r;
            while (r > 0 && !wanted.contains(m_rows.at(r - 1).id))
                --r;
            beginRemoveRows({}, r, last);
            m_rows.remove(r, last - r + 1);
            endRemoveRows();
        }

        // After phase one every remaining row's id is in `items`, so an id found in `present` only
        // needs moving, never inserting.
        QSet<qint64> present;
        present.reserve(m_rows.size());
        for (const WrongQuestionItem &w : std::as_const(m_rows))
            present.insert(w.id);
        // The budget caps the total distance rows may be moved: with 100 items and 100 rows it is
        // 4·200+1000 = 1800; a sync that needs more falls back to one reset.
        qsizetype budget = 4 * (items.size() + m_rows.size()) + 1000;
        for (int i = 0; i < items.size(); ++i) {
            const WrongQuestionItem &want = items.at(i);
            // The row is already in place, so at most its content has changed.
            if (i < m_rows.size() && m_rows.at(i).id == want.id) {
                update(i, want);
                continue;
            }
            // An id not yet present starts a run of new ids; the whole run is inserted at once and
            // the loop resumes after its last row.
            if (!present.contains(want.id)) {
                int last = i;
                while (last + 1 < items.size() && !present.contains(items.at(last + 1).id))
                    ++last;
                beginInsertRows({}, i, last);
                for (int k = i; k <= last; ++k) {
                    m_rows.insert(k, items.at(k));
                    present.insert(items.at(k).id);
                }
                endInsertRows();
                i = last;
                continue;
            }
            // Rows 0..i-1 already equal items 0..i-1 and want.id is present but not at row i, so
            // with distinct ids the scan finds it below i, within m_rows.
            int from = i + 1;
            while (m_rows.at(from).id != want.id)
                ++from;
            // A move is charged by its distance: bringing row 7 up to row 2 spends 5.
            budget -= from - i;
            if (budget < 0) {
                beginResetModel();
                m_rows = items;
                endResetModel();
                return;
            }
            // The destination i lies above `from`, so after the move the row sits exactly at index
            // i.
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            // The moved row may also carry new data, which is announced after the move.
            update(i, want);
        }
    }

private:
    /// The number the subject's question list shows for the same question, so that "第3题" here is
    /// "3" there; the place in this list only when the number could not be read.
    QString badge(const WrongQuestionItem &w, int row) const
    {
        // The cache is keyed by question id, so two entries for the same question share one
        // number.
        auto it = m_positions.constFind(w.questionId);
        if (it == m_positions.cend()) {
            readPositions(row);
            it = m_positions.constFind(w.questionId);
        }
        // A cached 0 means the number is unknown; the badge then shows the row's place, e.g. 第5题
        // for row 4.
        const int number = it != m_positions.cend() ? *it : 0;
        return QStringLiteral("第%1题").arg(number > 0 ? number : row + 1);
    }

    /// The numbers of the rows around `row`, read as they are shown: only a screenful is ever
    /// counted, not the whole book. A failed read leaves the places in this list.
    void readPositions(int row) const
    {
        // The window reaches 20 rows above and 60 below, so scrolling down mostly finds the next
        // rows already cached; ids already in the cache are skipped.
        constexpr int kBefore = 20;
        constexpr int kAfter = 60;
        const int first = std::max(0, row - kBefore);
        const int last = std::min(int(m_rows.size()) - 1, row + kAfter);
        QList<qint64> ids;
        for (int r = first; r <= last; ++r) {
            if (!m_positions.contains(m_rows.at(r).questionId))
                ids.append(m_rows.at(r).questionId);
        }
        QHash<qint64, int> read;
        try {
            // A store error is swallowed: `read` stays empty, and every id gets 0 below.
            read = DatabaseService::instance().questionPositions(ids);
        } catch (const StoreError &) { }
        // 0: unknown, so the place is shown and the read not tried again until the next load.
        for (const qint64 id : std::as_const(ids))
            m_positions.insert(id, read.value(id, 0));
    }

    static QString meta(const WrongQuestionItem &w)
    {
        // A missing answer shows "-". The correct answer is shown as stored here, without the
        // option texts the detail screen adds for multiple choice.
        return QStringLiteral("%1 · 我的答案：%2 / 正确答案：%3")
            .arg(formatDate(w.addedAt), w.userAnswer.value_or(QStringLiteral("-")),
                 w.correctAnswer.value_or(QStringLiteral("-")));
    }

    void update(int row, const WrongQuestionItem &want)
    {
        // An equal item emits nothing, so a reload that changed nothing repaints nothing.
        if (m_rows.at(row) == want)
            return;
        m_rows[row] = want;
        Q_EMIT dataChanged(index(row), index(row));
    }

    // The shown entries, in the order the view shows them.
    QList<WrongQuestionItem> m_rows;
    /// Read lazily for the rows painted (or asked for), by question id.
    mutable QHash<qint64, int> m_positions;
};

namespace {

/// Paints an entry as a card: the position badge, the level tag, the subject and the status on the
/// first line, the question in at most two lines, then the date and both answers. Every card has
/// the same height, so the view lays out ten thousand rows without measuring each.
class WrongTileDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The height depends only on the fonts and constants: the tag line, a gap of 10, two
        // content lines, a gap of 6 and one meta line, plus margins and padding. The index is
        // ignored, which is what setUniformItemSizes on the list relies on.
        const int text = kTagHeight + 10 + 2 * QFontMetrics(contentFont()).lineSpacing() + 6
            + QFontMetrics(metaFont()).lineSpacing();
        return QSize(200, 2 * kMarginY + 2 * kPad + text);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Each card is inset by the margins, so two cards are 2·kMarginY = 12 px apart.
        const QRect card = option.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
        const bool focused = option.state & QStyle::State_HasFocus;
        const bool hovered = option.state & QStyle::State_MouseOver;
        if (focused) {
            // As the app's focus ring draws it around a control.
            p->setPen(QPen(Colors::Teal, 2));
            p->setBrush(Qt::NoBrush);
            // The focus outline lies 3 px outside the card with a radius grown by 3, so its
            // corners stay concentric with the card's.
            p->drawRoundedRect(QRectF(card).adjusted(-3, -3, 3, 3), Metrics::Radius + 3, Metrics::Radius + 3);
        }
        p->setPen(QPen(Colors::CardBorder, 1));
        p->setBrush(hovered ? Colors::Hover : Colors::Card);
        // The half-pixel inset puts the 1 px border on whole pixels, so antialiasing does not blur
        // it.
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::Radius, Metrics::Radius);

        const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);
        int x = inner.left();
        const int y = inner.top();
        // tag() returns its width; the gaps after the badge (6) and after the level tag (8)
        // advance x along the first line.
        x += tag(p, QPoint(x, y), index.data(WrongListScreen::BadgeRole).toString(), Colors::Teal,
                 Colors::White)
            + 6;
        const bool yellow = index.data(Qt::UserRole).toBool();
        x += tag(p, QPoint(x, y), index.data(WrongListScreen::LevelRole).toString(),
                 yellow ? Colors::YellowPale : Colors::RedPale, yellow ? Colors::YellowDark : Colors::RedDark)
            + 8;

        const QFont small = metaFont();
        const QFontMetrics sm(small);
        p->setFont(small);
        p->setPen(Colors::TextSecondary);
        const QString status = index.data(WrongListScreen::StatusRole).toString();
        // The status is measured and painted first at the right edge, so the subject gets whatever
        // width is left.
        const int statusWidth = sm.horizontalAdvance(status);
        p->drawText(QRect(inner.right() - statusWidth, y, statusWidth + 1, kTagHeight),
                    Qt::AlignRight | Qt::AlignVCenter, status);
        // The subject fills the space between the tags and the status, less an 8 px gap, elided at
        // the right; at 10 px or less it is left out.
        const int subjectWidth = inner.right() - statusWidth - 8 - x;
        if (subjectWidth > 10)
            p->drawText(QRect(x, y, subjectWidth, kTagHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        sm.elidedText(index.data(WrongListScreen::SubjectRole).toString(), Qt::ElideRight,
                                      subjectWidth));

        int lineY = y + kTagHeight + 10;
        const QFont content = contentFont();
        const int contentLine = QFontMetrics(content).lineSpacing();
        p->setFont(content);
        p->setPen(Colors::Text);
        for (const QString &line :
             TextLines::wrap(index.data(Qt::DisplayRole).toString(), content, inner.width(), 2)) {
            p->drawText(QRect(inner.left(), lineY, inner.width(), contentLine),
                        Qt::AlignLeft | Qt::AlignVCenter, line);
            lineY += contentLine;
        }
        // The meta line's y is recomputed from fixed values, so a one-line question leaves the
        // same gap and every card matches sizeHint.
        lineY = y + kTagHeight + 10 + 2 * contentLine + 6;
        p->setFont(small);
        p->setPen(Colors::TextSecondary);
        p->drawText(
            QRect(inner.left(), lineY, inner.width(), sm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
            sm.elidedText(index.data(WrongListScreen::MetaRole).toString(), Qt::ElideRight, inner.width()));
        p->restore();
    }

private:
    static constexpr int kMarginX = 16;
    static constexpr int kMarginY = 6;
    static constexpr int kPad = 14;
    static constexpr int kTagHeight = 22;

    static QFont contentFont() { return Theme::font(15); }
    static QFont metaFont() { return Theme::font(12); }

    /// A small rounded tag; returns its width.
    static int tag(QPainter *p, const QPoint &at, const QString &text, const QColor &background,
                   const QColor &foreground)
    {
        const QFont font = Theme::font(12, QFont::Medium);
        // The tag is the text's advance plus 7 px on each side, and 1 px shorter than kTagHeight
        // at the top and at the bottom.
        const int width = QFontMetrics(font).horizontalAdvance(text) + 14;
        const QRectF r(at.x(), at.y() + 1, width, kTagHeight - 2);
        p->setPen(Qt::NoPen);
        p->setBrush(background);
        p->drawRoundedRect(r, 5, 5);
        p->setFont(font);
        p->setPen(foreground);
        p->drawText(r, Qt::AlignCenter, text);
        return width;
    }
};

/// The subject chips, scrolling once they wrap onto more than a few rows.
class ChipArea : public QScrollArea
{
public:
    explicit ChipArea(QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        // A fixed vertical policy with height-for-width makes the layout ask heightForWidth for
        // the height of the wrapped chips.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    int heightForWidth(int width) const override
    {
        // The flow's height at this width, capped at kMaxHeight; past the cap the chips scroll.
        const int content = widget() ? widget()->heightForWidth(width) : 0;
        return std::min(content, kMaxHeight);
    }
    // The hint uses at least 300 px of width, so a narrow area that is not yet laid out does not
    // report a tall height.
    QSize sizeHint() const override { return QSize(300, heightForWidth(std::max(width(), 300))); }
    QSize minimumSizeHint() const override { return QSize(100, 0); }

private:
    // Three rows of chips, then the rest scrolls.
    static constexpr int kMaxHeight = 3 * 34 + 2 * 8;
};

FilterChip *chip(const QString &label, const QString &objectName, QWidget *parent)
{
    auto *c = new FilterChip(label, parent);
    c->setObjectName(objectName);
    return c;
}

// A null status stands for no status filter (全部状态); the other strings become the status filter
// that is passed to the store.
const struct
{
    const char *objectName;
    const char *label;
    const char *status;
} kStatusChips[] = {
    { "statusChipAll", "全部状态", nullptr },
    { "statusChipPending", "待复习", "pending" },
    { "statusChipReviewed", "已复习", "reviewed" },
    { "statusChipMastered", "已掌握", "mastered" },
};
} // namespace

WrongListScreen::WrongListScreen(std::optional<qint64> subjectId, bool asTab, QWidget *parent)
    : QWidget(parent)
    , m_subject(subjectId)
{
    setObjectName(QStringLiteral("wrongListScreen"));
    auto *bar = new AppBar(QStringLiteral("Tarnvik"), this);
    // The app's name is no word a student knows: say what the book is.
    bar->setSubtitle(QStringLiteral("错题本"));
    bar->setToolTip(QStringLiteral("Tarnvik 错题本：练习做错、背诵没背出的题都在这里"));
    // As a tab the screen shows no back button.
    bar->setBackVisible(!asTab);
    QVBoxLayout *root = screenFrame(this, bar);

    auto *filters = new QVBoxLayout;
    filters->setContentsMargins(Metrics::PagePadding - 2, 10, Metrics::PagePadding - 2, 4);
    filters->setSpacing(8);
    auto *area = new ChipArea(this);
    area->setObjectName(QStringLiteral("subjectChips"));
    m_chipArea = area;
    // Only 全部科目 exists at first; syncSubjectChips adds one chip per subject into the same flow.
    m_subjectArea = new QWidget(area);
    m_subjectFlow = new FlowLayout(m_subjectArea, 8);
    m_allSubjects = chip(QStringLiteral("全部科目"), QStringLiteral("subjectChipAll"), m_subjectArea);
    m_subjectFlow->addWidget(m_allSubjects);
    connect(m_allSubjects, &FilterChip::clicked, this, [this] { setSubjectFilter(std::nullopt); });
    area->setWidget(m_subjectArea);
    filters->addWidget(area);

    auto *statusRow = new QWidget(this);
    statusRow->setObjectName(QStringLiteral("statusChips"));
    auto *statusFlow = new FlowLayout(statusRow, 8);
    for (const auto &s : kStatusChips) {
        FilterChip *c = chip(QString::fromUtf8(s.label), QLatin1String(s.objectName), statusRow);
        const std::optional<QString> status
            = s.status ? std::optional<QString>(QLatin1String(s.status)) : std::nullopt;
        // The status is also stored as a chip property, invalid for 全部状态, so updateChipSelection
        // can compare each chip with m_status.
        c->setProperty("status", status ? QVariant(*status) : QVariant());
        connect(c, &FilterChip::clicked, this, [this, status] { setStatusFilter(status); });
        statusFlow->addWidget(c);
        m_statusChips.append(c);
    }
    filters->addWidget(statusRow);
    root->addLayout(filters);

    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("wrongList"));
    // The focused entry is outlined by the delegate, not the whole list.
    m_list->setProperty("focusRing", false);
    m_list->setFrameShape(QFrame::NoFrame);
    // Uniform sizes let the view lay out every row from one sizeHint, which the delegate keeps the
    // same for all rows.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(24);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // There is no selection: the delegate outlines only the current index, and click and Enter act
    // on that index.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    // WA_Hover on the viewport makes State_MouseOver reach the delegate, which paints the hover
    // colour with it.
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: 0; }"));
    m_list->viewport()->setAutoFillBackground(false);
    m_model = new WrongEntriesModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new WrongTileDelegate(m_list));
    // The filter catches plain Enter on the list; see eventFilter.
    m_list->installEventFilter(this);
    // One click opens an entry, as a tap does everywhere else in the app.
    connect(m_list, &QListView::clicked, this, &WrongListScreen::openEntry);
    m_body->addWidget(m_list);

    m_empty = new EmptyState(QStringLiteral("menu_book"), QStringLiteral("还没有错题，去导入题目开始练习吧"),
                             {}, {}, m_body);
    m_empty->setObjectName(QStringLiteral("wrongEmptyState"));
    m_emptyPage = centredBox(m_empty, m_body);
    m_body->addWidget(m_emptyPage);
    // The empty page stays up until a reload switches to the list.
    m_body->setCurrentWidget(m_emptyPage);

    setFocusProxy(m_list);
    updateChipSelection();
    // The constructor loads no rows itself; they arrive when the follower calls updateView.
    m_follower = new RevisionFollower(this, [this] { updateView(); });
}

WrongListScreen::~WrongListScreen() = default;

QAbstractItemModel *WrongListScreen::entriesModel() const
{
    return m_model;
}

void WrongListScreen::setSubjectFilter(std::optional<qint64> subjectId)
{
    // Picking the filter already in force does nothing, so the list and its place stay; a
    // different filter goes through reload(true), a full reset.
    if (subjectId == m_subject)
        return;
    m_subject = subjectId;
    updateChipSelection();
    reload(true);
}

void WrongListScreen::setStatusFilter(const std::optional<QString> &status)
{
    // As for subjects: the same status does nothing, a new one resets the rows.
    if (status == m_status)
        return;
    m_status = status;
    updateChipSelection();
    reload(true);
}

void WrongListScreen::updateView()
{
    // The filter is saved first, because syncSubjectChips clears m_subject when its subject is
    // gone; the comparison below detects that case.
    const std::optional<qint64> subject = m_subject;
    syncSubjectChips();
    // A deleted subject drops its filter: that is another set of rows.
    if (subject == m_subject && m_readStamp == DatabaseService::instance().contentStamp())
        return;
    // A dropped filter resets the rows; otherwise the changed stamp leads to a sync that keeps the
    // view's place.
    reload(subject != m_subject);
}

void WrongListScreen::syncSubjectChips()
{
    const QList<Subject> &subjects = AppState::instance().subjects();
    // Nothing is rebuilt while the subject list equals the one shown.
    if (subjects == m_shownSubjects)
        return;
    m_shownSubjects = subjects;
    QHash<qint64, FilterChip *> kept;
    QList<QWidget *> order { m_allSubjects };
    for (const Subject &s : subjects) {
        // A subject without an id is keyed by 0.
        const qint64 id = s.id.value_or(0);
        // take() removes each reused chip from m_subjectChips, so whatever is left there after the
        // loop belongs to subjects no longer listed.
        FilterChip *c = m_subjectChips.take(id);
        if (!c) {
            c = chip(s.name, QStringLiteral("subjectChip"), m_subjectArea);
            c->setProperty("subjectId", id);
            connect(c, &FilterChip::clicked, this, [this, id] { setSubjectFilter(id); });
        }
        c->setLabel(s.name);
        kept.insert(id, c);
        order.append(c);
    }
    for (FilterChip *gone : std::as_const(m_subjectChips)) {
        // A chip that is gone leaves the flow and is hidden at once; deleteLater leaves its
        // destruction to the event loop.
        m_subjectFlow->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_subjectChips = kept;
    // Chips are moved into the order of `subjects` one position at a time, touching only those not
    // already in place; 全部科目 stays first.
    for (int i = 0; i < order.size(); ++i) {
        QWidget *w = order.at(i);
        QLayoutItem *at = m_subjectFlow->itemAt(i);
        if (at && at->widget() == w)
            continue;
        m_subjectFlow->removeWidget(w);
        m_subjectFlow->insertWidget(i, w);
        w->show();
    }
    // A subject deleted meanwhile can no longer filter the book.
    if (m_subject && !m_subjectChips.contains(*m_subject))
        m_subject.reset();
    updateChipSelection();
    // The number of chip rows may have changed, so the area's height is asked for again.
    m_chipArea->updateGeometry();
}

void WrongListScreen::updateChipSelection()
{
    // A 全部 chip is selected when its filter is empty; otherwise the chip whose id or status equals
    // the filter is.
    m_allSubjects->setSelected(!m_subject);
    for (auto it = m_subjectChips.cbegin(); it != m_subjectChips.cend(); ++it)
        it.value()->setSelected(m_subject == it.key());
    for (FilterChip *c : std::as_const(m_statusChips)) {
        const QVariant status = c->property("status");
        c->setSelected(status.isValid() ? m_status == status.toString() : !m_status);
    }
}

void WrongListScreen::reload(bool newFilter)
{
    QList<WrongQuestionItem> items;
    // The stamp is taken before the read and kept only once the read succeeded, so a change made
    // during the read makes the stamps differ and the next updateView reloads.
    m_readStamp.reset();
    try {
        const auto stamp = DatabaseService::instance().contentStamp();
        items = DatabaseService::instance().getWrongQuestions(m_status, m_subject);
        m_readStamp = stamp;
    } catch (const StoreError &e) {
        // Not the empty book: the student must not read a failure as "no wrong answers".
        const QString message = QStringLiteral("加载失败: %1").arg(e.message());
        // On failure the model is emptied, and a new failure page replaces any earlier one in the
        // stack and is shown.
        m_model->sync({});
        delete m_failurePage;
        auto *failure = new EmptyState(QStringLiteral("error_outline"), message, {}, {}, m_body);
        failure->setObjectName(QStringLiteral("wrongLoadError"));
        m_failurePage = centredBox(failure, m_body);
        m_body->addWidget(m_failurePage);
        m_body->setCurrentWidget(m_failurePage);
        showSnackBar(this, message);
        return;
    }
    // A new filter resets the rows. A refresh under the same filter syncs them and marks the
    // badges for rereading, since the questions' numbers may have moved.
    if (newFilter) {
        m_model->setRows(items);
    } else {
        m_model->sync(items);
        m_model->forgetPositions();
    }
    m_body->setCurrentWidget(items.isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_list));
    // When nothing is current yet, as after the first load or a reset, row 0 becomes current so
    // that the keyboard lands on a card.
    if (!m_list->currentIndex().isValid() && !items.isEmpty())
        m_list->setCurrentIndex(m_model->index(0));
}

void WrongListScreen::openEntry(const QModelIndex &index)
{
    // Indexes that are invalid or come from another model are ignored before item() reads m_rows.
    if (!index.isValid() || index.model() != m_model)
        return;
    openWrongDetailScreen(this, m_model->item(index.row()));
}

bool WrongListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Return or Enter with no modifier opens the entry and is consumed; keys with
        // modifiers pass on to the list.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            openEntry(m_list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
