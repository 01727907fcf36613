#include "flow_text_view.h"

#include "theme/colors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextOption>

#include <cmath>

FlowTextView::FlowTextView(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The focused slot wears its own ring; one around the whole text would say nothing.
    setProperty("focusRing", false);
    m_font = font();
    QTextOption option;
    // CJK text breaks between any two characters; a Latin word stays whole when it fits.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
}

void FlowTextView::setRuns(const QList<FlowRun> &runs)
{
    m_runs = runs;
    m_text.clear();
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(runs.size());
    bool hasSlots = false;
    for (const FlowRun &run : runs) {
        QTextLayout::FormatRange range;
        range.start = int(m_text.size());
        range.length = int(run.text.size());
        if (run.color.isValid())
            range.format.setForeground(run.color);
        if (run.bold)
            range.format.setFontWeight(QFont::DemiBold);
        formats.append(range);
        m_text += run.text;
        hasSlots = hasSlots || run.slot >= 0;
    }
    m_layout.setText(m_text);
    m_layout.setFont(m_font);
    m_layout.setFormats(formats);
    m_layoutWidth = -1;
    if (!slotIds().contains(m_focused))
        m_focused = -1;
    setFocusPolicy(hasSlots ? Qt::StrongFocus : Qt::NoFocus);
    QString spoken;
    for (const FlowRun &run : runs)
        spoken += run.slot >= 0 ? QStringLiteral("（空）") : run.text;
    setAccessibleName(spoken);
    updateGeometry();
    update();
}

void FlowTextView::setTextFont(const QFont &font)
{
    m_font = font;
    m_layout.setFont(font);
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

void FlowTextView::setLineHeight(qreal factor)
{
    m_lineFactor = factor;
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

QList<int> FlowTextView::slotIds() const
{
    QList<int> ids;
    for (const FlowRun &run : m_runs) {
        if (run.slot >= 0)
            ids.append(run.slot);
    }
    return ids;
}

void FlowTextView::relayout(int width) const
{
    if (width == m_layoutWidth)
        return;
    m_layoutWidth = width;
    const qreal pixel = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontMetricsF(m_font).height();
    const qreal lineHeight = std::ceil(pixel * m_lineFactor);
    qreal y = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    m_layout.endLayout();
    m_layoutHeight = int(std::ceil(y));

    // The rectangles of styled runs, line by line; runs and lines both go left to right.
    m_pieces.clear();
    const int lines = m_layout.lineCount();
    int lineIndex = 0;
    int start = 0;
    for (int r = 0; r < m_runs.size(); ++r) {
        const FlowRun &run = m_runs.at(r);
        const int end = start + int(run.text.size());
        const bool styled = run.background.isValid() || run.underline.isValid() || run.slot >= 0;
        if (styled && end > start) {
            auto lineEnd = [this](int i) {
                const QTextLine l = m_layout.lineAt(i);
                return l.textStart() + l.textLength();
            };
            while (lineIndex + 1 < lines && lineEnd(lineIndex) <= start)
                ++lineIndex;
            for (int i = lineIndex; i < lines; ++i) {
                const QTextLine line = m_layout.lineAt(i);
                const int a = std::max(start, line.textStart());
                const int b = std::min(end, lineEnd(i));
                if (a < b) {
                    const qreal x1 = line.cursorToX(a);
                    const qreal x2 = line.cursorToX(b);
                    m_pieces.append(
                        { r, QRectF(std::min(x1, x2), line.y() - 1, std::abs(x2 - x1), line.height() + 2) });
                }
                if (lineEnd(i) >= end)
                    break;
            }
        }
        start = end;
    }
}

int FlowTextView::heightForWidth(int width) const
{
    relayout(width);
    return m_layoutHeight;
}

QSize FlowTextView::sizeHint() const
{
    const int w = width() > 0 ? width() : 360;
    return { w, heightForWidth(w) };
}

QSize FlowTextView::minimumSizeHint() const
{
    return { 40, QFontMetrics(m_font).height() };
}

QRect FlowTextView::slotRect(int slot) const
{
    relayout(width());
    for (const Piece &piece : std::as_const(m_pieces)) {
        if (m_runs.at(piece.run).slot == slot)
            return piece.rect.toAlignedRect();
    }
    return {};
}

int FlowTextView::slotAt(const QPointF &pos) const
{
    relayout(width());
    for (const Piece &piece : std::as_const(m_pieces)) {
        const int slot = m_runs.at(piece.run).slot;
        if (slot >= 0 && piece.rect.adjusted(-2, -2, 2, 2).contains(pos))
            return slot;
    }
    return -1;
}

bool FlowTextView::focusSlot(int slot)
{
    if (!slotIds().contains(slot))
        return false;
    m_focused = slot;
    setFocus(Qt::OtherFocusReason);
    update();
    showFocusedSlot();
    return true;
}

void FlowTextView::showFocusedSlot()
{
    if (m_focused < 0)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(w);
        if (!scroll || !scroll->widget())
            continue;
        const QRect r = slotRect(m_focused);
        const QPoint centre = mapTo(scroll->widget(), r.center());
        scroll->ensureVisible(centre.x(), centre.y(), 24, r.height() + 24);
        return;
    }
}

void FlowTextView::paintEvent(QPaintEvent *)
{
    relayout(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Piece &piece : std::as_const(m_pieces)) {
        const FlowRun &run = m_runs.at(piece.run);
        const QRectF r = piece.rect.adjusted(-2, 0, 2, 0);
        if (run.background.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(run.background);
            p.drawRoundedRect(r, 4, 4);
        }
        if (run.underline.isValid())
            p.fillRect(QRectF(r.left() + 1, r.bottom() - 2, r.width() - 2, 2), run.underline);
    }
    m_layout.draw(&p, QPointF(0, 0));
    if (hasFocus() && m_focused >= 0) {
        p.setPen(QPen(Colors::Teal, 2));
        p.setBrush(Qt::NoBrush);
        for (const Piece &piece : std::as_const(m_pieces)) {
            if (m_runs.at(piece.run).slot == m_focused)
                p.drawRoundedRect(piece.rect.adjusted(-4, -2, 4, 2), 5, 5);
        }
    }
}

void FlowTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout(width());
}

void FlowTextView::mousePressEvent(QMouseEvent *event)
{
    m_pressedSlot = event->button() == Qt::LeftButton ? slotAt(event->position()) : -1;
    if (m_pressedSlot >= 0) {
        m_focused = m_pressedSlot;
        event->accept();
        return;
    }
    // Elsewhere a press belongs to whatever lies below (a pager's swipe).
    event->ignore();
}

void FlowTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressedSlot;
    m_pressedSlot = -1;
    if (pressed >= 0 && event->button() == Qt::LeftButton && slotAt(event->position()) == pressed) {
        event->accept();
        Q_EMIT slotActivated(pressed);
        return;
    }
    event->ignore();
}

void FlowTextView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(slotAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->ignore();
}

void FlowTextView::keyPressEvent(QKeyEvent *event)
{
    const bool open
        = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (open && m_focused >= 0 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT slotActivated(m_focused);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FlowTextView::focusInEvent(QFocusEvent *event)
{
    const QList<int> ids = slotIds();
    if (!ids.isEmpty()) {
        if (event->reason() == Qt::TabFocusReason)
            m_focused = ids.first();
        else if (event->reason() == Qt::BacktabFocusReason)
            m_focused = ids.last();
        else if (!ids.contains(m_focused))
            m_focused = ids.first();
        showFocusedSlot();
    }
    update();
    QWidget::focusInEvent(event);
}

void FlowTextView::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool FlowTextView::focusNextPrevChild(bool next)
{
    const QList<int> ids = slotIds();
    const qsizetype at = ids.indexOf(m_focused);
    const qsizetype to = next ? at + 1 : at - 1;
    // The window's focus widget, active or not: a dialog that just closed may not have handed the
    // activation back yet.
    if (window()->focusWidget() == this && at >= 0 && to >= 0 && to < ids.size()) {
        m_focused = ids.at(to);
        update();
        showFocusedSlot();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void FlowTextView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        update();
}
