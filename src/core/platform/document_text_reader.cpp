/*
 * Waits for a read to end and returns its text, treating an end without a result as cancellation.
 */
#include "document_text_reader.h"

DocumentText DocumentTextReader::result(const QFuture<DocumentText> &read)
{
    QFuture<DocumentText> f = read;
    f.waitForFinished(); // rethrows the read's failure
    if (f.resultCount() == 0)
        throw DocumentTextError(DocumentTextError::Reason::Cancelled, QStringLiteral("已取消"));
    return f.result();
}
