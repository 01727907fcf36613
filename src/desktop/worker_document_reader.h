#pragma once

#include "platform/document_text_reader.h"

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QMutex>

/// The desktop's document reader: each read starts tarnvik-document-worker for its file
/// (DocumentWorker) from a pool thread, so a file that crashes the PDF library, loops or eats memory
/// ends only that process. Each read reports its pages ("第 3/40 页"); cancelling it kills the worker.
/// Quitting the app, or destroying the reader, cancels every read still running.
class WorkerDocumentReader : public DocumentTextReader
{
public:
    WorkerDocumentReader();
    ~WorkerDocumentReader() override;

    QFuture<DocumentText> read(const QString &path) override;

    /// Cancels every read still running.
    void cancelAll();

private:
    QMutex m_mutex;
    QList<QFuture<DocumentText>> m_reads;
    QMetaObject::Connection m_quit;
};
