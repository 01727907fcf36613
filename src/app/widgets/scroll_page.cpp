/*
 * Builds a scroll area whose content widget resizes with the viewport and holds a vertical layout.
 * It sets an "idle" style property on the scroll bar whenever the bar's range becomes empty, and
 * clears it when the range grows. reveal() defers scrolling to the event loop so that a child's
 * layout position exists first.
 */
#include "scroll_page.h"

#include "theme/metrics.h"
#include "theme/theme.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

ScrollPage::ScrollPage(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes through the cards, and QScrollArea brings each focused one into view.
    setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(this);
    m_column = new QVBoxLayout(content);
    setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding);
    setWidget(content);

    QScrollBar *bar = verticalScrollBar();
    Theme::setStyleProperty(bar, "idle", true);
    connect(bar, &QScrollBar::rangeChanged, this,
            [bar](int min, int max) { Theme::setStyleProperty(bar, "idle", max <= min); });
}

void ScrollPage::setPadding(int left, int top, int right, int bottom)
{
    // The right margin shrinks by the bar's width and never goes below 0: a right padding of 20
    // with a 12-pixel bar leaves 8.
    m_column->setContentsMargins(left, top, std::max(0, right - Metrics::ScrollBarWidth), bottom);
}

void ScrollPage::reveal(QWidget *child)
{
    QPointer<QWidget> target(child);
    QTimer::singleShot(0, this, [this, target] {
        // The guard skips a child that was deleted or moved out of this page before the timer
        // fired. The vertical margin keeps page padding above and below the child.
        if (target && widget()->isAncestorOf(target))
            ensureWidgetVisible(target, 0, Metrics::PagePadding);
    });
}
