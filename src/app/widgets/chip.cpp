/*
 * Builds a pill-shaped label from an optional icon and a text label laid out in a row, and paints
 * the rounded background itself. The constructor creates the two child widgets and then passes its
 * arguments to set(), which is also how every later change of icon, text or colours is applied.
 * paintEvent draws with the background colour that set() last stored.
 */
#include "chip.h"

#include "icon_label.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

Chip::Chip(const QString &icon, const QString &text, const QColor &background, const QColor &foreground,
           QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    m_icon = new IconLabel(icon, 14, foreground, this);
    m_text = new QLabel(this);
    m_text->setFont(Theme::font(12, QFont::Medium));
    row->addWidget(m_icon);
    row->addWidget(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("focusRadius", -1); // a pill, should a chip take focus
    set(icon, text, background, foreground);
}

void Chip::set(const QString &icon, const QString &text, const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    m_icon->setIcon(icon, foreground);
    // An empty icon name hides the icon, so the text stands alone with no gap left for it.
    m_icon->setVisible(!icon.isEmpty());
    m_text->setText(text);
    // The foreground colours both the icon and the text.
    Theme::setTextColor(m_text, foreground);
    update();
}

QString Chip::text() const
{
    return m_text->text();
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    // The half-pixel inset keeps the antialiased edge inside the widget, and a radius of half the
    // height makes both ends fully round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}
