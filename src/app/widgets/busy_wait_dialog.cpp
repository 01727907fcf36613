/*
 * Implements BusyWaiter with a modal overlay that keepWaiting() builds on its first call, showing
 * a spinner, a message and a cancel button. Every call restarts a 400 ms single-shot timer and
 * processes pending events. When calls stop for 400 ms, the timer closes the overlay. Cancelling
 * sets a flag, and the next check then closes the overlay and returns false.
 */
#include "busy_wait_dialog.h"

#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/modal_overlay.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QWidget *windowToShowOn()
{
    // Uses the active window if there is one, otherwise the first visible top-level window that is
    // not a QDialog; returns nullptr if none is visible.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !qobject_cast<QDialog *>(w))
            return w;
    }
    return nullptr;
}
} // namespace

BusyWaitDialog::BusyWaitDialog()
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(400);
    QObject::connect(&m_idle, &QTimer::timeout, [this] { close(); });
}

BusyWaitDialog::~BusyWaitDialog()
{
    // The overlay is removed together with the waiter.
    close();
}

bool BusyWaitDialog::keepWaiting(qint64)
{
    if (!m_dialog) {
        QWidget *window = windowToShowOn();
        if (!window)
            return true; // only the tray: wait quietly
        // Reset for each new overlay, so a cancel from an earlier wait cannot end this one.
        m_cancelled = false;
        auto *dialog = new ModalOverlay(window, ModalOverlay::Placement::Center);
        dialog->setObjectName(QStringLiteral("busyWaitDialog"));
        // Only the cancel button can reject the overlay.
        dialog->setDismissOnTapOutside(false);
        QVBoxLayout *col = dialog->panelLayout();
        col->setSpacing(14);
        col->addWidget(new Spinner(32, Colors::Teal, dialog->panel()), 0, Qt::AlignHCenter);
        auto *text = new QLabel(QStringLiteral("正在等待另一个程序完成…"), dialog->panel());
        text->setObjectName(QStringLiteral("busyWaitText"));
        text->setFont(Theme::font(Metrics::Body));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto *cancel = new QPushButton(QStringLiteral("取消"), dialog->panel());
        cancel->setObjectName(QStringLiteral("busyWaitCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        cancel->setAutoDefault(false);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        col->addWidget(cancel, 0, Qt::AlignHCenter);
        QObject::connect(dialog, &QDialog::rejected, [this] { m_cancelled = true; });
        m_dialog = dialog;
        dialog->open();
    }
    m_idle.start();
    // Only the dialog takes input meanwhile; the store refuses calls from here (see BusyWaiter).
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (m_cancelled) {
        close();
        return false;
    }
    return true;
}

void BusyWaitDialog::close()
{
    m_idle.stop();
    // The pointer is cleared before hiding, so a second close() finds nothing to do. A QPointer is
    // also null if the overlay was already deleted.
    if (QPointer<ModalOverlay> dialog = m_dialog) {
        m_dialog.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}
