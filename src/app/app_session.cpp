#include "app_session.h"

#include "app_state.h"
#include "desktop_speech.h"
#include "main_window.h"
#include "platform/native_features.h"
#include "platform/preferences.h"
#include "services/notification_service.h"
#include "share_flow.h"
#include "single_instance.h"
#include "store/database_service.h"
#include "widgets/motion.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>

AppSession::AppSession(MainWindow *window, SingleInstance *instance, Options options, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_options(std::move(options))
    , m_openedFiles(DesktopOpenedFiles::fileArgument(m_options.arguments, m_options.workingDir))
    , m_reminders(m_options.reminders)
{
    NativeFeatures::setDocuments(&m_documents);
    NativeFeatures::setOpenedFiles(&m_openedFiles);
    DatabaseService::instance().setBusyWaiter(&m_busyWait);
    m_reminders.registerFeatures();
    DesktopSpeech::registerBackends();

    // Reminders and the tray: shown at their time while the app runs, in the tray once the window
    // is closed (when there is a tray and reminders are on).
    connect(&m_reminders, &DesktopReminders::openReviewRequested, window,
            [window] { openReviewFromOutside(window); });
    connect(&m_reminders, &DesktopReminders::showWindowRequested, window, [window] { raiseWindow(window); });
    connect(&m_reminders, &DesktopReminders::quitRequested, window, [this] {
        m_quitting = true;
        m_window->close();
        QApplication::quit();
    });
    if (m_reminders.tray())
        QApplication::setQuitOnLastWindowClosed(false);
    window->setKeepRunningOnClose([this] { return keepRunningOnClose(); });
    if (instance)
        connect(instance, &SingleInstance::received, window,
                [this](const QStringList &arguments, const QString &workingDir) {
                    received(arguments, workingDir);
                });
}

AppSession::~AppSession()
{
    if (&NativeFeatures::documents() == &m_documents)
        NativeFeatures::setDocuments(nullptr);
    DatabaseService::instance().setBusyWaiter(nullptr);
    if (&NativeFeatures::openedFiles() == &m_openedFiles)
        NativeFeatures::setOpenedFiles(nullptr);
    if (m_window)
        m_window->setKeepRunningOnClose(nullptr);
}

void AppSession::start()
{
    if (m_options.arguments.contains(QStringLiteral("--background")) && m_reminders.tray()) {
        // No window to paint, so nothing else starts the first refresh (due counts, the schedule).
        AppState::instance().refreshLater();
    } else {
        m_window->show();
    }
    ShareFlow::handleShareImport(Motion::duration(m_options.delays.openedFileMs));
    QTimer::singleShot(0, m_window, [delays = m_options.delays] {
        handleStartReview(delays);
        maybeAskNotification(delays);
    });
}

void AppSession::received(const QStringList &arguments, const QString &workingDir)
{
    if (arguments.contains(QStringLiteral("--review"))) {
        openReviewFromOutside(m_window);
        return;
    }
    // An autostart while the app already runs changes nothing.
    if (arguments.contains(QStringLiteral("--background")))
        return;
    raiseWindow(m_window);
    if (const auto path = DesktopOpenedFiles::fileArgument(arguments, workingDir))
        DesktopOpenedFiles::openFile(*path);
}

bool AppSession::keepRunningOnClose()
{
    QSystemTrayIcon *tray = m_reminders.tray();
    if (m_quitting || !tray || !NotificationService::enabled()) {
        // With a tray the app does not end with its last window by itself (a closing tray menu
        // would otherwise end it while the window is hidden).
        if (tray)
            QTimer::singleShot(0, qApp, &QApplication::quit);
        return false;
    }
    const QString hintKey = QStringLiteral("tray_hint_shown");
    if (!Preferences::getBool(hintKey, false)) {
        Preferences::setValue(hintKey, true);
        tray->showMessage(
            QStringLiteral("Tarnvik 仍在运行"),
            QStringLiteral("窗口关了，提醒照常：Tarnvik 留在托盘里。要完全退出，请在托盘菜单中选\"退出\"。"),
            tray->icon(), 8000);
    }
    return true;
}
