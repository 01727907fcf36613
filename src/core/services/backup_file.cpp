/*
 * Reads, checks, restores and exports the full backup, turning failures into a ShareError of kind
 * NotBackup, RestoreFailed or ExportFailed. readBackup parses the bytes whole and keeps the
 * document, while readBackupFile only scans the file's top level for the marker and the questions
 * count and keeps the path. checkBackup and restoreBackup accept either kind, choosing by whether
 * path is empty, and stream a path-based backup from the file again.
 */
#include "backup_file.h"

#include "services/file_reading.h"
#include "services/share_error.h"
#include "store/database_service.h"

#include <QFile>
#include <QSaveFile>

using json = nlohmann::ordered_json;
using namespace file_reading;

QString backup_file::backupFileName(const QDateTime &when)
{
    // The time is converted to local time first, so a UTC value is named by the local clock; the
    // name stops at minutes, so two backups made in the same minute get the same name.
    return QStringLiteral("Solvane备份_%1.qorvel")
        .arg(when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HHmm")));
}

BackupFile backup_file::readBackup(const QByteArray &bytes)
{
    // Builds the error rather than throwing it, so each catch clause below throws it with its own
    // detail.
    const auto failed = [](const QString &detail) {
        return ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(detail),
                          detail);
    };
    try {
        json doc = parseDocument(bytes);
        const auto questions = doc.find("questions");
        if (markerOf(doc) != BackupMarker || questions == doc.end() || questions->is_null())
            throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
        BackupFile file;
        file.questionCount = backupQuestionCount(doc);
        file.document = std::move(doc);
        return file;
    } catch (const FormatFault &fault) {
        throw failed(fault.detail);
    } catch (const std::bad_alloc &) {
        throw failed(ShareError::OutOfMemoryText);
    }
}

BackupFile backup_file::readBackupFile(const QString &path)
{
    try {
        const TopLevelSax top = scanTopLevel(path);
        // The marker and the presence of questions are checked before their type, so a file with
        // the wrong marker is NotBackup even when questions is not an array.
        if (top.marker != BackupMarker || !top.hasQuestions)
            throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
        if (!top.questionsIsArray)
            throw Malformed { QStringLiteral("questions 不是数组") };
        BackupFile file;
        file.questionCount = clampedCount(top.questionCount);
        file.path = path;
        return file;
    } catch (const FormatFault &fault) {
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(fault.detail),
                         fault.detail);
    } catch (const Malformed &fault) {
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(fault.detail),
                         fault.detail);
    }
}

namespace {

void restore(DatabaseService &db, const BackupFile &backup)
{
    if (backup.path.isEmpty()) {
        db.restoreFromJson(backup.document);
        return;
    }
    QFile file(backup.path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法打开文件: %1").arg(file.errorString()).toStdString());
    db.restoreFrom(file);
}

} // namespace

void backup_file::checkBackup(DatabaseService &db, const BackupFile &backup)
{
    try {
        if (backup.path.isEmpty()) {
            db.checkBackup(backup.document);
            return;
        }
        QFile file(backup.path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("无法打开文件: %1").arg(file.errorString()).toStdString());
        db.checkBackup(file);
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(detail), detail);
    }
}

void backup_file::restoreBackup(DatabaseService &db, const BackupFile &backup)
{
    try {
        restore(db, backup);
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(detail), detail);
    }
}

void backup_file::exportBackup(DatabaseService &db, const QString &path)
{
    try {
        // Streamed into a file that replaces the old one only once complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        db.exportAllTo(file);
        // commit() can still fail when the finished temporary file cannot replace the target, and
        // that also becomes ExportFailed.
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::ExportFailed, QStringLiteral("导出失败: %1").arg(detail), detail);
    }
}
