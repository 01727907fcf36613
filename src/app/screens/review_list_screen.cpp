#include "review_list_screen.h"

#include "app_state.h"
#include "revision_follower.h"
#include "screens/voice_quiz_screen.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/icon_label.h"
#include "widgets/mastery_tag.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color,
              QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return l;
}

/// Text wrapped to at most two lines, the second cut with an ellipsis when more would follow.
class ClampedText : public QWidget
{
public:
    explicit ClampedText(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFont(Theme::font(Metrics::Body));
    }

    void setText(const QString &text)
    {
        // Line breaks of a long question would waste the two lines.
        m_text = text.simplified();
        setAccessibleName(m_text);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return std::min(lineCount(width), kMaxLines) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override { return { 240, heightForWidth(width() > 0 ? width() : 240) }; }
    QSize minimumSizeHint() const override { return { 40, fontMetrics().lineSpacing() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(Colors::Text);
        const QFontMetrics fm = fontMetrics();
        QTextLayout layout(m_text, font());
        layout.setTextOption(textOption());
        layout.beginLayout();
        int y = 0;
        for (int i = 0; i < kMaxLines; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width());
            const bool last = i == kMaxLines - 1;
            const int rest = line.textStart() + line.textLength();
            if (last && rest < m_text.size()) {
                const QString tail = fm.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width());
                p.drawText(QPoint(0, y + fm.ascent()), tail);
            } else {
                line.draw(&p, QPointF(0, y));
            }
            y += fm.lineSpacing();
        }
        layout.endLayout();
    }

private:
    static constexpr int kMaxLines = 2;

    static QTextOption textOption()
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }
    int lineCount(int width) const
    {
        QTextLayout layout(m_text, font());
        layout.setTextOption(textOption());
        layout.beginLayout();
        int lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines <= kMaxLines;
             line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            ++lines;
        }
        layout.endLayout();
        return std::max(1, lines);
    }

    QString m_text;
};
} // namespace

ReviewListScreen::ReviewListScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reviewListScreen"));
    Theme::markPage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new AppBar(QStringLiteral("今日背诵"), this);
    bar->setBackVisible(true);
    root->addWidget(bar);

    m_error = label(QString(), Metrics::Small, QFont::Normal, Colors::Red, this);
    m_error->setObjectName(QStringLiteral("reviewLoadError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(Metrics::PagePadding, 12, Metrics::PagePadding, 0);
    m_error->hide();
    root->addWidget(m_error);

    // The teal banner: count, schedule, start-all.
    auto *banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("reviewBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(QStringLiteral("QFrame#reviewBanner { background: qlineargradient(x1:0, y1:0, "
                                         "x2:1, y2:1, stop:0 #009688, stop:1 #26A69A);"
                                         " border-radius: 12px; }"));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(18, 14, 14, 14);
    bannerRow->setSpacing(12);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(4);
    m_bannerTitle = label(QString(), Metrics::TitleMedium, QFont::DemiBold, Colors::White, banner);
    m_bannerTitle->setObjectName(QStringLiteral("reviewBannerTitle"));
    bannerTexts->addWidget(m_bannerTitle);
    QLabel *schedule = label(QStringLiteral("按艾宾浩斯周期 1/2/4/7/15 天安排"), 12, QFont::Normal,
                             QColor(255, 255, 255, 215), banner);
    schedule->setWordWrap(true);
    bannerTexts->addWidget(schedule);
    bannerRow->addLayout(bannerTexts, 1);
    m_startAll = new QPushButton(QStringLiteral("开始连背"), banner);
    m_startAll->setObjectName(QStringLiteral("startAllButton"));
    m_startAll->setToolTip(QStringLiteral("开始连背 (Ctrl+Enter)"));
    m_startAll->setCursor(Qt::PointingHandCursor);
    m_startAll->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; font-weight: 600; }"
                                             "QPushButton:hover { background: %2; }")
                                  .arg(Colors::TealDark.name(), Colors::TealTint.name()));
    bannerRow->addWidget(m_startAll, 0, Qt::AlignVCenter);
    // The banner's margins belong to the part that hides when nothing is due.
    m_banner = new QWidget(this);
    auto *bannerMargins = new QVBoxLayout(m_banner);
    bannerMargins->setContentsMargins(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 4);
    bannerMargins->addWidget(banner);
    root->addWidget(m_banner);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("reviewScroll"));
    scroll->setPadding(Metrics::PagePadding, 8, Metrics::PagePadding, 24);
    auto *list = new QWidget(scroll->content());
    list->setObjectName(QStringLiteral("reviewList"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    scroll->column()->addWidget(list);
    scroll->column()->addStretch(1);
    m_scroll = scroll;
    root->addWidget(m_scroll, 1);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("reviewEmpty"));
    auto *emptyCol = new QVBoxLayout(m_empty);
    emptyCol->setContentsMargins(24, 24, 24, 24);
    emptyCol->setSpacing(10);
    emptyCol->addStretch(1);
    QLabel *party = label(QStringLiteral("🎉"), 56, QFont::Normal, Colors::Text, m_empty);
    party->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(party);
    QLabel *none = label(QStringLiteral("今日没有待复习的题目"), Metrics::Body, QFont::Medium,
                         Colors::TextSecondary, m_empty);
    none->setObjectName(QStringLiteral("reviewEmptyTitle"));
    none->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(none);
    QLabel *hint = label(QStringLiteral("去语音背诵新题，背完会自动排进复习计划"), Metrics::Caption,
                         QFont::Normal, Colors::Grey, m_empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyCol->addWidget(hint);
    emptyCol->addStretch(2);
    root->addWidget(m_empty, 1);

    connect(m_startAll, &QPushButton::clicked, this, [this] { _openReview(listedIds()); });
    auto *startKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    startKey->setContext(Qt::WidgetWithChildrenShortcut);
    auto *startKeypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    startKeypad->setContext(Qt::WidgetWithChildrenShortcut);
    for (QShortcut *key : { startKey, startKeypad }) {
        connect(key, &QShortcut::activated, this, [this] {
            if (!m_due.isEmpty())
                _openReview(listedIds());
        });
    }

    m_cards = std::make_unique<KeyedWidgets<qint64, Question>>(
        m_list,
        KeyedWidgets<qint64, Question>::Hooks {
            [](const Question &q) { return q.id.value_or(0); },
            [this](const Question &q) { return _createCard(q); },
            [this](QWidget *card, const Question &q) { _updateCard(card, q); } });
    m_banner->hide();
    m_scroll->hide();
    m_empty->hide();
    // Loaded when shown, and again whenever a refresh lands while shown or before it is shown again:
    // a run that recorded answers (or was replaced by one in another mode) leaves no stale entries.
    m_follower = new RevisionFollower(this, [this] { _load(); });
}

ReviewListScreen::~ReviewListScreen() = default;

QList<qint64> ReviewListScreen::listedIds() const
{
    QList<qint64> ids;
    ids.reserve(m_due.size());
    for (const Question &q : m_due) {
        if (q.id)
            ids.append(*q.id);
    }
    return ids;
}

void ReviewListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Before the app state's first refresh the follower has nothing to follow.
    if (!m_loaded)
        _load();
}

void ReviewListScreen::_load()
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
    m_due = due;
    m_cards->sync(due);
    const bool any = !due.isEmpty();
    m_bannerTitle->setText(QStringLiteral("今日该背 %1 题").arg(due.size()));
    m_banner->setVisible(any);
    m_scroll->setVisible(any);
    m_empty->setVisible(!any);
}

void ReviewListScreen::_openReview(const QList<qint64> &ids)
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

QWidget *ReviewListScreen::_createCard(const Question &question)
{
    auto *card = new Card(m_list->parentWidget());
    card->setObjectName(QStringLiteral("reviewItem"));
    card->setTappable(true);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(8);
    auto *col = new QVBoxLayout;
    col->setSpacing(8);
    auto *content = new ClampedText(card);
    content->setObjectName(QStringLiteral("reviewItemContent"));
    col->addWidget(content);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(8);
    meta->addWidget(new MasteryTag(question.mastery, card));
    QLabel *count = label(QString(), Metrics::Caption, QFont::Normal, Colors::TextSecondary, card);
    count->setObjectName(QStringLiteral("reviewItemCount"));
    meta->addWidget(count);
    meta->addStretch(1);
    col->addLayout(meta);
    row->addLayout(col, 1);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), 24, Colors::Grey, card));

    const qint64 id = question.id.value_or(0);
    connect(card, &Card::clicked, this, [this, id] { _openReview({ id }); });
    _updateCard(card, question);
    return card;
}

void ReviewListScreen::_updateCard(QWidget *card, const Question &question)
{
    card->setProperty("questionId", question.id ? QVariant(*question.id) : QVariant());
    card->setAccessibleName(question.content);
    static_cast<ClampedText *>(card->findChild<QWidget *>(QStringLiteral("reviewItemContent")))
        ->setText(question.content);
    card->findChild<MasteryTag *>(QStringLiteral("masteryTag"))->setLevel(question.mastery);
    card->findChild<QLabel *>(QStringLiteral("reviewItemCount"))
        ->setText(QStringLiteral("已背 %1 次").arg(question.reviewCount));
}
