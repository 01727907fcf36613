#pragma once

#include "services/backup_file.h"
#include "services/share_file.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

/// A file opened with the app: a share file or a full backup, told apart by its `app` marker.
struct OpenedFile
{
    enum class Kind
    {
        Share,
        Backup
    };
    Kind kind = Kind::Share;
    ShareFile share; ///< when kind is Share
    BackupFile backup; ///< when kind is Backup
};

/// Files opened with the app: recognising them, and hearing of them from the platform.
namespace opened_file {

/// A file opened with the app. Corrupt for anything that is not a well-formed document of either
/// kind, NotShareFile for JSON of another app or a share file without questions, NotBackup for a
/// backup marker without questions.
OpenedFile readOpenedFile(const QByteArray &bytes);
/// As readOpenedFile, after reading the file; Unreadable when it cannot be read.
OpenedFile openFile(const QString &path);

/// Starts listening to files opened while the app runs: from now on receiveOpenedFile calls the
/// handler.
void init();
void setOnOpenFile(std::function<void(const QString &path)> handler);
/// A file opened from outside while the app runs (the platform's side calls it); false when the
/// app does not listen yet.
bool receiveOpenedFile(const QString &path);
/// The file the app was started with (NativeFeatures::openedFiles); none without one or without
/// a platform side.
QFuture<std::optional<QString>> takePendingFile();

} // namespace opened_file
