/*
 * Wraps QSaveFile so that each failing step throws FileWriteError with the most useful reason at
 * hand. Each step clears errno, runs, and on failure calls fail. fail prefers Qt's message, then
 * the system text for errno, then a fixed Chinese message. It cancels the write, so the target is
 * not replaced.
 */
#include "file_write.h"

#include <cerrno>
#include <system_error>

namespace {

/// The system's reason for the last failure, when Qt has none to give.
QString systemReason(int error)
{
    return error != 0 ? QString::fromLocal8Bit(std::generic_category().message(error)) : QString();
}

bool isUseful(const QString &reason)
{
    // Qt reports some failures as "Unknown error", which tells the student nothing, so that counts
    // as having no reason.
    return !reason.isEmpty() && reason != QLatin1String("Unknown error");
}

} // namespace

AtomicFile::AtomicFile(const QString &path)
    : m_file(path)
{
    // Cleared first, so an errno left over from an earlier call is not reported as this one's
    // reason.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        fail(systemReason(errno));
}

void AtomicFile::write(QByteArrayView bytes)
{
    errno = 0;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(systemReason(errno));
}

void AtomicFile::commit()
{
    // Flush first: a failure inside commit() loses its reason.
    errno = 0;
    if (!m_file.flush())
        fail(systemReason(errno));
    errno = 0;
    if (!m_file.commit())
        fail(systemReason(errno));
}

void AtomicFile::replace(const QString &path, QByteArrayView bytes)
{
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
}

void AtomicFile::fail(const QString &fallback)
{
    QString reason = m_file.errorString();
    if (!isUseful(reason))
        reason = fallback;
    if (!isUseful(reason))
        reason = QStringLiteral("写入失败（磁盘可能已满或没有写入权限）");
    // Marks the write cancelled before throwing, so the object's later destruction does not put
    // the partial file in place.
    m_file.cancelWriting();
    throw FileWriteError(reason);
}
