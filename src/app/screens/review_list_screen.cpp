/*
 * Lists the questions due for review as painted cards. Above them, a banner shows the count and a
 * start-all button; when nothing is due, an empty state replaces both. reloadRows reads the due
 * questions from the database service, hands the model the subject names from the app state and
 * syncs the model. Sync turns the new list into row removals, moves, updates and inserts rather
 * than a reset, so the view keeps its scroll position and current card. Rows load on the first
 * show and then whenever the RevisionFollower calls back. A click, Enter, the button or Ctrl+Enter
 * push a VoiceQuizScreen over a "today" subject with the chosen ids.
 */
#include "review_list_screen.h"

#include "app_state.h"
#include "revision_follower.h"
#include "screens/voice_quiz_screen.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/mastery_tag.h"
#include "widgets/navigator.h"
#include "widgets/ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

/// One due question as a card: its content on at most two lines, the second cut with an ellipsis;
/// below, the mastery tag and how often it was recited; a chevron at the end. Painted, not built of
/// widgets, so that hundreds of due questions open at once.
class DueCardDelegate : public QStyledItemDelegate
{
public:
    // The three fonts are built once and reused for every card.
    explicit DueCardDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_content(Theme::font(Metrics::Body))
        , m_tag(Theme::font(12, QFont::Medium))
        , m_caption(Theme::font(Metrics::Caption))
    { }

    // The row height depends only on whether the content needs one line or two.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = m_view->viewport()->width();
        const QFontMetrics fm(m_content);
        // Two lines unless the whole text fits on one; no more than that can be shown. No character
        // is wider than an ideograph, nor narrower than half one: most texts need no measuring.
        const QString text = index.data().toString();
        const int room = textWidth(width);
        const qsizetype em = m_content.pixelSize();
        int lines = 2;
        // Example with a 300 px room and a 16 px em: 18 characters need at most 288 px and take
        // one line without measuring. 40 characters need at least 320 px and take two. Thirty
        // characters fall between, so the text is measured.
        if (text.size() * em <= room)
            lines = 1;
        else if (text.size() * em / 2 <= room)
            lines = fm.horizontalAdvance(text.left(room)) > room ? 2 : 1;
        // Padding, the text lines, the gap, the tag row, padding again and the gap below. With 20
        // px line spacing, two lines give 13 + 40 + 8 + 22 + 13 + 10 = 106 px.
        return { width, kPad + lines * fm.lineSpacing() + kRowGap + kTagHeight + kPad + kBelow };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The card is inset by kSide on both sides and by kBelow at the bottom, which leaves the
        // gap between cards. The half pixels keep the 1 px border sharp.
        const QRectF card = QRectF(option.rect).adjusted(kSide + 0.5, 0.5, -kSide - 0.5, -kBelow - 0.5);
        // Hover state arrives only because the constructor turns on mouse tracking and WA_Hover on
        // the viewport.
        const bool hovered = option.state & QStyle::State_MouseOver;
        p->setPen(QPen(Colors::CardBorder, 1));
        p->setBrush(hovered ? Colors::Hover : Colors::Card);
        p->drawRoundedRect(card, Metrics::Radius, Metrics::Radius);
        // The keyboard's current card wears the focus ring.
        if ((option.state & QStyle::State_HasFocus) && m_view->hasFocus()) {
            // Drawn 2 px outside the card so it does not cover the border.
            p->setPen(QPen(Colors::Teal, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(card.adjusted(-2, -2, 2, 2), Metrics::Radius + 2, Metrics::Radius + 2);
        }

        const int left = int(card.left()) + 16;
        const int width = textWidth(option.rect.width());
        const QFontMetrics fm(m_content);
        p->setFont(m_content);
        p->setPen(Colors::Text);
        // simplified() folds newlines and runs of spaces, so the content lays out as one
        // paragraph.
        const QString text = index.data().toString().simplified();
        QTextLayout layout(text, m_content);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        layout.beginLayout();
        // Only the first line is laid out; where it ends tells where the second line starts.
        QTextLine first = layout.createLine();
        int y = int(card.top()) + kPad;
        if (first.isValid()) {
            first.setLineWidth(width);
            first.setPosition(QPointF(0, 0));
            // rest is the index of the first character that did not fit on the first line.
            const int rest = first.textStart() + first.textLength();
            layout.endLayout();
            layout.draw(p, QPointF(left, y));
            // Everything after the first line is squeezed onto one more line, cut with an ellipsis
            // at the width.
            if (rest < text.size()) {
                y += fm.lineSpacing();
                p->drawText(QPoint(left, y + fm.ascent()),
                            fm.elidedText(text.mid(rest), Qt::ElideRight, width));
            }
        } else {
            layout.endLayout();
        }
        // y is now below the last drawn line, plus the gap before the tag row.
        y += fm.lineSpacing() + kRowGap;

        const int mastery = index.data(DueQuestionModel::MasteryRole).toInt();
        // The tag's background is its text colour at an alpha of 36 out of 255.
        const QColor color = masteryColor(mastery);
        QColor pale = color;
        pale.setAlpha(36);
        const QString label = masteryLabel(mastery);
        const QFontMetrics tagMetrics(m_tag);
        // The pill is as wide as its label plus 8 px on each side, with a corner radius of half
        // its height.
        const QRectF tag(left, y, tagMetrics.horizontalAdvance(label) + 16, kTagHeight);
        p->setPen(Qt::NoPen);
        p->setBrush(pale);
        p->drawRoundedRect(tag, kTagHeight / 2.0, kTagHeight / 2.0);
        p->setFont(m_tag);
        p->setPen(color);
        p->drawText(tag, Qt::AlignCenter, label);
        p->setFont(m_caption);
        p->setPen(Colors::TextSecondary);
        // The subject first: a day's list mixes them, and the count matters less.
        const QString count
            = QStringLiteral("已背 %1 次").arg(index.data(DueQuestionModel::ReviewCountRole).toInt());
        const QString subject = index.data(DueQuestionModel::SubjectRole).toString();
        const QFontMetrics captionMetrics(m_caption);
        // The caption fills the space from 8 px after the tag to the end of the text column.
        const int room = int(left + width - tag.right() - 8);
        // Only the subject is elided, so the count stays whole. Without a subject the count stands
        // alone. std::max keeps the width from going negative.
        p->drawText(
            QRectF(tag.right() + 8, y, room, kTagHeight), Qt::AlignVCenter | Qt::AlignLeft,
            subject.isEmpty()
                ? count
                : captionMetrics.elidedText(
                      subject, Qt::ElideRight,
                      std::max(0, room - captionMetrics.horizontalAdvance(QStringLiteral(" · ") + count)))
                    + QStringLiteral(" · ") + count);

        // The chevron is rendered at the painting device's pixel ratio, so it stays sharp on
        // high-density screens; without a device the ratio is 1.
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const QPixmap chevron = Icons::pixmap(QStringLiteral("chevron_right"), kChevron, Colors::Grey, dpr);
        // 10 px in from the card's right edge and centred vertically on it.
        p->drawPixmap(QPointF(card.right() - 10 - kChevron, card.center().y() - kChevron / 2.0), chevron);
        p->restore();
    }

private:
    static constexpr int kSide = Metrics::PagePadding;
    static constexpr int kBelow = 10;
    static constexpr int kPad = 13;
    static constexpr int kRowGap = 8;
    static constexpr int kTagHeight = 22;
    static constexpr int kChevron = 24;

    // Row width less both side insets, the 16 px text inset, the 10 px chevron inset, the chevron
    // and an 8 px gap. It never drops below 40.
    static int textWidth(int rowWidth) { return std::max(40, rowWidth - 2 * kSide - 16 - 10 - kChevron - 8); }

    QListView *m_view;
    QFont m_content;
    QFont m_tag;
    QFont m_caption;
};
} // namespace

ReviewListScreen::ReviewListScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reviewListScreen"));
    auto *bar = new AppBar(QStringLiteral("今日背诵"), this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    // Hidden until a load fails; reloadRows shows and hides it.
    m_error = textLabel(QString(), Metrics::Small, QFont::Normal, Colors::Red, this);
    m_error->setObjectName(QStringLiteral("reviewLoadError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(Metrics::PagePadding, 12, Metrics::PagePadding, 0);
    m_error->hide();
    root->addWidget(m_error);

    // The teal banner: count, schedule, start-all.
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("reviewBanner"));
    // Lets a style sheet paint the frame's own background.
    banner->setAttribute(Qt::WA_StyledBackground);
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(18, 14, 14, 14);
    bannerRow->setSpacing(12);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(4);
    // Its text is set in reloadRows, from the number of due questions.
    m_bannerTitle = textLabel(QString(), Metrics::TitleMedium, QFont::DemiBold, Colors::White, banner);
    m_bannerTitle->setObjectName(QStringLiteral("reviewBannerTitle"));
    bannerTexts->addWidget(m_bannerTitle);
    QLabel *schedule = textLabel(QStringLiteral("按艾宾浩斯周期 1/2/4/7/15 天安排"), 12, QFont::Normal,
                                 QColor(255, 255, 255, 215), banner);
    schedule->setWordWrap(true);
    bannerTexts->addWidget(schedule);
    bannerRow->addLayout(bannerTexts, 1);
    m_startAll = new QPushButton(QStringLiteral("开始连背"), banner);
    m_startAll->setObjectName(QStringLiteral("startAllButton"));
    m_startAll->setToolTip(QStringLiteral("开始连背 (Ctrl+Enter)"));
    m_startAll->setCursor(Qt::PointingHandCursor);
    // A teal ring would vanish on the teal banner.
    m_startAll->setProperty("focusColor", QColor(Colors::White));
    bannerRow->addWidget(m_startAll, 0, Qt::AlignVCenter);
    // The banner's margins belong to the part that hides when nothing is due.
    m_banner = new QWidget(this);
    auto *bannerMargins = new QVBoxLayout(m_banner);
    bannerMargins->setContentsMargins(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 12);
    bannerMargins->addWidget(banner);
    root->addWidget(m_banner);

    // The model is owned by the screen, not by the list.
    m_model = new DueQuestionModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("reviewList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new DueCardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // Mouse tracking and WA_Hover give the delegate State_MouseOver for the card under the
    // pointer.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The current card draws its own ring.
    m_list->setProperty("focusRing", false);
    root->addWidget(m_list, 1);
    // One card opens a run of just its question. A row without an id yields 0 from the invalid
    // QVariant.
    auto openRow = [this](const QModelIndex &index) {
        openReview({ index.data(DueQuestionModel::IdRole).toLongLong() });
    };
    connect(m_list, &QListView::clicked, this, openRow);
    connect(m_list, &QListView::activated, this, [this, openRow](const QModelIndex &index) {
        // Enter; a double click already opened the run with its first click.
        if (m_list->hasFocus() && Navigator::isMounted(this) && isVisible())
            openRow(index);
    });

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("reviewEmpty"));
    auto *emptyCol = new QVBoxLayout(m_empty);
    emptyCol->setContentsMargins(24, 24, 24, 24);
    emptyCol->setSpacing(10);
    emptyCol->addStretch(1);
    // Shown with the text below in place of the banner and list when nothing is due.
    QLabel *party = textLabel(QStringLiteral("🎉"), 56, QFont::Normal, Colors::Text, m_empty);
    party->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(party);
    QLabel *none = textLabel(QStringLiteral("今日没有待复习的题目"), Metrics::Body, QFont::Medium,
                             Colors::TextSecondary, m_empty);
    none->setObjectName(QStringLiteral("reviewEmptyTitle"));
    none->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(none);
    QLabel *hint = textLabel(QStringLiteral("去语音背诵新题，背完会自动排进复习计划"), Metrics::Caption,
                             QFont::Normal, Colors::Grey, m_empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyCol->addWidget(hint);
    emptyCol->addStretch(2);
    root->addWidget(m_empty, 1);

    // Every listed question, in the list's order, becomes one run.
    connect(m_startAll, &QPushButton::clicked, this, [this] { openReview(listedIds()); });
    // Ctrl with either Return or the keypad's Enter starts the run, but only while focus is
    // somewhere inside this screen.
    auto *startKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    startKey->setContext(Qt::WidgetWithChildrenShortcut);
    auto *startKeypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    startKeypad->setContext(Qt::WidgetWithChildrenShortcut);
    for (QShortcut *key : { startKey, startKeypad }) {
        connect(key, &QShortcut::activated, this, [this] {
            // With no rows the keys do nothing.
            if (m_model->rowCount() > 0)
                openReview(listedIds());
        });
    }

    // All three stay hidden until the first load decides which ones to show.
    m_banner->hide();
    m_list->hide();
    m_empty->hide();
    // Loaded when shown, and again whenever a refresh lands while shown or before it is shown again:
    // a run that recorded answers (or was replaced by one in another mode) leaves no stale entries.
    m_follower = new RevisionFollower(this, [this] { reloadRows(); });
}

ReviewListScreen::~ReviewListScreen() = default;

// The ids in model order, skipping any row without an id.
QList<qint64> ReviewListScreen::listedIds() const
{
    QList<qint64> ids;
    ids.reserve(m_model->questions().size());
    for (const Question &q : m_model->questions()) {
        if (q.id)
            ids.append(*q.id);
    }
    return ids;
}

// Only the first show loads directly; later loads come through the follower.
void ReviewListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Before the app state's first refresh the follower has nothing to follow.
    if (!m_loaded)
        reloadRows();
}

// On a store error, the old rows, banner and empty state stay as they were, and only the message
// appears. m_loaded is still set, so showing the screen again does not retry.
void ReviewListScreen::reloadRows()
{
    QList<Question> due;
    try {
        due = DatabaseService::instance().getDueQuestions();
    } catch (const StoreError &e) {
        // The list of the last good load stays below the message.
        m_error->setText(QStringLiteral("加载失败: %1").arg(e.message()));
        m_error->show();
        m_loaded = true;
        return;
    }
    m_loaded = true;
    m_error->hide();
    QHash<qint64, QString> names;
    for (const Subject &s : AppState::instance().subjects())
        names.insert(s.id.value_or(0), s.name);
    // Names are set before sync: existing rows are told their subject changed, and inserted rows
    // read the new names.
    m_model->setSubjectNames(std::move(names));
    m_model->sync(due);
    const bool any = !due.isEmpty();
    m_bannerTitle->setText(QStringLiteral("今日该背 %1 题").arg(due.size()));
    m_banner->setVisible(any);
    m_list->setVisible(any);
    m_empty->setVisible(!any);
}

// Does nothing outside a Navigator or with no ids. The run gets a subject with id -1 named for
// today's list; with the ids given, it is exactly those questions in that order.
void ReviewListScreen::openReview(const QList<qint64> &ids)
{
    Navigator *nav = Navigator::of(this);
    if (!nav || ids.isEmpty())
        return;
    Subject today;
    today.id = -1;
    today.name = QStringLiteral("今日背诵");
    today.createdAt = QString();
    nav->push(new VoiceQuizScreen(today, std::nullopt, ids), QStringLiteral("VoiceQuizScreen"),
              VoiceQuizScreen::routeArguments(today, std::nullopt, ids));
}

// An identical map emits nothing. Otherwise one dataChanged covers every row, for SubjectRole
// only.
void DueQuestionModel::setSubjectNames(QHash<qint64, QString> names)
{
    if (names == m_subjectNames)
        return;
    m_subjectNames = std::move(names);
    if (!m_questions.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_questions.size()) - 1), { SubjectRole });
}

// A flat list: only the invalid root parent has rows.
int DueQuestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_questions.size());
}

// The display and accessible texts are both the question's content. IdRole is an invalid QVariant
// for a question without an id. SubjectRole is empty for a subject with no known name.
QVariant DueQuestionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Question &q = m_questions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return q.content;
    case IdRole:
        return q.id ? QVariant(*q.id) : QVariant();
    case MasteryRole:
        return q.mastery;
    case ReviewCountRole:
        return q.reviewCount;
    case SubjectRole:
        return m_subjectNames.value(q.subjectId);
    default:
        return {};
    }
}

// Adds names for the custom roles to the default ones.
QHash<int, QByteArray> DueQuestionModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "questionId");
    names.insert(MasteryRole, "mastery");
    names.insert(ReviewCountRole, "reviewCount");
    names.insert(SubjectRole, "subject");
    return names;
}

// Brings m_questions to `questions` with fine-grained signals, in two passes. Example: current A B
// C D, new C A E. Pass one removes D, then B, leaving A C. Pass two moves C up from row 1 to row
// 0, keeps A in place at row 1 and inserts E at row 2.
void DueQuestionModel::sync(const QList<Question> &questions)
{
    QSet<qint64> wanted;
    for (const Question &q : questions)
        wanted.insert(q.id.value_or(0));
    // Rows that went, from the end so that the rows before keep their numbers.
    for (int row = int(m_questions.size()) - 1; row >= 0; --row) {
        if (wanted.contains(m_questions.at(row).id.value_or(0)))
            continue;
        int first = row;
        while (first > 0 && !wanted.contains(m_questions.at(first - 1).id.value_or(0)))
            --first;
        beginRemoveRows({}, first, row);
        m_questions.remove(first, row - first + 1);
        endRemoveRows();
        row = first;
    }
    // Then row by row in the new order: in place, moved up from further down, or new.
    for (int row = 0; row < questions.size(); ++row) {
        const Question &q = questions.at(row);
        // A row already in place is rewritten, and signalled, only when its question differs.
        if (row < m_questions.size() && m_questions.at(row).id == q.id) {
            if (!(m_questions.at(row) == q)) {
                m_questions[row] = q;
                Q_EMIT dataChanged(index(row), index(row));
            }
            continue;
        }
        // Only rows below are searched: every row above already matches the new order.
        int from = -1;
        for (int r = row + 1; r < m_questions.size(); ++r) {
            if (m_questions.at(r).id == q.id) {
                from = r;
                break;
            }
        }
        if (from >= 0) {
            // from is always greater than row here, so moving it to row is a valid upward move.
            beginMoveRows({}, from, from, {}, row);
            m_questions.move(from, row);
            endMoveRows();
            if (!(m_questions.at(row) == q)) {
                m_questions[row] = q;
                Q_EMIT dataChanged(index(row), index(row));
            }
        } else {
            // An id not yet listed is inserted at its place in the new order.
            beginInsertRows({}, row, row);
            m_questions.insert(row, q);
            endInsertRows();
        }
    }
}
