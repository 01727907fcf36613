#pragma once

#include <QFuture>
#include <QString>

#include <stdexcept>

/// The text of a document as the import reads it.
struct DocumentText
{
    /// The pages' text in reading order, one line break between lines and between pages.
    QString text;
    int pages = 0;
    /// At least one page was read by character recognition, so the text may hold misread characters.
    bool ocr = false;

    bool operator==(const DocumentText &) const = default;
};

/// A document whose text cannot be had. The message is the student's (Chinese) and names no path.
class DocumentTextError : public std::runtime_error
{
public:
    enum class Reason
    {
        Unreadable,
        NotPdf,
        Damaged,
        Locked,
        OcrUnavailable,
        Cancelled,
        /// No reader on this platform.
        Unavailable
    };

    DocumentTextError(Reason reason, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_reason(reason)
        , m_message(message)
    { }
    Reason reason() const { return m_reason; }
    QString message() const { return m_message; }

private:
    Reason m_reason;
    QString m_message;
};

/// What the student sees for a document that is damaged, or that needs more time or memory to read
/// than a document may take.
inline QString damagedDocumentText()
{
    return QStringLiteral("文件过于复杂或已损坏，无法读取");
}

/// Reads the text of a document file (a PDF) for the import. The app calls only this; the desktop
/// registers its reader in NativeFeatures, tests a fake. Without one every read fails with
/// Reason::Unavailable and the import says so.
class DocumentTextReader
{
public:
    virtual ~DocumentTextReader() = default;

    /// Starts reading `path` and returns at once. The future reports progress (the page as value,
    /// "第 3/40 页" as text) and can be cancelled, which stops the work soon and leaves it without a
    /// result. It fails with DocumentTextError carrying the reason in Chinese.
    virtual QFuture<DocumentText> read(const QString &path) = 0;

    /// The text of a finished read. Rethrows the read's failure; a cancelled read fails with
    /// Reason::Cancelled.
    static DocumentText result(const QFuture<DocumentText> &read);
};
