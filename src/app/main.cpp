#include "app_session.h"
#include "main_window.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "single_instance.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "theme/icons.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>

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
    Clock::pinTimeZone();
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
    // Started for reviewing (the tray's entry of an earlier session, a launcher action): the list
    // opens once the window is up.
    if (QApplication::arguments().contains(QStringLiteral("--review")))
        Preferences::setValue(QStringLiteral("pending_start_review"), true);

    MainWindow::prepare(app);

    // The store is opened (created or migrated) before any window exists.
    try {
        DatabaseService::instance().openDefault();
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (canShowDialogs())
            QMessageBox::critical(nullptr, MainWindow::Title, e.message());
        return 1;
    }

    MainWindow window;
    AppSession::Options options;
    options.arguments = QApplication::arguments();
    options.workingDir = QDir::currentPath();
    options.reminders.storePath = QDir(AppPaths::dataDir()).filePath(QStringLiteral("reminders.json"));
    AppSession session(&window, &instance, options);
    session.start();
    return app.exec();
}
