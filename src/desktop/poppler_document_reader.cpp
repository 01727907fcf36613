/*
 * read starts extract on the QtConcurrent pool and records the future in m_reads under m_mutex, so
 * that cancelAll can cancel every read still tracked. extract sends Word files to WordDocument and
 * every other file to PdfTextExtractor. Through the hooks it passes on page progress and lets the
 * extractor poll the promise's cancel flag. Failures reach the future as DocumentTextError
 * exceptions, while a cancelled read ends with neither a result nor an exception.
 */
#include "poppler_document_reader.h"

#include "documents/pdf_text_extractor.h"
#include "documents/word_document.h"

#include <QCoreApplication>
#include <QPromise>
#include <QtConcurrent>

namespace {
void extract(QPromise<DocumentText> &promise, const QString &path)
{
    PdfTextExtractor::Hooks hooks;
    // The range is set on each report because the page count is known only inside the extractor.
    // For page 3 of 40, the value is 3 and the text is "第 3/40 页".
    hooks.progress = [&promise](int page, int count) {
        promise.setProgressRange(0, count);
        promise.setProgressValueAndText(
            page, QStringLiteral("第 %1/%2 页").arg(QString::number(page), QString::number(count)));
    };
    hooks.isCancelled = [&promise] { return promise.isCanceled(); };
    try {
        if (WordDocument::handles(path) || WordDocument::isLegacyWord(path))
            promise.addResult(WordDocument::extract(path));
        else
            promise.addResult(PdfTextExtractor::extract(path, hooks));
    } catch (const DocumentTextError &e) {
        // A cancelled read ends without a result and without a failure.
        if (e.reason() != DocumentTextError::Reason::Cancelled)
            promise.setException(std::current_exception());
    } catch (const std::exception &e) {
        // Any other standard exception is wrapped as Unreadable with its message, so callers
        // handle a single error type.
        promise.setException(std::make_exception_ptr(
            DocumentTextError(DocumentTextError::Reason::Unreadable, QString::fromLocal8Bit(e.what()))));
    }
}
} // namespace

PopplerDocumentReader::PopplerDocumentReader()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        m_quit = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { cancelAll(); });
}

PopplerDocumentReader::~PopplerDocumentReader()
{
    QObject::disconnect(m_quit);
    cancelAll();
}

QFuture<DocumentText> PopplerDocumentReader::read(const QString &path)
{
    // An empty path gives a failed future at once, without starting any work on the pool.
    if (path.isEmpty())
        return QtFuture::makeExceptionalFuture<DocumentText>(std::make_exception_ptr(
            DocumentTextError(DocumentTextError::Reason::Unreadable, QStringLiteral("没有给出文件路径"))));
    QFuture<DocumentText> read = QtConcurrent::run(extract, path);
    QMutexLocker lock(&m_mutex);
    // Futures that have finished are pruned on each read, so the list holds only reads that may
    // still be running.
    m_reads.removeIf([](const QFuture<DocumentText> &f) { return f.isFinished(); });
    m_reads.append(read);
    return read;
}

void PopplerDocumentReader::cancelAll()
{
    QMutexLocker lock(&m_mutex);
    for (QFuture<DocumentText> &f : m_reads)
        f.cancel();
    // Cancelled reads are dropped from the list and are not tracked any further.
    m_reads.clear();
}
