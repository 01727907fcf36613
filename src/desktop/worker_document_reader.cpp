/*
 * Runs each document read on a pool thread through DocumentWorker::read and keeps the futures, so
 * that app shutdown or the reader's destruction can cancel them; the worker loop sees a cancelled
 * future through its isCancelled hook and kills the worker process.
 */
#include "worker_document_reader.h"

#include "document_worker.h"

#include <QCoreApplication>
#include <QPromise>
#include <QtConcurrent>

namespace {
void extract(QPromise<DocumentText> &promise, const QString &path)
{
    DocumentWorker::Hooks hooks;
    // The range is set on every call because the page count is only known once the worker reports
    // it.
    hooks.progress = [&promise](int page, int count) {
        promise.setProgressRange(0, count);
        promise.setProgressValueAndText(
            page, QStringLiteral("第 %1/%2 页").arg(QString::number(page), QString::number(count)));
    };
    hooks.isCancelled = [&promise] { return promise.isCanceled(); };
    try {
        promise.addResult(DocumentWorker::read(path, hooks));
    } catch (const DocumentTextError &e) {
        // A cancelled read ends without a result and without a failure.
        if (e.reason() != DocumentTextError::Reason::Cancelled)
            promise.setException(std::current_exception());
    } catch (const std::exception &) {
        // Every other exception becomes a damaged-document failure, so callers only ever see
        // DocumentTextError.
        promise.setException(std::make_exception_ptr(
            DocumentTextError(DocumentTextError::Reason::Damaged, damagedDocumentText())));
    }
}
} // namespace

WorkerDocumentReader::WorkerDocumentReader()
{
    // With no application object no quit hook is made, and only the destructor cancels.
    if (QCoreApplication *app = QCoreApplication::instance())
        m_quit = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { cancelAll(); });
}

WorkerDocumentReader::~WorkerDocumentReader()
{
    // Disconnected first, so the lambda that holds `this` can no longer fire into a reader that is
    // being destroyed.
    QObject::disconnect(m_quit);
    cancelAll();
}

QFuture<DocumentText> WorkerDocumentReader::read(const QString &path)
{
    // An empty path fails at once, with no pool task started.
    if (path.isEmpty())
        return QtFuture::makeExceptionalFuture<DocumentText>(std::make_exception_ptr(
            DocumentTextError(DocumentTextError::Reason::Unreadable, QStringLiteral("没有给出文件路径"))));
    QFuture<DocumentText> read = QtConcurrent::run(extract, path);
    QMutexLocker lock(&m_mutex);
    // Finished reads are dropped here, so the list only holds reads that may still be running.
    m_reads.removeIf([](const QFuture<DocumentText> &f) { return f.isFinished(); });
    m_reads.append(read);
    return read;
}

void WorkerDocumentReader::cancelAll()
{
    QMutexLocker lock(&m_mutex);
    // Cancelling marks each promise as cancelled; the next poll in DocumentWorker::read then kills
    // that worker.
    for (QFuture<DocumentText> &f : m_reads)
        f.cancel();
    m_reads.clear();
}
