#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

/// The text of a document as the import reads it.
struct DocumentText
{
    /// The pages' text in reading order, one line break between lines and between pages.
    QString text;
    int pages = 0;
    /// At least one page was read by character recognition, so the text may hold misread characters.
    bool ocr = false;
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
        Cancelled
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

/// Reads the text of a PDF, for the import hub's native side and the command line alike.
/// Each page gives its embedded text in reading order (radical characters turned into the
/// ideographs they stand for); a page that carries no text is rendered and read by Tesseract.
/// Blocking: run it off the GUI thread.
class PdfTextExtractor
{
public:
    /// Tesseract reads Chinese pages best at 150-200 dpi with "chi_sim" alone: the mixed
    /// "chi_sim+eng" and higher resolutions make several times more errors.
    static constexpr int OcrDpi = 170;
    static constexpr const char *OcrLanguage = "chi_sim";

    struct Hooks
    {
        /// Before each page: its number from 1, and the page count.
        std::function<void(int page, int pageCount)> progress;
        /// Polled between pages and during recognition; true stops with Reason::Cancelled.
        std::function<bool()> isCancelled;
    };

    /// Throws DocumentTextError.
    static DocumentText extract(const QString &path, const Hooks &hooks = {});

    /// Recognised text as the import wants it: no blank lines, no spaces between Chinese characters.
    static QString tidyOcrText(const QString &raw);
};
