/*
 * Writes safety copies of the store and keeps their number bounded. nextPath names a new copy
 * after the clock's millisecond, adding "_2", "_3" and so on while a file of that name exists.
 * write exports the backup there and then prunes the folder. listCopies, shared by write and
 * copies, reads the folder back through parse and orders the copies newest first.
 */
#include "safety_copy.h"

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "services/backup_file.h"
#include "services/share_error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("安全备份_");
const QString kSuffix = QStringLiteral(".qorvel");

/// A copy's name: the time it was made, and a number when two fell on the same millisecond.
struct CopyName
{
    QString stamp;
    int n = 1;
    QString fileName;
};

// Only names of exactly the form nextPath produces match. A name without a number counts as n = 1,
// so a copy with "_2" on the same stamp sorts as newer.
std::optional<CopyName> parse(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^安全备份_([0-9]{8}-[0-9]{6}-[0-9]{3})(?:_([0-9]{1,6}))?\\.qorvel$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return CopyName { m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), fileName };
}

QList<CopyName> listCopies(const QString &folder)
{
    QList<CopyName> names;
    const QStringList files = QDir(folder).entryList({ kPrefix + QLatin1Char('*') + kSuffix }, QDir::Files);
    for (const QString &f : files) {
        if (const auto name = parse(f))
            names.append(*name);
    }
    // The stamp's fixed-width digits make text order the same as time order. On equal stamps the
    // higher number is the newer copy.
    std::sort(names.begin(), names.end(), [](const CopyName &a, const CopyName &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.n > b.n;
    });
    return names;
}

} // namespace

QString SafetyCopy::folder()
{
    return AppPaths::dataDir() + QStringLiteral("/backups");
}

QString SafetyCopy::nextPath(const QString &folder)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QDir dir(folder);
    QString name = kPrefix + stamp + kSuffix;
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1%2_%3%4").arg(kPrefix, stamp, QString::number(n), kSuffix);
    return dir.filePath(name);
}

void SafetyCopy::write(DatabaseService &db, const QString &path)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw FileWriteError(QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(dir)));
    try {
        backup_file::exportBackup(db, path);
    } catch (const ShareError &e) {
        throw FileWriteError(e.detail());
    }
    const QList<CopyName> copies = listCopies(dir);
    // From index kKept on, every copy is older than the newest kKept. The copy just written is
    // spared even when its stamp sorts among them, as it can when the clock stands earlier than
    // existing copies.
    for (qsizetype i = kKept; i < copies.size(); ++i) {
        if (copies.at(i).fileName != QFileInfo(path).fileName())
            QFile::remove(QDir(dir).filePath(copies.at(i).fileName));
    }
}

QStringList SafetyCopy::copies(const QString &folder)
{
    QStringList paths;
    for (const CopyName &c : listCopies(folder))
        paths.append(QDir(folder).filePath(c.fileName));
    return paths;
}
