/*
 * Supplies the reading steps that the share and backup readers build on. It reads a whole file
 * capped at the share file limit, parses it into a JSON object, and runs a streaming top-level
 * scan that learns the app marker and the question count without holding the document. Faults
 * leave as FormatFault, Malformed or TooLarge, and each caller turns them into its own ShareError.
 */
#include "file_reading.h"

#include "platform/json_io.h"
#include "services/backup_file.h"
#include "services/share_file.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <limits>

using json = nlohmann::ordered_json;

namespace file_reading {

ShareError corrupt(const QString &detail)
{
    return ShareError(ShareError::Kind::Corrupt, kCorrupt, detail);
}

json parseDocument(const QByteArray &bytes)
{
    json doc;
    try {
        // The parser's own error is rewrapped so that callers catch a single type for every format
        // problem.
        doc = parseJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const JsonParseError &e) {
        throw FormatFault { QString::fromUtf8(e.what()) };
    }
    if (!doc.is_object())
        throw FormatFault { QStringLiteral("顶层不是 JSON 对象") };
    return doc;
}

QString markerOf(const json &doc)
{
    const auto it = doc.find("app");
    return it != doc.end() && it->is_string() ? jsonToQString(*it) : QString();
}

int backupQuestionCount(const json &doc)
{
    const auto it = doc.find("questions");
    if (it == doc.end() || it->is_null())
        return 0;
    if (!it->is_array())
        throw FormatFault { QStringLiteral("questions 不是数组") };
    // A count above the int range is clamped rather than wrapped into a negative number.
    return int(std::min<size_t>(it->size(), size_t(std::numeric_limits<int>::max())));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFault { QStringLiteral("无法打开文件: %1").arg(file.errorString()) };
    const auto tooLarge = [] { return TooLarge {}; };
    QByteArray bytes;
    // A regular file's size is known up front, so an oversized one is refused before any byte is
    // read and the buffer is reserved once. Sequential devices skip this step and rely on the
    // per-slice check.
    if (!file.isSequential()) {
        if (file.size() > share_file::kMaxFileBytes)
            throw tooLarge();
        bytes.reserve(qsizetype(file.size()));
    }
    // Read in slices so that a pipe or a growing file cannot exceed the limit either.
    constexpr qint64 kSlice = 1 << 20;
    for (;;) {
        const QByteArray slice = file.read(kSlice);
        if (slice.isEmpty())
            break;
        bytes += slice;
        if (bytes.size() > share_file::kMaxFileBytes)
            throw tooLarge();
    }
    // read gives an empty slice both at the end and on an error, so the device error is checked
    // after the loop.
    if (file.error() != QFileDevice::NoError)
        throw FormatFault { QStringLiteral("读取失败: %1").arg(file.errorString()) };
    return bytes;
}

TopLevelSax scanTopLevel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFault { QStringLiteral("无法打开文件: %1").arg(file.errorString()) };
    TopLevelSax sax;
    try {
        parseJsonStream(file, sax);
    } catch (const JsonParseError &e) {
        // A Malformed thrown by the SAX callbacks passes through unchanged; only parser errors are
        // converted.
        throw Malformed { QString::fromUtf8(e.what()) };
    }
    return sax;
}

bool startsAsBackup(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFault { QStringLiteral("无法打开文件: %1").arg(file.errorString()) };
    // Only the first 1 << 20 bytes are parsed, so a large backup is recognised without reading it
    // whole; the marker must appear before that cut.
    QByteArray head = file.read(1 << 20);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    TopLevelSax sax;
    try {
        parseJsonStream(buffer, sax);
    } catch (const JsonParseError &) {
        // Cut off in the middle: what was read before the cut still counts.
    } catch (const Malformed &) {
        // The top level is an array or a scalar, so the file is no backup.
        return false;
    }
    return sax.marker == backup_file::BackupMarker;
}

int clampedCount(qint64 n)
{
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

} // namespace file_reading
