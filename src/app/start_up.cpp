#include "start_up.h"

#include "app.h"
#include "platform/method_channel.h"
#include "platform/preferences.h"
#include "screens/profile_screen.h"
#include "services/apple_widget_service.h"
#include "services/notification_service.h"
#include "widgets/app_dialog.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QTimer>

namespace {
const QString PendingStartReview = QStringLiteral("pending_start_review");

void openReview()
{
    // Before the first screen exists the request is lost, as a tap on a widget would be.
    if (Navigator *nav = navigatorKey(); nav && nav->top())
        openReviewListScreen(nav->top());
}
} // namespace

void _handleStartReview()
{
    AppleWidgetService::onOpenReview([] { QTimer::singleShot(300, qApp, &openReview); });
    if (Preferences::getBool(PendingStartReview, false)) {
        Preferences::remove(PendingStartReview);
        QTimer::singleShot(1200, qApp, &openReview);
    }
}

void _maybeAskNotification()
{
    QTimer::singleShot(2000, qApp, [] {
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
    try {
        MethodChannel::callApp(AppleWidgetService::Channel, QStringLiteral("openReview"));
    } catch (const ChannelError &) {
        // No handler yet: the window is still starting, and the request is lost as the design allows.
    }
}
