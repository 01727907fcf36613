/*
 * Paints the hold-to-talk bar and turns left mouse presses and releases into the pressed() and
 * released() signals. Three flags drive the drawing. m_listening picks the red ground and the stop
 * label, m_available picks teal or grey and the tooltip, and m_held darkens the ground.
 * setListening and setAvailable go through refresh(), which resets the tooltip and accessible name
 * before repainting. setHeld only repaints, because holding changes no text.
 */
#include "talk_bar.h"

#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Both size hints use this height, and the vertical size policy is Fixed, so the bar never grows
// taller.
constexpr int Height = 48;
constexpr int IconSize = 22;
} // namespace

TalkBar::TalkBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("talkBar"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRadius", -1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Theme::font(16, QFont::Medium));
    // Called here so the tooltip and accessible name exist before any setter runs, since the
    // setters skip unchanged values.
    refresh();
}

void TalkBar::setListening(bool listening)
{
    // An unchanged value returns early, so no repaint or refresh happens.
    if (listening == m_listening)
        return;
    m_listening = listening;
    refresh();
}

void TalkBar::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    refresh();
}

void TalkBar::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    update();
}

QString TalkBar::text() const
{
    return m_listening ? QStringLiteral("松开结束") : QStringLiteral("按住说话");
}

void TalkBar::refresh()
{
    setToolTip(m_available ? QStringLiteral("按住说话（或按住空格键）") : QStringLiteral("语音识别未可用"));
    setAccessibleName(text());
    update();
}

QSize TalkBar::sizeHint() const
{
    return { 220, Height };
}

QSize TalkBar::minimumSizeHint() const
{
    return { 132, Height };
}

void TalkBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ground = m_listening ? Colors::Red : m_available ? Colors::Teal : Colors::GreyLight;
    // darker(112) divides the brightness by 1.12, to about 89 %. A listening bar stays pure red
    // even while held.
    if (m_held && !m_listening)
        ground = ground.darker(112);
    const QColor ink = m_available || m_listening ? Colors::White : Colors::GreyDark;
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    // The half-pixel inset keeps the antialiased edge inside the widget. A radius of half the
    // height gives round ends.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const QString icon = m_listening ? QStringLiteral("stop")
        : m_available                ? QStringLiteral("mic")
                                     : QStringLiteral("mic_off");
    const QString label = text();
    const QFontMetrics fm(font());
    const int gap = 8;
    const int contentWidth = IconSize + gap + fm.horizontalAdvance(label);
    // Centres the icon and label together, but never closer than 12 px to the left edge. For
    // example, a width of 220 and a 64 px label give 22 + 8 + 64 = 94 and x = 63. When the content
    // is wider than the bar, x stays at 12 and the label is elided.
    const int x = std::max(12, (width() - contentWidth) / 2);
    const QPixmap pixmap = Icons::pixmap(icon, IconSize, ink, devicePixelRatioF());
    p.drawPixmap(x, (height() - IconSize) / 2, pixmap);
    p.setPen(ink);
    p.setFont(font());
    // The text box leaves a 12 px right margin, matching the smallest left margin.
    const QRect textRect(x + IconSize + gap, 0, width() - x - IconSize - gap - 12, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(label, Qt::ElideRight, textRect.width()));
}

void TalkBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Marks the bar held before emitting, so it is drawn pressed. Other buttons go to QWidget's
    // default handling.
    setHeld(true);
    Q_EMIT pressed();
}

void TalkBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    setHeld(false);
    Q_EMIT released();
}
