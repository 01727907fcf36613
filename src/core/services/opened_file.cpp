#include "opened_file.h"

#include "platform/native_features.h"
#include "platform/opened_files.h"
#include "services/file_reading.h"
#include "services/share_error.h"

#include <QFileInfo>

using json = nlohmann::ordered_json;
using namespace file_reading;

namespace {

std::function<void(const QString &)> &openFileHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

bool &listening()
{
    static bool on = false;
    return on;
}

} // namespace

OpenedFile opened_file::readOpenedFile(const QByteArray &bytes)
{
    try {
        json doc = parseDocument(bytes);
        const QString marker = markerOf(doc);
        OpenedFile file;
        if (marker == backup_file::BackupMarker) {
            // The restore's own test: a marker alone is no backup, and restoring it would empty the bank.
            const auto questions = doc.find("questions");
            if (questions == doc.end() || questions->is_null())
                throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
            file.kind = OpenedFile::Kind::Backup;
            file.backup.questionCount = backupQuestionCount(doc);
            file.backup.document = std::move(doc);
            return file;
        }
        const auto questions = doc.find("questions");
        if (marker == share_file::ShareMarker && questions != doc.end() && questions->is_array()) {
            file.kind = OpenedFile::Kind::Share;
            file.share = share_file::readShare(doc, *questions);
            return file;
        }
    } catch (const FormatFault &fault) {
        throw corrupt(fault.detail);
    } catch (const std::bad_alloc &) {
        throw ShareError(ShareError::Kind::Corrupt, ShareError::OutOfMemoryText, ShareError::OutOfMemoryText);
    }
    throw ShareError(ShareError::Kind::NotShareFile, kNotShareFile);
}

OpenedFile opened_file::openFile(const QString &path)
{
    QByteArray bytes;
    try {
        // Over the share file limit only a backup can be taken; its marker comes first in every
        // backup this app writes, so a look at the beginning tells without reading the rest.
        const QFileInfo info(path);
        if (info.isFile() && info.size() > share_file::kMaxFileBytes && !startsAsBackup(path))
            throw TooLarge {};
        // A backup can be far larger than any share file: it is recognised in one streaming pass
        // and restored from the file later, never held whole.
        const TopLevelSax top = scanTopLevel(path);
        if (top.marker == backup_file::BackupMarker) {
            if (!top.hasQuestions)
                throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
            if (!top.questionsIsArray)
                throw Malformed { QStringLiteral("questions 不是数组") };
            OpenedFile file;
            file.kind = OpenedFile::Kind::Backup;
            file.backup.questionCount = clampedCount(top.questionCount);
            file.backup.path = path;
            return file;
        }
        bytes = readBytes(path);
    } catch (const FormatFault &fault) {
        throw ShareError(ShareError::Kind::Unreadable, kCorrupt, fault.detail);
    } catch (const Malformed &fault) {
        throw corrupt(fault.detail);
    } catch (const TooLarge &) {
        throw ShareError(ShareError::Kind::Corrupt, kTooLarge, kTooLarge);
    }
    return readOpenedFile(bytes);
}

void opened_file::init()
{
    listening() = true;
}

void opened_file::setOnOpenFile(std::function<void(const QString &)> handler)
{
    openFileHandler() = std::move(handler);
}

bool opened_file::receiveOpenedFile(const QString &path)
{
    if (!listening())
        return false;
    if (const auto &handler = openFileHandler())
        handler(path);
    return true;
}

QFuture<std::optional<QString>> opened_file::takePendingFile()
{
    try {
        std::optional<QString> path = NativeFeatures::openedFiles().takePendingFile();
        if (path && path->isEmpty())
            path.reset();
        return QtFuture::makeReadyFuture(path);
    } catch (const std::exception &) {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
}
