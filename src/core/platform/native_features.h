#pragma once

class DocumentTextReader;
class OpenedFiles;
class ReminderNotifications;
class TrayStatus;

/// The platform's implementations of the native features, registered once by main.cpp (tests
/// register fakes). A feature nobody registered is served by a null implementation that does
/// nothing quietly: a document read fails with a message, reminders are refused and not shown, the
/// status outside the window shows nothing, no file was opened with the app.
///
/// The registry does not own what it holds: whoever registers an implementation removes it (passes
/// nullptr) before it goes. Used from the GUI thread only.
class NativeFeatures
{
public:
    static DocumentTextReader &documents();
    static ReminderNotifications &reminders();
    static TrayStatus &trayStatus();
    static OpenedFiles &openedFiles();

    static bool hasDocuments();
    static bool hasReminders();

    static void setDocuments(DocumentTextReader *reader);
    static void setReminders(ReminderNotifications *reminders);
    static void setTrayStatus(TrayStatus *status);
    static void setOpenedFiles(OpenedFiles *files);

    /// Back to the null implementations (tests).
    static void reset();
};
