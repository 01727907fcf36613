/*
 * Places items in left-to-right rows for a QLayout, starting a new row when the next item would
 * pass the right edge. One walk, arrange(), does both measuring and placing. heightForWidth() runs
 * it without moving anything and caches the height for one width. setGeometry() runs it to set
 * each item's rectangle. Every change to the item list goes through invalidate(), which drops that
 * cached height so the next query measures again.
 */
#include "flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns every item it holds and deletes them here; an item returned by takeAt()
    // belongs to the caller.
    qDeleteAll(m_items);
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    // Asked many times per layout pass with the same width; the answer holds until invalidate().
    if (width != m_measuredWidth) {
        m_measuredHeight = arrange(QRect(0, 0, width, 0), false);
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

void FlowLayout::invalidate()
{
    // -1 never equals a real width, so the next heightForWidth() runs arrange() again.
    m_measuredWidth = -1;
    QLayout::invalidate();
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The widest and the tallest of the minimum sizes, taken separately, so the layout never asks
    // for less than its largest item.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        // Clamped to the row width, so an item wider than the area is laid out at the area's
        // width.
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // A row breaks only when it already holds an item, so an item too wide on its own still
        // gets placed. E.g. area 0..99, x at 60, width 50: 60 + 50 > 100, so the item moves to a
        // new row.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_spacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The height is measured from the rect's top: the rows plus the bottom margin, since the top
    // margin is already in area.y().
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
