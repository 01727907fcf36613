/*
 * Draws a three-quarter arc, live in the widget or once into a pixmap, through one shared helper
 * so both look alike; a timer turns the live arc only while the widget is shown.
 */
#include "spinner.h"

#include "motion.h"

#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {
void drawArc(QPainter &p, const QRectF &box, const QColor &color, int angle)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the box but is never thinner than 2 px: a 28 px box gives about 3.1
    // px.
    const qreal pen = std::max(2.0, box.width() / 9);
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Insetting by the pen width keeps the round caps inside the box; Qt counts angles in
    // sixteenths of a degree, and negating the start makes a growing angle turn the arc clockwise.
    p.drawArc(box.adjusted(pen, pen, -pen, -pen), -angle * 16, 270 * 16);
}
} // namespace

Spinner::Spinner(int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    // 18 degrees every 40 ms is one turn in 20 frames, 0.8 s.
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 18) % 360;
        update();
    });
}

QPixmap Spinner::pixmap(int size, const QColor &color, int angle)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawArc(p, QRectF(0, 0, size, size), color, angle);
    return pm;
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawArc(p, rect(), m_color, m_angle);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // With motion off the timer never starts, so the arc stays still at its last angle.
    if (Motion::enabled())
        m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
