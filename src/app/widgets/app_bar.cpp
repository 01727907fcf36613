/*
 * Draws a fixed-height teal bar on a grid. The title, and a subtitle when one is set, spans all
 * three columns. A leading container with the back button sits in the left column and a trailing
 * container of action buttons in the right. Anything that changes the width of either end, the
 * bar's width or the subtitle calls updateTitle(), which sets the title's side margins and
 * alignment from those widths. The title ignores the mouse, so clicks reach the buttons on top of
 * it.
 */
#include "app_bar.h"

#include "elided_label.h"
#include "navigator.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

namespace {
// Builds the white icon button used for the back arrow and for each action. Its tooltip is also
// its accessible name, and auto-raise keeps it flat until it is hovered.
QToolButton *barButton(const QString &icon, const QString &toolTip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(Icons::icon(icon, Colors::White, Metrics::IconSize));
    b->setIconSize(QSize(Metrics::IconSize, Metrics::IconSize));
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    // A teal ring would vanish on the teal bar.
    b->setProperty("focusColor", QColor(Colors::White));
    return b;
}
} // namespace

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(Metrics::AppBarHeight);
    setAttribute(Qt::WA_StyledBackground);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setSpacing(0);

    // Created before both ends, so they stack above it. The Ignored width policy and zero minimum
    // width stop a long title from widening the bar.
    m_titleLabel = new ElidedLabel(m_title, this);
    m_titleLabel->setObjectName(QStringLiteral("appBarTitle"));
    m_titleLabel->setFont(Theme::font(Metrics::TitleLarge, QFont::DemiBold));
    Theme::setTextColor(m_titleLabel, Colors::White);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel->setMinimumWidth(0);
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_leading = new QWidget(this);
    auto *lead = new QHBoxLayout(m_leading);
    lead->setContentsMargins(0, 0, 0, 0);
    m_back = barButton(QStringLiteral("arrow_back"), QStringLiteral("返回"), m_leading);
    m_back->setObjectName(QStringLiteral("appBarBack"));
    m_back->hide();
    lead->addWidget(m_back);
    // Pops the navigator found for this bar; if there is none, the click does nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });

    m_trailing = new QWidget(this);
    m_actions = new QHBoxLayout(m_trailing);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(0);

    // The title spans the whole bar so that it stays centred whatever sits at either end.
    grid->addWidget(m_titleLabel, 0, 0, 1, 3);
    grid->addWidget(m_leading, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_trailing, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Column 1 takes all spare width, so columns 0 and 2 shrink to the two end containers.
    grid->setColumnStretch(1, 1);
    updateTitle();
}

void AppBar::setTitle(const QString &title)
{
    m_title = title;
    updateTitle();
}

void AppBar::setSubtitle(const QString &subtitle)
{
    // The subtitle label is built on the first call and reused afterwards; an empty text hides it.
    if (!m_subtitle) {
        m_subtitle = new QLabel(this);
        m_subtitle->setObjectName(QStringLiteral("appBarSubtitle"));
        m_subtitle->setFont(Theme::font(Metrics::Caption));
        Theme::setTextColor(m_subtitle, QColor(255, 255, 255, 210));
        m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Relies on the constructor having installed a QGridLayout.
        static_cast<QGridLayout *>(layout())->addWidget(m_subtitle, 0, 0, 1, 3);
        // The subtitle is created after the ends, so it would paint over them; raising the ends
        // puts the buttons back on top.
        m_leading->raise();
        m_trailing->raise();
    }
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    updateTitle();
}

void AppBar::setTitleElideMode(Qt::TextElideMode mode)
{
    m_titleLabel->setElideMode(mode);
}

void AppBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
    // Showing or hiding the arrow changes the leading width, so the title margins must be
    // recomputed.
    updateTitle();
}

QToolButton *AppBar::addAction(const QString &icon, const QString &toolTip, const QString &objectName)
{
    auto *b = barButton(icon, toolTip, m_trailing);
    b->setObjectName(objectName);
    m_actions->addWidget(b);
    updateTitle();
    return b;
}

void AppBar::addActionWidget(QWidget *widget)
{
    widget->setParent(m_trailing);
    m_actions->addWidget(widget);
    updateTitle();
}

void AppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTitle();
}

void AppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Colors::Teal);
}

void AppBar::updateTitle()
{
    // Keep clear of the wider end so the centred title never runs under a button. When that leaves
    // the title too little room (many actions, a narrow window), it takes all the room between the ends.
    const int lead = m_leading->sizeHint().width() + 12;
    const int trail = m_trailing->sizeHint().width() + 12;
    // Each end's width plus 12 px of air. Example: a back arrow 40 px wide gives lead 52, two
    // actions 80 px wide give trail 92, so side is 92.
    const int side = std::max(lead, trail);
    const int needed = m_titleLabel->fontMetrics().horizontalAdvance(m_title);
    // With a subtitle the title moves up to leave it the lower part of the bar.
    const int below = m_subtitle && m_subtitle->isVisibleTo(this) ? 14 : 0;
    // Example: at width 400, a title needing 180 px fits (400 − 184 = 216), so both margins are 92
    // and it is centred. A title needing 250 px does not fit, so the margins become 52 and 92 and
    // it is left-aligned just past the arrow.
    if (width() - 2 * side >= needed) {
        m_titleLabel->setContentsMargins(side, 0, side, below);
        m_titleLabel->setAlignment(Qt::AlignCenter);
    } else {
        m_titleLabel->setContentsMargins(lead, 0, trail, below);
        m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (m_subtitle) {
        const QMargins m = m_titleLabel->contentsMargins();
        // The subtitle copies the title's side margins and horizontal alignment so both lines
        // start at the same place, and it sits 5 px above the bottom.
        m_subtitle->setContentsMargins(m.left(), 0, m.right(), 5);
        m_subtitle->setAlignment((m_titleLabel->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignBottom);
    }
    m_titleLabel->setText(m_title);
}
