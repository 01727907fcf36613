/*
 * Serves the native side of ShareService's channel. registerSide puts the start-up file in a
 * process-wide slot guarded by a mutex, and the "pendingFile" call hands it out once. fileArgument
 * picks the file out of argv by the same rules as DesktopOpenedFiles. openFile forwards a file
 * opened later to the app as "openShareFile".
 */
#include "share_native.h"

#include "platform/method_channel.h"
#include "services/share_service.h"

#include <QDir>
#include <QMutex>

namespace {
struct Pending
{
    QMutex mutex;
    std::optional<QString> path;
};

Pending &pending()
{
    // A function-local static is created on first use, and C++ makes that initialisation
    // thread-safe.
    static Pending p;
    return p;
}
} // namespace

void ShareNative::registerSide(const std::optional<QString> &pendingFile)
{
    {
        QMutexLocker lock(&pending().mutex);
        // Set before the side is registered, so the first "pendingFile" call already sees it.
        pending().path = pendingFile;
    }
    MethodChannel::registerNativeSide(ShareService::Channel, [](const QString &method, const QVariant &) {
        // Any method other than "pendingFile" fails with ChannelError("unimplemented").
        if (method != QLatin1String("pendingFile"))
            throw ChannelError(QStringLiteral("unimplemented"), method);
        QMutexLocker lock(&pending().mutex);
        // Asked once at start-up: a second start-up in the same process must not import it again.
        const std::optional<QString> path = std::exchange(pending().path, std::nullopt);
        // No path gives a null QVariant.
        return QtFuture::makeReadyFuture(path ? QVariant(*path) : QVariant());
    });
}

std::optional<QString> ShareNative::fileArgument(const QStringList &arguments, const QString &workingDir)
{
    // Index 1 skips the program name; the value after --data-dir is skipped even when it ends in
    // .json.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir")) {
            ++i;
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        if (arg.endsWith(QLatin1String(".qorvel"), Qt::CaseInsensitive)
            || arg.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            return QDir::cleanPath(QDir(workingDir).absoluteFilePath(arg));
    }
    return std::nullopt;
}

bool ShareNative::openFile(const QString &path)
{
    try {
        MethodChannel::callApp(ShareService::Channel, QStringLiteral("openShareFile"), path);
        return true;
    } catch (const ChannelError &) {
        return false;
    }
}
