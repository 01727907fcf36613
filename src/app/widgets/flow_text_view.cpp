/*
 * Draws paragraphs of styled runs, one QTextLayout per paragraph, each optionally in a rounded
 * box, and lets the mouse and keyboard move between slot runs and activate them. Setters refill
 * blocks and call changed(), which drops every cached width. relayout() lays all blocks out for
 * one width and places them, and ensurePieces() computes a block's chip, underline and slot
 * rectangles only when that block is painted or hit-tested. heightForWidth() keeps a small
 * width-to-height table, while sizeHint() estimates without shaping. Tab moves between slots
 * before leaving the widget, and scrolling to a focused slot waits for the next event loop turn.
 */
#include "flow_text_view.h"

#include "theme/colors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPadH = 12; // text inset in a box
constexpr int kPadV = 8;
constexpr int kSpacing = 8; // between boxes
constexpr int kGap = 6; // an empty block between boxes
} // namespace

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
}

FlowTextView::~FlowTextView() = default;

void FlowTextView::fillBlock(Block &block, const FlowBlock &runs)
{
    // Concatenates the runs and gives each run a format range over its own characters. E.g. runs
    // "ab" and "cde" give ranges 0..2 and 2..5 of the text "abcde".
    block.runs = runs;
    block.text.clear();
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(runs.size());
    for (const FlowRun &run : runs) {
        QTextLayout::FormatRange range;
        range.start = int(block.text.size());
        range.length = int(run.text.size());
        if (run.color.isValid())
            range.format.setForeground(run.color);
        if (run.bold)
            range.format.setFontWeight(QFont::DemiBold);
        formats.append(range);
        block.text += run.text;
    }
    // The QTextLayout is created once per block and reused on later refills.
    if (!block.layout) {
        block.layout = std::make_unique<QTextLayout>();
        QTextOption option;
        // CJK text breaks between any two characters; a Latin word stays whole when it fits.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        block.layout->setTextOption(option);
    }
    block.layout->setText(block.text);
    block.layout->setFont(m_font);
    block.layout->setFormats(formats);
    // Resetting layoutWidth makes the next layoutBlock() lay the block out again, even at the same
    // width.
    block.layoutWidth = -1;
    block.piecesReady = false;
    // Lets slotRect() and slotAt() skip a block without slots before computing its pieces.
    block.hasSlots
        = std::any_of(runs.cbegin(), runs.cend(), [](const FlowRun &run) { return run.slot >= 0; });
}

void FlowTextView::setBlocks(const QList<FlowBlock> &blocks)
{
    // Each block is rebuilt from scratch, and the old layouts go with the old Block objects.
    m_blocks.clear();
    for (const FlowBlock &runs : blocks) {
        auto block = std::make_unique<Block>();
        fillBlock(*block, runs);
        m_blocks.push_back(std::move(block));
    }
    changed();
}

void FlowTextView::setBlock(int index, const FlowBlock &runs)
{
    // An index out of range changes nothing and does not call changed().
    if (index < 0 || index >= blockCount())
        return;
    fillBlock(*m_blocks[size_t(index)], runs);
    changed();
}

void FlowTextView::changed()
{
    // Drops the widget-wide layout and the height table; the focused slot is kept only if it still
    // exists, and the widget takes keyboard focus only when it has a slot.
    m_layoutWidth = -1;
    m_heights.clear();
    const QList<int> ids = slotIds();
    if (!ids.contains(m_focused))
        m_focused = -1;
    setFocusPolicy(ids.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    updateAccessibleName();
    updateGeometry();
    update();
}

void FlowTextView::updateAccessibleName()
{
    QStringList lines;
    for (const auto &block : m_blocks) {
        QString line;
        for (const FlowRun &run : block->runs)
            line += run.slot >= 0 ? QStringLiteral("（空）") : run.text;
        lines.append(line);
    }
    setAccessibleName(lines.join(QLatin1Char('\n')));
}

void FlowTextView::setBoxes(const QColor &ground, const QColor &border)
{
    m_ground = ground;
    m_border = border;
    changed();
}

void FlowTextView::setTextFont(const QFont &font)
{
    m_font = font;
    for (const auto &block : m_blocks) {
        // layoutWidth is reset so the next relayout() shapes each block in the new font.
        block->layout->setFont(font);
        block->layoutWidth = -1;
    }
    changed();
}

void FlowTextView::setLineHeight(qreal factor)
{
    m_lineFactor = factor;
    for (const auto &block : m_blocks)
        block->layoutWidth = -1;
    changed();
}

const FlowBlock &FlowTextView::runs(int block) const
{
    // A static empty block lets an index out of range still return a valid reference.
    static const FlowBlock none;
    return block >= 0 && block < blockCount() ? m_blocks[size_t(block)]->runs : none;
}

QString FlowTextView::text(int block) const
{
    return block >= 0 && block < blockCount() ? m_blocks[size_t(block)]->text : QString();
}

QList<int> FlowTextView::slotIds() const
{
    QList<int> ids;
    for (const auto &block : m_blocks) {
        for (const FlowRun &run : block->runs) {
            if (run.slot >= 0)
                ids.append(run.slot);
        }
    }
    return ids;
}

void FlowTextView::layoutBlock(Block &block, int textWidth) const
{
    // At the same width the lines are still valid, and so are the pieces.
    if (block.layoutWidth == textWidth)
        return;
    block.layoutWidth = textWidth;
    // The line pitch comes from the pixel size when the font has one, otherwise from its metrics
    // height, and is rounded up to whole pixels. E.g. 15 px at 1.6 gives 24.
    const qreal pixel = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontMetricsF(m_font).height();
    const qreal lineHeight = std::ceil(pixel * m_lineFactor);
    QTextLayout &layout = *block.layout;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, so that a width of zero or less still produces lines.
        line.setLineWidth(std::max(1, textWidth));
        // Each line is centred vertically in a band of fixed height, whatever its own height.
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    // An empty block takes no height, whatever lines the layout made for it.
    block.height = block.text.isEmpty() ? 0 : y;
    // New lines make the stored piece rectangles stale.
    block.piecesReady = false;
}

void FlowTextView::ensurePieces(Block &block) const
{
    // Only for blocks that are drawn or hit: positions within a line cost a shaping of that line.
    if (block.piecesReady)
        return;
    block.piecesReady = true;
    block.pieces.clear();
    const QTextLayout &layout = *block.layout;
    const int lines = layout.lineCount();
    // The index one past the line's last character.
    auto lineEnd = [&layout](int i) {
        const QTextLine l = layout.lineAt(i);
        return l.textStart() + l.textLength();
    };
    // Runs and lines both go left to right.
    int lineIndex = 0;
    int start = 0;
    for (int r = 0; r < block.runs.size(); ++r) {
        const FlowRun &run = block.runs.at(r);
        const int end = start + int(run.text.size());
        // Only a run with a chip, an underline or a slot needs rectangles; a plain coloured run is
        // drawn by the layout alone.
        const bool styled = run.background.isValid() || run.underline.isValid() || run.slot >= 0;
        if (styled && end > start) {
            // lineIndex only moves forward, because runs come in text order; lines that end at or
            // before the run's start are passed over.
            while (lineIndex + 1 < lines && lineEnd(lineIndex) <= start)
                ++lineIndex;
            for (int i = lineIndex; i < lines; ++i) {
                const QTextLine line = layout.lineAt(i);
                const int a = std::max(start, line.textStart());
                const int b = std::min(end, lineEnd(i));
                if (a < b) {
                    const qreal x1 = line.cursorToX(a);
                    const qreal x2 = line.cursorToX(b);
                    block.pieces.append(
                        { r, QRectF(std::min(x1, x2), line.y() - 1, std::abs(x2 - x1), line.height() + 2) });
                }
                // This line reaches the run's end, so no later line holds any of the run.
                if (lineEnd(i) >= end)
                    break;
            }
        }
        start = end;
    }
}

int FlowTextView::relayout(int width) const
{
    // Same width as before: the blocks and their tops are unchanged.
    if (width == m_layoutWidth)
        return m_layoutHeight;
    m_layoutWidth = width;
    // With boxes the text sits kPadH in from each side and kPadV below the top of its box.
    const int inset = boxed() ? kPadH : 0;
    const int pad = boxed() ? kPadV : 0;
    qreal y = 0;
    bool first = true;
    for (const auto &block : m_blocks) {
        layoutBlock(*block, width - 2 * inset);
        // With boxes, an empty block is a kGap strip, and the next box follows without kSpacing;
        // without boxes, an empty block adds no height.
        if (boxed() && block->text.isEmpty()) {
            block->top = y;
            y += kGap;
            first = true;
            continue;
        }
        if (!first)
            y += boxed() ? kSpacing : 0;
        first = false;
        // top is where the text starts, below the box's top padding.
        block->top = y + pad;
        y += block->height + 2 * pad;
    }
    // Rounded up, so the widget never cuts off the last fraction of a line.
    m_layoutHeight = int(std::ceil(y));
    return m_layoutHeight;
}

int FlowTextView::heightForWidth(int width) const
{
    // Layouts ask for a few widths, again and again; each answer costs a shaping of the whole text.
    if (const auto it = m_heights.constFind(width); it != m_heights.cend())
        return *it;
    const int height = relayout(width);
    // After more than eight widths the table is emptied rather than grown.
    if (m_heights.size() > 8)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

int FlowTextView::hintWidth() const
{
    // The width the column of a scroll area will give: a preferred width of its own would have the
    // layout ask for the height at that width too, one more layout of the whole text.
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        const auto *scroll = qobject_cast<const QScrollArea *>(w);
        if (!scroll || !scroll->widget() || !scroll->widget()->layout())
            continue;
        const QMargins margins = scroll->widget()->layout()->contentsMargins();
        const int available = scroll->viewport()->width() - margins.left() - margins.right();
        if (available > 0)
            return available;
        break;
    }
    // Otherwise the widget's own width, or 360 before it has one.
    return width() > 0 ? width() : 360;
}

QSize FlowTextView::sizeHint() const
{
    // Layouts ask for heightForWidth() at the width they give; before that, an estimate spares a
    // shaping of the whole text at a width that will never be used.
    const int w = hintWidth();
    if (const auto it = m_heights.constFind(w); it != m_heights.cend())
        return { w, *it };
    const qreal pixel = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontMetricsF(m_font).height();
    qsizetype chars = 0;
    // Counts one extra character per block. Each character is taken to be about a pixel size wide,
    // so lines ≈ chars × pixel / width + 1. E.g. 200 counted characters at 16 px in 400 px: 8 + 1
    // = 9 lines of 26, height 234.
    for (const auto &block : m_blocks)
        chars += block->text.size() + 1;
    const int lines = int(chars * pixel / std::max(1, w)) + 1;
    return { w, int(std::ceil(pixel * m_lineFactor)) * lines };
}

QSize FlowTextView::minimumSizeHint() const
{
    return { 40, QFontMetrics(m_font).height() };
}

QRect FlowTextView::slotRect(int slot) const
{
    // Brings the layouts and tops up to date for the current width before any piece is read.
    relayout(width());
    const int inset = boxed() ? kPadH : 0;
    for (const auto &block : m_blocks) {
        if (!block->hasSlots)
            continue;
        ensurePieces(*block);
        for (const Piece &piece : std::as_const(block->pieces)) {
            if (block->runs.at(piece.run).slot == slot)
                return piece.rect.translated(inset, block->top).toAlignedRect();
        }
    }
    return {};
}

int FlowTextView::slotAt(const QPointF &pos) const
{
    relayout(width());
    const int inset = boxed() ? kPadH : 0;
    for (const auto &block : m_blocks) {
        const QPointF local = pos - QPointF(inset, block->top);
        // A block is skipped when the point lies more than 4 px above or below its text, before
        // its pieces are computed.
        if (!block->hasSlots || local.y() < -4 || local.y() > block->height + 4)
            continue;
        ensurePieces(*block);
        for (const Piece &piece : std::as_const(block->pieces)) {
            const int slot = block->runs.at(piece.run).slot;
            // The hit area reaches 2 px past the piece on every side.
            if (slot >= 0 && piece.rect.adjusted(-2, -2, 2, 2).contains(local))
                return slot;
        }
    }
    return -1;
}

bool FlowTextView::focusSlot(int slot)
{
    if (!slotIds().contains(slot))
        return false;
    // The mark moves even when the slot is already focused, and the view is scrolled to it again.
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
    // Once laid out: a page just built has not got its width yet.
    QTimer::singleShot(0, this, &FlowTextView::scrollToFocusedSlot);
}

void FlowTextView::scrollToFocusedSlot()
{
    if (m_focused < 0)
        return;
    // Uses the nearest ancestor scroll area that has a content widget. The slot's centre is kept
    // visible with 24 px of margin across and the slot's height plus 24 px up and down.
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

void FlowTextView::paintEvent(QPaintEvent *event)
{
    // Places the blocks at the current width before the tops are read.
    relayout(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = event->rect();
    const int inset = boxed() ? kPadH : 0;
    const int pad = boxed() ? kPadV : 0;
    for (const auto &block : m_blocks) {
        // A block's band covers the full width and includes its padding, so the dirty test sees
        // the whole box.
        const QRectF area(0, block->top - pad, width(), block->height + 2 * pad);
        // A long answer draws only what is on screen.
        if (!area.intersects(dirty) || block->text.isEmpty())
            continue;
        if (boxed()) {
            p.setPen(QPen(m_border, 1));
            p.setBrush(m_ground);
            p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        const QPointF origin(inset, block->top);
        ensurePieces(*block);
        for (const Piece &piece : std::as_const(block->pieces)) {
            const FlowRun &run = block->runs.at(piece.run);
            // One pixel wider on each side than the text it sits behind.
            const QRectF r = piece.rect.translated(origin).adjusted(-1, 0, 1, 0);
            if (run.background.isValid()) {
                p.setPen(Qt::NoPen);
                p.setBrush(run.background);
                p.drawRoundedRect(r, 4, 4);
            }
            if (run.underline.isValid())
                p.fillRect(QRectF(r.left() + 1, r.bottom() - 2, r.width() - 2, 2), run.underline);
        }
        // The ring shows only while the view has focus; m_focused is kept without focus, so the
        // same slot is marked when focus returns.
        if (hasFocus() && m_focused >= 0) {
            // A slot wrapped over two lines is several pieces: one outline around all of them, not
            // a ring per piece where they overlap. Close to the slot and under the text: a wider
            // ring covered the comma between two slots, which looked missing until focus moved.
            QPainterPath ring;
            for (const Piece &piece : std::as_const(block->pieces)) {
                if (block->runs.at(piece.run).slot != m_focused)
                    continue;
                QPainterPath one;
                one.addRoundedRect(piece.rect.translated(origin).adjusted(-1, -2, 1, 2), 5, 5);
                ring = ring.united(one);
            }
            p.setPen(QPen(Colors::Teal, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(ring);
        }
        // The text is drawn last, over the chips and the ring, and the dirty rect limits what the
        // layout draws.
        block->layout->draw(&p, origin, {}, dirty);
    }
}

void FlowTextView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a slot is taken; it moves the focus mark there but neither takes focus
    // nor activates the slot.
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
    // The press is cleared first, so any release ends it; activation needs a left release over the
    // same slot the press hit.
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
    // Ignored so that parents still see the moves of a drag.
    event->ignore();
}

void FlowTextView::keyPressEvent(QKeyEvent *event)
{
    const bool open
        = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Enter, Return or Space with no modifier activate the focused slot; with a modifier the key
    // goes on to QWidget.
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
        // Tab enters on the first slot and Shift+Tab on the last; any other reason keeps the
        // previous slot if it still exists.
        if (event->reason() == Qt::TabFocusReason)
            m_focused = ids.first();
        else if (event->reason() == Qt::BacktabFocusReason)
            m_focused = ids.last();
        else if (!ids.contains(m_focused))
            m_focused = ids.first();
        showFocusedSlot();
    }
    // Repaints so the focus ring appears.
    update();
    QWidget::focusInEvent(event);
}

void FlowTextView::focusOutEvent(QFocusEvent *event)
{
    // Repaints so the ring, drawn only while the view has focus, goes away.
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
