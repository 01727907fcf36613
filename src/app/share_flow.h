#pragma once

#include <QString>

#include <optional>

class QWidget;
struct BackupFile;

/// The app's side of sharing and backups: dialogs, messages and the refresh around the flows of
/// the share, backup and import services. Every flow stops quietly once the screen that started it is gone; a
/// change already made to the store is still followed by a refresh of the app state.
class ShareFlow
{
public:
    /// Writes the subject's share file where the student saves it, puts the share text on the
    /// clipboard and offers to show the file in its folder.
    static void shareSubject(QWidget *context, const QString &subjectName, qint64 subjectId);
    /// Reads a file opened with the app: imports a share file through the import dialog, or asks
    /// whether to restore a full backup.
    static void importFromFile(QWidget *context, const QString &path);
    /// Asks with `message` (the safety copy's line is added) and, on "确定恢复", writes the safety copy
    /// and restores. `doneText` is the message after success.
    static void restore(QWidget *context, const BackupFile &backup, const QString &message,
                        const QString &doneText);

    /// Start-up: listens for files handed over by the platform and opens the one the app was
    /// started with, each `delayMs` later, a wait that lets the first screen appear.
    static void handleShareImport(int delayMs = openDelayMs());
    /// The usual wait before an opened file is read (600 ms; none while Motion is off).
    static int openDelayMs();

    /// The save and open dialogs start here: the documents folder, else the home folder.
    static QString documentsFolder();
    /// "当前全部数据会先备份到：{path}" for a confirmation that replaces or adds data.
    static QString safetyLine(const QString &copyPath);
};
