#pragma once

#include "platform/document_text_reader.h"

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QMutex>

/// The desktop's document reader: PdfTextExtractor (poppler for the embedded text, Tesseract for
/// scanned pages) on a pool thread. Each read reports its pages ("第 3/40 页"); cancelling it stops
/// the work at the next page or inside recognition. Quitting the app, or destroying the reader,
/// cancels every read still running.
class PopplerDocumentReader : public DocumentTextReader
{
public:
    PopplerDocumentReader();
    ~PopplerDocumentReader() override;

    QFuture<DocumentText> read(const QString &path) override;

    /// Cancels every read still running.
    void cancelAll();

private:
    QMutex m_mutex;
    QList<QFuture<DocumentText>> m_reads;
    QMetaObject::Connection m_quit;
};
