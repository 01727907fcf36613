/*
 * Turns a leftward drag on an item view's viewport into a swipe on one entry. A press records the
 * entry and start point, a move past the slop makes the swipe active and sets the offset, and a
 * release measures the offset against 40 % of the track width. Every offset change goes through
 * moveTo, which repaints the viewport so the delegate can draw the entry from swipedIndex() and
 * offset(). springBack either resets at once or runs m_spring, which feeds its values back through
 * moveTo.
 */
#include "swipe_to_delete_filter.h"

#include "widgets/motion.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {
/// A swipe released past this share of the track deletes.
constexpr qreal kThreshold = 0.4;
/// Pixels the pointer moves sideways before a press becomes a swipe.
constexpr int kSlop = 8;
} // namespace

SwipeToDeleteFilter::SwipeToDeleteFilter(QAbstractItemView *view)
    : QObject(view)
    , m_view(view)
    , m_spring(new QVariantAnimation(this))
{
    m_spring->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step goes through moveTo, so the delegate repaints as the offset eases back
    // to zero.
    connect(m_spring, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { moveTo(value.toReal()); });
    view->viewport()->installEventFilter(this);
}

bool SwipeToDeleteFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only the watched viewport's events are handled; anything else passes through untouched.
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        // A new press stops a spring-back that is still running. m_pressed stays false when swipes
        // are off or the press hits empty space, so the later moves and release pass through to
        // the view.
        m_spring->stop();
        m_pressed = index.isValid() && m_enabled;
        m_active = false;
        m_start = mouse->position().toPoint();
        m_index = index;
        m_offset = 0;
        // The press itself is never swallowed, so the view still gets it as a press.
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint delta = mouse->position().toPoint() - m_start;
        // With a start at (100, 50), a move to (93, 50) stays a press because -7 > -8. A move to
        // (90, 62) also stays a press, since it went more down than sideways. A move to (90, 53)
        // becomes a swipe.
        if (!m_active) {
            // Only towards the start, and more sideways than down: a scroll stays a scroll.
            if (delta.x() > -kSlop || std::abs(delta.x()) <= std::abs(delta.y()))
                return false;
            m_active = true;
        }
        // Dragging back right past the start holds the entry at 0. Returning true keeps the view
        // from drag-selecting while the entry follows the pointer.
        moveTo(std::min(0, delta.x()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        if (!m_active)
            return false;
        m_active = false;
        const QRect area = m_view->viewport()->rect();
        // With a track width of 400, deletion needs an offset of -160 or less: -170 deletes, and
        // -150 only springs back.
        const int width = m_track ? m_track(area) : area.width();
        // The index is copied before springBack, because springBack may clear m_index at once.
        const QPersistentModelIndex index = m_index;
        const bool remove = index.isValid() && -m_offset >= kThreshold * width;
        // The entry springs back; a deletion shows through the reload that follows it.
        springBack();
        if (remove) {
            // The signal is queued to after the release has returned. The index is checked again
            // because the model may have changed in between.
            QTimer::singleShot(0, this, [this, index] {
                if (index.isValid())
                    Q_EMIT deleteRequested(index);
            });
        }
        // Swallowed: the release of a swipe is no tap.
        return true;
    }
    default:
        return false;
    }
}

void SwipeToDeleteFilter::moveTo(qreal offset)
{
    m_offset = offset;
    m_view->viewport()->update();
}

void SwipeToDeleteFilter::springBack()
{
    m_spring->stop();
    const int duration = Motion::duration(220);
    // When animation is off or nothing moved, the entry is forgotten at once. Otherwise m_index
    // stays set while the animation runs, so the delegate keeps painting that entry.
    if (duration <= 0 || m_offset == 0) {
        m_index = QPersistentModelIndex();
        moveTo(0);
        return;
    }
    m_spring->setStartValue(m_offset);
    m_spring->setEndValue(0.0);
    m_spring->setDuration(duration);
    m_spring->start();
}
