/*
 * Uses a checkable QAbstractButton as an on/off switch. The base class handles clicks, keys and
 * toggling, and paintEvent only reads isChecked() to draw the track and knob.
 */
#include "toggle_switch.h"

#include "theme/colors.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("focusRadius", -1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return { 52, 32 };
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset keeps the antialiased edge inside the widget.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(Colors::GreyDark, 2));
    p.setBrush(on ? Colors::Teal : QColor(0xE7, 0xEC, 0xEB));
    // When off, the track shrinks one more pixel so the 2 px outline stays inside the widget.
    p.drawRoundedRect(on ? track : track.adjusted(1, 1, -1, -1), r, r);
    // At the default 52×32, the track is 30 high with r = 15. The knob is 22 across when on and 16
    // when off.
    const qreal knob = on ? track.height() - 8 : track.height() - 14;
    // The knob's centre sits one radius in from the right end when on and from the left end when
    // off.
    const qreal cx = on ? track.right() - r : track.left() + r;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? Colors::White : Colors::GreyDark);
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
}
