/*
 * A styled, rounded frame. Once made tappable, it emits clicked() for a left-button press and
 * release inside it, or for Enter, Return or Space while it has focus.
 */
#include "card.h"

#include "theme/metrics.h"
#include "theme/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>

Card::Card(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setProperty("focusRadius", Metrics::Radius);
}

void Card::setTappable(bool tappable)
{
    m_tappable = tappable;
    // Hover events are tracked only while the card is tappable.
    setAttribute(Qt::WA_Hover, tappable);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Keyboard users reach it with Tab; a click does not leave a focus frame behind.
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
    Theme::repolish(this);
}

void Card::mousePressEvent(QMouseEvent *event)
{
    if (m_tappable && event->button() == Qt::LeftButton) {
        // Remembers the press, so a release counts only after a press that started on this card.
        m_pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tappable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        // Releasing outside the card cancels the tap without emitting clicked().
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void Card::keyPressEvent(QKeyEvent *event)
{
    if (m_tappable
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
