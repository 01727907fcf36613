#include "start_up.h"

#include "app.h"
#include "platform/preferences.h"
#include "screens/profile_screen.h"
#include "services/notification_service.h"
#include "services/tray_status_service.h"
#include "widgets/app_dialog.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QTimer>

namespace {
const QString PendingStartReview = QStringLiteral("pending_start_review");

void openReview()
{
    // Before the first screen exists the request is lost.
    if (Navigator *nav = navigatorKey(); nav && nav->top())
        openReviewListScreen(nav->top());
}

/// What the waits run in: the root navigator, so that a window that is gone takes its pending
/// start-up work with it.
QObject *context()
{
    if (Navigator *nav = navigatorKey())
        return nav;
    return qApp;
}
} // namespace

void handleStartReview(const StartUpDelays &delays)
{
    TrayStatusService::onOpenReview(
        [wait = delays.trayRequestMs] { QTimer::singleShot(wait, context(), &openReview); });
    if (Preferences::getBool(PendingStartReview, false)) {
        Preferences::remove(PendingStartReview);
        QTimer::singleShot(delays.startedForReviewMs, context(), &openReview);
    }
}

void maybeAskNotification(const StartUpDelays &delays)
{
    QTimer::singleShot(delays.reminderQuestionMs, context(), [] {
        if (NotificationService::askedBefore())
            return;
        // Asked at most once, even when the app is closed with the question open.
        NotificationService::setAsked();
        Navigator *nav = navigatorKey();
        if (!nav || !nav->top() || !nav->isVisible())
            return;
        auto *dialog = new AppDialog(nav->top(), QStringLiteral("开启背题提醒？"));
        dialog->setMessage(
            QStringLiteral("每天固定时间提醒你\"今日该背几题\"，\n考试当天早上 8 点送上祝福。\n\n"
                           "随时可以在\"我的\"里关闭。"));
        dialog->addButton(QStringLiteral("暂不需要"), QVariant(false), AppDialog::ButtonStyle::Text,
                          QStringLiteral("notifyLaterButton"));
        dialog->addButton(QStringLiteral("开启提醒"), QVariant(true), AppDialog::ButtonStyle::Filled,
                          QStringLiteral("notifyEnableButton"));
        const std::optional<QVariant> choice = dialog->run();
        // Reminders are on until asked; declining (or tapping beside) turns them off for real.
        const bool wanted = choice && choice->toBool();
        NotificationService::setEnabled(wanted).then(qApp, [wanted](bool ok) {
            Navigator *nav = navigatorKey();
            if (wanted && !ok && nav && nav->top())
                showSnackBar(nav->top(), ProfileScreen::unavailableMessage());
        });
    });
}

void raiseWindow(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void openReviewFromOutside(QWidget *window)
{
    raiseWindow(window);
    // Nobody listens yet while the window is still starting: the request is lost, as a tap on the
    // tray before the first screen would be.
    TrayStatusService::openReview();
}
