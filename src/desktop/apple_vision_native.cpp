/*
 * Serves the pdfToText channel method by running PdfTextExtractor on a QtConcurrent pool thread
 * and returning that call's future. Each started future is kept in a mutex-guarded list, so
 * quitting the app can cancel every call still running. The extraction reports page progress
 * through its promise and polls the promise for cancellation. Failures reach the caller as
 * ChannelError exceptions on the future, except a cancellation, which ends with no result.
 */
#include "apple_vision_native.h"

#include "documents/pdf_text_extractor.h"
#include "platform/method_channel.h"
#include "services/apple_vision_engine.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPromise>
#include <QtConcurrent>

namespace {
struct Running
{
    QMutex mutex;
    QList<QFuture<QVariant>> calls;
};

Running &running()
{
    static Running r;
    return r;
}

void track(const QFuture<QVariant> &call)
{
    QMutexLocker lock(&running().mutex);
    // Finished futures are pruned whenever a new call starts, so the list holds only calls that
    // may still be running plus the new one.
    running().calls.removeIf([](const QFuture<QVariant> &f) { return f.isFinished(); });
    running().calls.append(call);
}

void cancelAll()
{
    QMutexLocker lock(&running().mutex);
    for (QFuture<QVariant> &f : running().calls)
        f.cancel();
    running().calls.clear();
}

void extract(QPromise<QVariant> &promise, const QString &path)
{
    PdfTextExtractor::Hooks hooks;
    hooks.progress = [&promise](int page, int count) {
        promise.setProgressRange(0, count);
        promise.setProgressValueAndText(
            page, QStringLiteral("第 %1/%2 页").arg(QString::number(page), QString::number(count)));
    };
    hooks.isCancelled = [&promise] { return promise.isCanceled(); };
    try {
        const DocumentText d = PdfTextExtractor::extract(path, hooks);
        promise.addResult(QVariant(QVariantMap { { QStringLiteral("text"), d.text },
                                                 { QStringLiteral("pages"), d.pages },
                                                 { QStringLiteral("ocr"), d.ocr } }));
    } catch (const DocumentTextError &e) {
        // A cancelled extraction sets neither an exception nor a result, so the future ends
        // without one.
        if (e.reason() != DocumentTextError::Reason::Cancelled)
            promise.setException(
                std::make_exception_ptr(ChannelError(QStringLiteral("pdf_error"), e.message())));
    } catch (const std::exception &e) {
        promise.setException(
            std::make_exception_ptr(ChannelError(QStringLiteral("error"), QString::fromLocal8Bit(e.what()))));
    }
}
} // namespace

void AppleVisionNative::registerSide()
{
    MethodChannel::registerNativeSide(AppleVisionEngine::Channel, &AppleVisionNative::handle);
    // The quit handler is connected at most once, however often registerSide runs; a call made
    // before the application object exists leaves the hooking to a later call.
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { cancelAll(); });
    }
}

QFuture<QVariant> AppleVisionNative::handle(const QString &method, const QVariant &arguments)
{
    if (method != QLatin1String("pdfToText"))
        throw ChannelError(QStringLiteral("not_implemented"),
                           QStringLiteral("Method %1 is not implemented on channel %2")
                               .arg(method, AppleVisionEngine::Channel));
    const QVariant path = arguments.toMap().value(QStringLiteral("path"));
    // The path must be a non-empty string: a number given as "path", for example, is refused
    // rather than converted.
    if (path.typeId() != QMetaType::QString || path.toString().isEmpty())
        throw ChannelError(QStringLiteral("bad_arguments"), QStringLiteral("没有给出文件路径"));
    QFuture<QVariant> call = QtConcurrent::run(extract, path.toString());
    track(call);
    return call;
}
