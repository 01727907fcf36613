#include "focus_ring.h"

#include "theme/colors.h"
#include "theme/metrics.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {
constexpr qreal Gap = 3; // from the control's edge to the middle of the ring's 2 px line
constexpr qreal Pen = 2;

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// Text fields show focus with their own teal border; windows and plain containers are no controls.
bool outlined(const QWidget *w)
{
    if (!w || w->isWindow() || w->focusPolicy() == Qt::NoFocus)
        return false;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return false;
    return w->property("focusRing").toBool() || !w->property("focusRing").isValid();
}

qreal radiusOf(const QWidget *w)
{
    const QVariant set = w->property("focusRadius");
    if (set.isValid()) {
        const int r = set.toInt();
        return r < 0 ? std::min(w->width(), w->height()) / 2.0 : r;
    }
    if (qobject_cast<const QToolButton *>(w))
        return std::min(w->width(), w->height()) / 2.0;
    if (qobject_cast<const QPushButton *>(w))
        return Metrics::Radius;
    return 8;
}
} // namespace

/// Follows focus and the last kind of input for the whole application; owns no window.
class FocusTracker : public QObject
{
public:
    static FocusTracker &instance()
    {
        static auto *tracker = new FocusTracker(qApp);
        return *tracker;
    }

    QWidget *target() const { return m_shown ? m_target.data() : nullptr; }

    void retarget(QWidget *now)
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
            if (w)
                w->removeEventFilter(this);
        }
        m_watched.clear();
        if (m_target && m_target != now)
            m_target->setProperty("focusVisible", false);
        m_target = now;
        // Moves of the control or of any container above it (a scrolled list, a sliding sheet)
        // move the ring.
        for (QWidget *w = now; w && !w->isWindow(); w = w->parentWidget()) {
            w->installEventFilter(this);
            m_watched.append(w);
        }
        refresh();
    }

    void refresh()
    {
        QWidget *t = m_target;
        // A window that acts on its focused entry (Enter in a sheet) shows which one that is, also
        // when it was opened with the mouse.
        const bool always = t && t->window()->property("focusRingAlways").toBool();
        const bool show = (m_keyboard || always) && t && outlined(t) && t->isVisible();
        if (m_ring && (!show || m_ring->parentWidget() != t->window()))
            m_ring->hide();
        m_shown = show;
        if (t)
            t->setProperty("focusVisible", show);
        if (!show)
            return;
        QWidget *window = t->window();
        auto *ring = window->findChild<FocusRing *>(QString(), Qt::FindDirectChildrenOnly);
        if (!ring)
            ring = new FocusRing(window);
        m_ring = ring;
        ring->follow(t);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        // A key bound to a shortcut arrives only as ShortcutOverride; it is keyboard use all the same.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (!m_keyboard && !isModifier(static_cast<QKeyEvent *>(event)->key())) {
                m_keyboard = true;
                refresh();
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (m_keyboard) {
                m_keyboard = false;
                refresh();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            if (m_target && watched->isWidgetType() && m_watched.contains(static_cast<QWidget *>(watched)))
                refresh();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FocusTracker(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { retarget(now); });
    }

    bool m_keyboard = false;
    bool m_shown = false;
    QPointer<QWidget> m_target;
    QPointer<FocusRing> m_ring;
    QList<QPointer<QWidget>> m_watched;
};

void FocusRing::install()
{
    FocusTracker::instance();
}

QWidget *FocusRing::target()
{
    return FocusTracker::instance().target();
}

FocusRing::FocusRing(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRing::follow(QWidget *target)
{
    m_target = target;
    place();
}

void FocusRing::place()
{
    QWidget *t = m_target;
    QWidget *window = parentWidget();
    if (!t || !window)
        return;
    const QRectF control(t->mapTo(window, QPoint(0, 0)), t->size());
    // Only scrolled viewports cut the ring; around everything else there is room for it.
    QRectF clip = window->rect();
    for (QWidget *a = t->parentWidget(); a && a != window; a = a->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(a->parentWidget());
        if (area && area->viewport() == a)
            clip &= QRectF(a->mapTo(window, QPoint(0, 0)), a->size());
    }
    const qreal radius = radiusOf(t);
    const qreal half = Pen / 2;
    QRectF ring = control.adjusted(-Gap, -Gap, Gap, Gap);
    m_radius = radius + Gap;
    // A row that fills its list, or a control with no room around it, gets the ring inside its edges.
    if (t->property("focusInset").toBool() || !clip.contains(ring.adjusted(-half, -half, half, half))) {
        ring = control.adjusted(Gap, Gap, -Gap, -Gap);
        m_radius = std::max<qreal>(radius - Gap, 4);
    }
    const QRect bounds = ring.adjusted(-Pen, -Pen, Pen, Pen).toAlignedRect() & clip.toAlignedRect();
    if (bounds.isEmpty()) {
        hide();
        return;
    }
    setGeometry(bounds);
    m_ring = ring.translated(-QPointF(bounds.topLeft()));
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_target ? m_target->property("focusColor").value<QColor>() : QColor();
    p.setPen(QPen(color.isValid() ? color : Colors::Teal, Pen));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(m_ring, m_radius, m_radius);
}
