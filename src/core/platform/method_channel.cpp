/*
 * Keeps a process-wide, mutex-guarded registry of handlers by channel name: native sides set with
 * registerNativeSide answer invoke(), and app handlers set with setMethodCallHandler answer
 * callApp(). Both lookups copy the handler out under the lock and call it after releasing it, so a
 * handler may itself register, remove or call channels without deadlocking. invoke() reports
 * failures as failed futures, while callApp() lets them propagate as exceptions.
 */
#include "method_channel.h"

#include <QHash>
#include <QMutex>
#include <QPromise>

namespace {
struct Registry
{
    QMutex mutex;
    QHash<QString, MethodChannel::Handler> native;
    QHash<QString, MethodChannel::CallHandler> app;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Returns a future that has already finished with `error` stored as its exception, so waiting on
// it or reading its result rethrows the ChannelError.
QFuture<QVariant> failed(const ChannelError &error)
{
    QPromise<QVariant> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}
} // namespace

QFuture<QVariant> MethodChannel::invoke(const QString &method, const QVariant &arguments) const
{
    Handler handler;
    {
        QMutexLocker lock(&registry().mutex);
        handler = registry().native.value(m_name);
    }
    if (!handler)
        return failed(ChannelError(
            ChannelError::MissingPlugin,
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, m_name)));
    // A handler that throws synchronously still yields a future: a ChannelError passes through
    // unchanged, and any other std::exception becomes code "error" with its what() text.
    try {
        return handler(method, arguments);
    } catch (const ChannelError &e) {
        return failed(e);
    } catch (const std::exception &e) {
        return failed(ChannelError(QStringLiteral("error"), QString::fromUtf8(e.what())));
    }
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const
{
    QMutexLocker lock(&registry().mutex);
    // An empty handler removes the entry, so callApp reports MissingPlugin again instead of
    // calling an empty function.
    if (handler)
        registry().app.insert(m_name, std::move(handler));
    else
        registry().app.remove(m_name);
}

void MethodChannel::registerNativeSide(const QString &channel, Handler handler)
{
    QMutexLocker lock(&registry().mutex);
    registry().native.insert(channel, std::move(handler));
}

void MethodChannel::unregisterNativeSide(const QString &channel)
{
    QMutexLocker lock(&registry().mutex);
    registry().native.remove(channel);
}

bool MethodChannel::hasNativeSide(const QString &channel)
{
    QMutexLocker lock(&registry().mutex);
    return registry().native.contains(channel);
}

QVariant MethodChannel::callApp(const QString &channel, const QString &method, const QVariant &arguments)
{
    CallHandler handler;
    {
        QMutexLocker lock(&registry().mutex);
        handler = registry().app.value(channel);
    }
    if (!handler)
        throw ChannelError(ChannelError::MissingPlugin,
                           QStringLiteral("No handler for method %1 on channel %2").arg(method, channel));
    return handler(method, arguments);
}

void MethodChannel::resetAll()
{
    QMutexLocker lock(&registry().mutex);
    registry().native.clear();
    registry().app.clear();
}
