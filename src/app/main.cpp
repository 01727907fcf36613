#include "app.h"
#include "apple_vision_native.h"
#include "desktop_reminders.h"
#include "desktop_speech.h"
#include "app_state.h"
#include "platform/app_paths.h"
#include "platform/method_channel.h"
#include "platform/preferences.h"
#include "share_flow.h"
#include "services/notification_service.h"
#include "share_native.h"
#include "single_instance.h"
#include "start_up.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "theme/icons.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

namespace {
// Without a display Qt would abort with a terse message; say what to do instead.
bool displayMissing()
{
#if defined(Q_OS_LINUX)
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

// Headless runs (tests, CI) have nobody to close a dialog: standard error alone must do.
bool canShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

int main(int argc, char *argv[])
{
    if (displayMissing()) {
        std::fputs("没有可用的显示器 (DISPLAY 未设置)。\n"
                   "No display found. Start the app under a virtual display:\n"
                   "  xvfb-run -a tarnvik\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Solvane"));
    QApplication::setApplicationName(QStringLiteral("Tarnvik"));
    // Ties the window to the installed launcher and icon (Wayland app id, taskbar grouping).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.solvane.Tarnvik"));
    QApplication::setWindowIcon(Icons::appIcon());
    AppPaths::applyCommandLine(argc, argv);

    // One window per data folder: a later launch (a double-clicked share file) hands its
    // arguments to the running one and ends before touching the store.
    SingleInstance instance(SingleInstance::keyFor(AppPaths::dataDir()));
    if (instance.sendToRunning(QApplication::arguments(), QDir::currentPath()))
        return 0;
    instance.listen();
    const bool background = QApplication::arguments().contains(QStringLiteral("--background"));
    // Started for reviewing (the tray's entry of an earlier session, a launcher action): the list
    // opens once the window is up.
    if (QApplication::arguments().contains(QStringLiteral("--review")))
        Preferences::setValue(QStringLiteral("pending_start_review"), true);

    TarnVikApp::prepare(app);

    // The store is opened (created or migrated) before any window exists.
    try {
        DatabaseService::instance().openDefault();
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (canShowDialogs())
            QMessageBox::critical(nullptr, TarnVikApp::Title, e.message());
        return 1;
    }

    AppleVisionNative::registerSide();
    DesktopSpeech::registerBackends();
    ShareNative::registerSide(ShareNative::fileArgument(QApplication::arguments(), QDir::currentPath()));

    TarnVikApp window;
    // Reminders and the tray: shown at their time while the app runs, in the tray once the window
    // is closed (when there is a tray and reminders are on).
    DesktopReminders reminders({ QDir(AppPaths::dataDir()).filePath(QStringLiteral("reminders.json")) });
    reminders.registerSides();
    QObject::connect(&reminders, &DesktopReminders::openReviewRequested, &window, [&window] { openReviewFromOutside(&window); });
    QObject::connect(&reminders, &DesktopReminders::showWindowRequested, &window, [&window] { raiseWindow(&window); });
    bool quitting = false;
    QObject::connect(&reminders, &DesktopReminders::quitRequested, &app, [&] {
        quitting = true;
        window.close();
        QApplication::quit();
    });
    if (reminders.tray())
        QApplication::setQuitOnLastWindowClosed(false);
    window.setKeepRunningOnClose([&] {
        QSystemTrayIcon *tray = reminders.tray();
        if (quitting || !tray || !NotificationService::enabled()) {
            // With a tray the app does not end with its last window by itself (a closing tray menu
            // would otherwise end it while the window is hidden).
            if (tray)
                QTimer::singleShot(0, qApp, &QApplication::quit);
            return false;
        }
        const QString hintKey = QStringLiteral("tray_hint_shown");
        if (!Preferences::getBool(hintKey, false)) {
            Preferences::setValue(hintKey, true);
            tray->showMessage(QStringLiteral("Tarnvik 仍在运行"),
                              QStringLiteral("窗口关了，提醒照常：Tarnvik 留在托盘里。要完全退出，请在托盘菜单中选\"退出\"。"),
                              tray->icon(), 8000);
        }
        return true;
    });
    QObject::connect(&instance, &SingleInstance::received, &window,
                     [&window](const QStringList &arguments, const QString &workingDir) {
                         if (arguments.contains(QStringLiteral("--review"))) {
                             openReviewFromOutside(&window);
                             return;
                         }
                         // An autostart while the app already runs changes nothing.
                         if (arguments.contains(QStringLiteral("--background")))
                             return;
                         raiseWindow(&window);
                         if (const auto path = ShareNative::fileArgument(arguments, workingDir))
                             ShareNative::openFile(*path);
                     });
    if (background && reminders.tray()) {
        // No window to paint, so nothing else starts the first refresh (due counts, the schedule).
        AppState::instance().refreshLater();
    } else {
        window.show();
    }
    ShareFlow::handleShareImport();
    QTimer::singleShot(0, &window, [] {
        _handleStartReview();
        _maybeAskNotification();
    });
    return app.exec();
}
