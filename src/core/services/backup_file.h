#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

class DatabaseService;

/// A full backup checked for its marker and counted. One read from a file keeps only its path and
/// is streamed again on restore, so its size is not bounded by memory; one read from bytes keeps
/// the decoded document.
struct BackupFile
{
    int questionCount = 0;
    QString path;
    nlohmann::ordered_json document;
};

/// The full backup: its name, its reading, and writing and restoring it. Failures: ShareError.
namespace backup_file {

inline const QString BackupMarker = QStringLiteral("tarn_vik");

/// "Solvane备份_2026-12-16_2015.qorvel": the local date and minute, readable in a file list.
QString backupFileName(const QDateTime &when);
/// A file chosen in the profile's restore: NotBackup without the marker or without questions,
/// RestoreFailed (with the parser's text) for anything unreadable.
BackupFile readBackup(const QByteArray &bytes);
BackupFile readBackupFile(const QString &path);
/// Reads the whole backup with every check of a restore and changes nothing; a backup that
/// would be refused: RestoreFailed. Callers check before they keep a safety copy.
void checkBackup(DatabaseService &db, const BackupFile &backup);
/// Replaces all data by the backup; any failure: RestoreFailed, data unchanged.
void restoreBackup(DatabaseService &db, const BackupFile &backup);
/// Writes the full backup to `path`; any failure: ExportFailed.
void exportBackup(DatabaseService &db, const QString &path);

} // namespace backup_file
