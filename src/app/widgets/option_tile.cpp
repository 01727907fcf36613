/*
 * Draws a choice option as a card whose border, fill and badge follow selection, hover and
 * tick-box mode, with a word-wrapped label laid out beside the badge. Mouse press and release are
 * paired through m_pressed, so clicked() fires only when a left press also ends inside the tile.
 * Keys emit the same signal, or move focus between sibling tiles in their parent's child order.
 */
#include "option_tile.h"

#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kBadge = 28;
constexpr int kPadX = 14;
constexpr int kPadY = 12;
} // namespace

OptionTile::OptionTile(const QString &label, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("optionTile"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("%1. %2").arg(label, text));
    setProperty("focusRadius", Metrics::Radius);

    auto *row = new QHBoxLayout(this);
    // The left margin leaves room for the badge that paintEvent draws: padding, badge width and a
    // 12-pixel gap, 14 + 28 + 12 = 54 pixels.
    row->setContentsMargins(kPadX + kBadge + 12, kPadY, kPadX, kPadY);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("optionText"));
    m_text->setWordWrap(true);
    m_text->setFont(Theme::font(Metrics::Body));
    Theme::setTextColor(m_text, Colors::Text);
    m_text->setMinimumHeight(kBadge);
    // Mouse events pass through the label, so a press anywhere on the card reaches the tile's own
    // handlers.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_text, 1);
}

QString OptionTile::text() const
{
    return m_text->text();
}

void OptionTile::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void OptionTile::setTickBox(bool tickBox)
{
    if (m_tickBox == tickBox)
        return;
    m_tickBox = tickBox;
    update();
}

void OptionTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = rect();
    const qreal border = m_selected ? 2 : 1;
    const QColor fill = m_selected ? Colors::TealTint : (underMouse() ? Colors::Hover : Colors::Card);
    p.setPen(QPen(m_selected ? Colors::Teal : Colors::GreyLight, border));
    p.setBrush(fill);
    // The pen is centred on the outline, so the rect is inset by half its width; this keeps a
    // 2-pixel selected border inside the widget.
    const qreal half = border / 2;
    p.drawRoundedRect(card.adjusted(half, half, -half, -half), Metrics::Radius, Metrics::Radius);

    // The badge is centred vertically: for a 60-pixel tile its top is 30 - 14 = 16.
    const QRectF badge(card.left() + kPadX, card.center().y() - kBadge / 2.0, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? Colors::Teal : Colors::GreyLight);
    if (m_tickBox)
        p.drawRoundedRect(badge, 6, 6);
    else
        p.drawEllipse(badge);
    p.setPen(m_selected ? Colors::White : Colors::Text);
    p.setFont(Theme::font(Metrics::Small, QFont::Bold));
    p.drawText(badge, Qt::AlignCenter, m_label);
}

void OptionTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OptionTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        // A press that is dragged off the tile and released outside emits nothing.
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OptionTile::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With Ctrl held, these keys fall through to the base handler instead of emitting
        // clicked().
        if (event->modifiers() & Qt::ControlModifier)
            break;
        Q_EMIT clicked();
        return;
    case Qt::Key_Up:
        focusSibling(-1);
        return;
    case Qt::Key_Down:
        focusSibling(1);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void OptionTile::focusSibling(int step)
{
    if (!parentWidget())
        return;
    const QList<OptionTile *> tiles
        = parentWidget()->findChildren<OptionTile *>(QString(), Qt::FindDirectChildrenOnly);
    // The order is the parent's child order, not the layout's. At the first or last tile the step
    // leaves the range and the focus stays put.
    const qsizetype at = tiles.indexOf(this) + step;
    if (at >= 0 && at < tiles.size())
        tiles.at(at)->setFocus(Qt::TabFocusReason);
}
