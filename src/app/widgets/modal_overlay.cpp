/*
 * Shows content as a modal frameless dialog over its host window, painting a dimmed snapshot of
 * that window behind a panel at the bottom or in the centre. run() blocks in exec() and returns
 * the value passed to finish(), or nothing when rejected, then schedules the overlay's deletion.
 * An event filter keeps the overlay over the host and re-places the panel when its layout changes.
 */
#include "modal_overlay.h"

#include "motion.h"
#include "navigator.h"
#include "theme/colors.h"
#include "theme/metrics.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ModalOverlay::ModalOverlay(QWidget *context, Placement placement)
    : QDialog(context ? context->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
    , m_placement(placement)
    , m_host(context ? context->window() : nullptr)
{
    setModal(true);
    setSizeGripEnabled(false);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setProperty(
        "placement", placement == Placement::Bottom ? QStringLiteral("bottom") : QStringLiteral("centre"));
    m_layout = new QVBoxLayout(m_panel);
    if (placement == Placement::Bottom)
        m_layout->setContentsMargins(0, 10, 0, 16);
    else
        m_layout->setContentsMargins(24, 22, 24, 16);
    m_layout->setSpacing(0);

    // Host moves and resizes, and the panel's layout requests, all arrive in eventFilter.
    if (m_host)
        m_host->installEventFilter(this);
    m_panel->installEventFilter(this);
    followHost();
}

std::optional<QVariant> ModalOverlay::run()
{
    // exec() runs its own event loop, during which the overlay may be deleted; the guard keeps
    // run() from touching it then.
    QPointer<ModalOverlay> self(this);
    m_result.reset();
    const int code = exec();
    if (!self)
        return std::nullopt;
    // Only accept with a result counts: rejecting, as by a tap outside, gives nullopt, as does
    // accept() without finish().
    std::optional<QVariant> result = code == QDialog::Accepted ? m_result : std::nullopt;
    deleteLater();
    return result;
}

void ModalOverlay::finish(const QVariant &value)
{
    m_result = value;
    accept();
}

void ModalOverlay::followHost()
{
    if (m_host) {
        // The host window's snapshot stands in for the window itself, dimmed behind the panel.
        m_backdrop = m_host->grab();
        // Covers exactly the host's area in global coordinates, since the dialog is a window of
        // its own.
        setGeometry(QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size()));
    } else {
        // Without a host the overlay is centred on the primary screen's free area, its height
        // capped by the screen, with 1024 × 768 when no screen is known.
        const QRect screen = QGuiApplication::primaryScreen()
            ? QGuiApplication::primaryScreen()->availableGeometry()
            : QRect(0, 0, 1024, 768);
        resize(Metrics::WindowWidth, std::min(Metrics::WindowHeight, screen.height()));
        move(screen.center() - rect().center());
    }
}

QRect ModalOverlay::panelGeometry() const
{
    const QSize area = size();
    if (m_placement == Placement::Bottom) {
        const int w = std::min(area.width(), Metrics::ContentMaxWidth);
        const int hint
            = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
        // A bottom sheet keeps its minimum height but leaves 40 px of backdrop above it; an
        // overlay 700 px tall caps the panel at 660.
        const int h = std::min(std::max(hint, m_panel->minimumSizeHint().height()), area.height() - 40);
        return { (area.width() - w) / 2, area.height() - h, w, h };
    }
    // A centred panel is at most 420 px wide with 24 px each side; a 400 px overlay gives 352.
    const int w = std::min(area.width() - 48, 420);
    const int hint = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(w) : m_panel->sizeHint().height();
    const int h = std::min(hint, area.height() - 48);
    return { (area.width() - w) / 2, (area.height() - h) / 2, w, h };
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_backdrop.isNull())
        p.drawPixmap(rect(), m_backdrop);
    else
        p.fillRect(rect(), Colors::Outside);
    p.fillRect(rect(), Colors::Scrim);
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses outside the panel never reach the dialog; they close it only while tap-outside
    // dismissal is on.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        if (m_dismissOnTapOutside)
            reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ModalOverlay::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_panel->setGeometry(panelGeometry());
}

void ModalOverlay::showEvent(QShowEvent *event)
{
    // Snapshot and geometry are taken again here, as the host may have changed since construction.
    followHost();
    QDialog::showEvent(event);
    const QRect target = panelGeometry();
    m_panel->setGeometry(target);
    focusInitial();
    if (!Motion::enabled())
        return;
    auto *anim = new QPropertyAnimation(m_panel, "pos", this);
    anim->setDuration(Motion::duration(m_placement == Placement::Bottom ? 220 : 150));
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // A bottom sheet rises from below the overlay's bottom edge; a centred panel drifts up 24 px.
    anim->setStartValue(m_placement == Placement::Bottom ? QPoint(target.x(), height())
                                                         : target.topLeft() + QPoint(0, 24));
    anim->setEndValue(target.topLeft());
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalOverlay::focusInitial()
{
    if (m_initialFocus && m_panel->isAncestorOf(m_initialFocus)) {
        m_initialFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Order of choice: the initial widget if it lies in the panel, then a text field, then the
    // enabled visible default button, then the first tab-focusable widget in the chain.
    if (Navigator::focusFirstTextField(m_panel))
        return;
    for (QPushButton *b : m_panel->findChildren<QPushButton *>()) {
        if (b->isDefault() && b->isEnabled() && b->isVisibleTo(m_panel)) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QWidget *w = m_panel->nextInFocusChain();
    // The walk stops on reaching the panel again or after 10000 steps, so a chain that never
    // returns cannot loop forever.
    for (int guard = 0; w && w != m_panel && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        if (m_panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(m_panel)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A layout request re-places the panel only while the overlay is shown, since showEvent places
    // it anyway.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followHost();
    else if (watched == m_panel && event->type() == QEvent::LayoutRequest && isVisible())
        m_panel->setGeometry(panelGeometry());
    return QDialog::eventFilter(watched, event);
}
