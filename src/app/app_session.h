#pragma once

#include "desktop_opened_files.h"
#include "desktop_reminders.h"
#include "start_up.h"
#include "widgets/busy_wait_dialog.h"
#include "worker_document_reader.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class MainWindow;
class SingleInstance;

/// What main() wires around the window once the store is open: the desktop's native features
/// registered for the app (documents, reminders, tray status, opened files, speech), the tray that
/// keeps the app running without its window, the hand-over from a second launch, and the start-up
/// work. The start-up test builds the same session around its own window.
class AppSession : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        /// The command line, program name first: a share file to open, --background, --review.
        QStringList arguments;
        QString workingDir;
        DesktopReminders::Options reminders;
        StartUpDelays delays;
    };

    /// Registers the native features; `instance` (may be null) hands over later launches.
    AppSession(MainWindow *window, SingleInstance *instance, Options options, QObject *parent = nullptr);
    /// Removes the native features again.
    ~AppSession() override;

    /// Shows the window (or only the tray for an autostart with --background) and begins the
    /// start-up work: files opened with the app, today's list when started for it, the question
    /// about reminders.
    void start();

    DesktopReminders &reminders() { return m_reminders; }

private:
    void received(const QStringList &arguments, const QString &workingDir);
    bool keepRunningOnClose();

    QPointer<MainWindow> m_window;
    Options m_options;
    WorkerDocumentReader m_documents;
    BusyWaitDialog m_busyWait;
    DesktopOpenedFiles m_openedFiles;
    DesktopReminders m_reminders;
    bool m_quitting = false;
};
