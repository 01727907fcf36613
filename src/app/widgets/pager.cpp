/*
 * Keeps lazily built page widgets in a hash keyed by index and places each one a whole width per
 * index away from the current page, so neighbours sit just off screen. setCurrentIndex builds the
 * target page, then either swaps visibility at once or animates both pages. Afterwards settle()
 * hides all but the current page and drops pages more than kKeep away. Mouse drags move the
 * current page and its neighbours together, and on release they turn the page or snap back.
 * m_dragDx carries the drag offset into the slide, so the slide continues from where the drag left
 * off.
 */
#include "pager.h"

#include "motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {
constexpr int kSlideMs = 300;
// A drag shorter than this stays a click; one past a quarter of the width turns the page.
constexpr int kDragStart = 12;
} // namespace

Pager::Pager(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pager"));
    setFocusPolicy(Qt::StrongFocus);
}

void Pager::reset(int count, Factory factory)
{
    if (m_slide)
        m_slide->stop();
    for (QWidget *w : std::as_const(m_pages)) {
        w->hide();
        w->deleteLater();
    }
    m_pages.clear();
    m_factory = std::move(factory);
    // A negative count is treated as 0. m_current is reset to -1 so that setCurrentIndex(0) is not
    // taken as a no-op.
    m_count = std::max(0, count);
    m_current = -1;
    if (m_count > 0)
        setCurrentIndex(0);
}

QWidget *Pager::ensurePage(int index)
{
    if (index < 0 || index >= m_count || !m_factory)
        return nullptr;
    // A page that is already built is returned as it is, so the factory runs once per index until
    // that page is dropped or rebuilt.
    if (QWidget *w = m_pages.value(index))
        return w;
    QWidget *w = m_factory(index);
    // When the factory returns nullptr the index stays unbuilt.
    if (!w)
        return nullptr;
    w->setParent(this);
    w->setProperty("pageIndex", index);
    m_pages.insert(index, w);
    return w;
}

void Pager::rebuild(int index)
{
    if (QWidget *old = m_pages.take(index)) {
        old->hide();
        old->deleteLater();
    }
    // A page that is not current is only discarded; it is built again when it is next needed.
    if (index == m_current) {
        QWidget *w = ensurePage(index);
        if (w) {
            placeAt(index, 0);
            w->show();
        }
    }
}

void Pager::placeAt(int index, int offset)
{
    // With a width of 400 and current page 3, page 4 sits at x 400 and page 2 at x -400, each
    // shifted by the drag offset.
    if (QWidget *w = m_pages.value(index))
        w->setGeometry(offset + (index - m_current) * width(), 0, width(), height());
}

void Pager::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_count || index == m_current)
        return;
    if (m_slide) {
        // A slide still running ends where it was going before the next one starts.
        m_slide->stop();
        settle();
    }
    const int from = m_current;
    m_current = index;
    QWidget *target = ensurePage(index);
    QWidget *leaving = page(from);
    const int duration = Motion::duration(kSlideMs);
    if (!target)
        return;
    // With no leaving page (the first show), with motion off, or while the pager is hidden, the
    // switch is immediate and nothing animates.
    if (!leaving || duration == 0 || !isVisible()) {
        for (QWidget *w : std::as_const(m_pages))
            w->setVisible(w == target);
        placeAt(index, 0);
        dropFarPages();
        Q_EMIT currentChanged(m_current);
        return;
    }
    // Slide both: the new page comes in from the side it lies on, starting where a drag left it.
    const int direction = index > from ? 1 : -1;
    const int start = m_dragDx;
    m_dragDx = 0;
    // Going from page 2 to page 3 with a width of 400 after a drag of -150, the new page starts at
    // 250 and the old one at -150. They end at 0 and -400.
    target->setGeometry(direction * width() + start, 0, width(), height());
    leaving->setGeometry(start, 0, width(), height());
    target->show();
    auto *group = new QParallelAnimationGroup(this);
    for (QWidget *w : { target, leaving }) {
        auto *a = new QPropertyAnimation(w, "pos", group);
        a->setDuration(duration);
        a->setEasingCurve(QEasingCurve::OutCubic);
        a->setEndValue(QPoint(w == target ? 0 : -direction * width(), 0));
    }
    // When the slide ends, settle() hides the old page and trims far pages. DeleteWhenStopped
    // frees the group, which leaves the QPointer m_slide null.
    connect(group, &QAbstractAnimation::finished, this, &Pager::settle);
    m_slide = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
    Q_EMIT currentChanged(m_current);
}

void Pager::settle()
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        it.value()->setVisible(it.key() == m_current);
    placeAt(m_current, 0);
    dropFarPages();
}

void Pager::dropFarPages()
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // With kKeep 2 and current page 5, pages 3 to 7 are kept and all others are deleted later.
        if (std::abs(it.key() - m_current) > kKeep) {
            it.value()->hide();
            it.value()->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
}

void Pager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every page's geometry depends on the width, so a running slide is cut short and the pages
    // are placed again.
    if (m_slide)
        m_slide->stop();
    settle();
}

void Pager::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The arrows need Ctrl; plain Left and Right go to the base handler.
    if (event->key() == Qt::Key_PageDown || (ctrl && event->key() == Qt::Key_Right))
        next();
    else if (event->key() == Qt::Key_PageUp || (ctrl && event->key() == Qt::Key_Left))
        previous();
    else
        return QWidget::keyPressEvent(event);
    event->accept();
}

void Pager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressX = int(event->position().x());
        m_dragging = false;
    }
    QWidget::mousePressEvent(event);
}

void Pager::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    int dx = int(event->position().x()) - m_pressX;
    // The move is ignored until the pointer has travelled kDragStart pixels, so a click with a
    // slight tremble does not drag.
    if (!m_dragging && std::abs(dx) < kDragStart)
        return;
    m_dragging = true;
    // No pull past the first or the last page beyond a little give.
    if ((dx > 0 && m_current == 0) || (dx < 0 && m_current == m_count - 1))
        dx /= 4;
    m_dragDx = dx;
    // The neighbours are built before placement so that both edges show under the drag. ensurePage
    // ignores indices out of range.
    ensurePage(m_current - 1);
    ensurePage(m_current + 1);
    for (int i : { m_current - 1, m_current, m_current + 1 }) {
        if (QWidget *w = page(i)) {
            placeAt(i, dx);
            w->show();
        }
    }
}

void Pager::mouseReleaseEvent(QMouseEvent *event)
{
    // Without a drag the release goes to the base class, so plain clicks behave as usual.
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    const int dx = m_dragDx;
    // With a width of 400, a drag left past -100 goes forward. Shorter drags snap back through
    // settle().
    if (dx < -width() / 4 && m_current < m_count - 1) {
        next();
    } else if (dx > width() / 4 && m_current > 0) {
        previous();
    } else {
        // Cleared here because no slide will use it.
        m_dragDx = 0;
        settle();
    }
}
