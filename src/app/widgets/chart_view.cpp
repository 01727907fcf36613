/*
 * Holds the marks a subclass lays out through layoutMarks() and draws through paintChart(), along
 * with one current mark index (−1 for none) and a summary text. refresh() stores the summary and
 * lays out the marks again. Hovering, the arrow keys and focus choose the current mark. paintEvent
 * draws a ring around it, and announce() publishes its text as the accessible description and
 * through currentTextChanged(). With no current mark, the summary is published instead.
 */
#include "chart_view.h"

#include "theme/colors.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The chart outlines its current mark itself; a ring round the whole chart would say nothing more.
    setProperty("focusRing", false);
}

void ChartView::setCurrentMark(int index)
{
    // Any index outside −1..markCount()−1 becomes −1. Setting the current index again does not
    // repaint or announce.
    if (index < -1 || index >= markCount())
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    update();
    announce();
}

QString ChartView::markText(int index) const
{
    return index >= 0 && index < markCount() ? m_marks.at(index).text : QString();
}

QRectF ChartView::markRect(int index) const
{
    return index >= 0 && index < markCount() ? m_marks.at(index).rect : QRectF();
}

QString ChartView::currentText() const
{
    return m_current >= 0 ? markText(m_current) : m_summary;
}

// Left and Up step back, Right and Down step forward; 0 means the key is not a step.
int ChartView::keyStep(int key) const
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

void ChartView::refresh(const QString &summary)
{
    m_summary = summary;
    m_marks = layoutMarks();
    // If the new layout has fewer marks, the current mark moves to the last one; with no marks it
    // becomes −1.
    if (m_current >= markCount())
        m_current = markCount() - 1;
    // An empty chart has nothing to step through, so it cannot take focus.
    setFocusPolicy(m_marks.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    update();
    announce();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintChart(p);
    if (m_current < 0)
        return;
    // The current mark: a ring in the accent, drawn a little outside the mark.
    const QRectF r = m_marks.at(m_current).rect.adjusted(-2, -2, 2, 2);
    p.setBrush(Qt::NoBrush);
    // Teal ring while the chart has focus, grey when the mark comes from hovering or focus has
    // left.
    p.setPen(QPen(hasFocus() ? Colors::TealDark : Colors::GreyDark, 2));
    p.drawRoundedRect(r, 3, 3);
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_marks = layoutMarks();
}

int ChartView::markAt(const QPointF &pos) const
{
    // The nearest mark within a few pixels, so thin bars and small points are easy to hit.
    int best = -1;
    qreal bestDistance = 6;
    for (int i = 0; i < markCount(); ++i) {
        const QRectF r = m_marks.at(i).rect;
        // The distance outside the rectangle on each axis, zero inside it. Example: a point 3 px
        // left of and 1 px above a mark is 3 away, within the 6 px limit.
        const qreal dx = std::max({ r.left() - pos.x(), 0.0, pos.x() - r.right() });
        const qreal dy = std::max({ r.top() - pos.y(), 0.0, pos.y() - r.bottom() });
        const qreal distance = std::max(dx, dy);
        // Where marks overlap the point, the later one wins, because a zero tie replaces the best
        // so far.
        if (distance < bestDistance || (distance == 0 && bestDistance == 0)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const int index = markAt(event->position());
    if (index >= 0)
        setCurrentMark(index);
    QWidget::mouseMoveEvent(event);
}

void ChartView::leaveEvent(QEvent *event)
{
    // While the chart has focus, the keyboard's choice survives the pointer leaving.
    if (!hasFocus())
        setCurrentMark(-1);
    QWidget::leaveEvent(event);
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    if (m_marks.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // −2 means the key chooses no mark, which differs from −1, meaning no current mark.
    int next = -2;
    if (event->key() == Qt::Key_Home)
        next = 0;
    else if (event->key() == Qt::Key_End)
        next = markCount() - 1;
    else if (const int step = keyStep(event->key()))
        next = std::clamp((m_current < 0 ? firstFocusMark() - step : m_current) + step, 0, markCount() - 1);
    if (next == -2) {
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrentMark(next);
    event->accept();
}

void ChartView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_current < 0 && !m_marks.isEmpty())
        setCurrentMark(std::clamp(firstFocusMark(), 0, markCount() - 1));
    update();
}

bool ChartView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = markAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), markText(index), this,
                               m_marks.at(index).rect.toAlignedRect());
        else
            QToolTip::hideText();
        // Tooltip events are always consumed; any tooltip is hidden when no mark is near.
        return true;
    }
    if (event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void ChartView::announce()
{
    const QString text = currentText();
    setAccessibleDescription(text);
    Q_EMIT currentTextChanged(text);
}
