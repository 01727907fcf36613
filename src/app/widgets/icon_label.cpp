/*
 * Renders a named icon into a square label of fixed size that lets mouse events through to the
 * widget beneath.
 */
#include "icon_label.h"

#include "theme/icons.h"

IconLabel::IconLabel(const QString &name, int size, const QColor &color, QWidget *parent)
    : QLabel(parent)
    , m_name(name)
    , m_size(size)
    , m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    render();
}

void IconLabel::setIcon(const QString &name, const QColor &color)
{
    // With the same name and colour the pixmap already shows them, so no new one is made.
    if (name == m_name && color == m_color)
        return;
    m_name = name;
    m_color = color;
    render();
}

void IconLabel::setColor(const QColor &color)
{
    setIcon(m_name, color);
}

void IconLabel::render()
{
    setPixmap(Icons::pixmap(m_name, m_size, m_color));
}
