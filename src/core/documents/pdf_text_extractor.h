#pragma once

#include "platform/document_text_reader.h"

#include <QString>

#include <functional>

/// Reads the text of a PDF, for the desktop's document reader and the command line alike.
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
    /// The largest page rendered for OCR: A0 at OcrDpi, about 45 million pixels. A larger page is
    /// refused as damaged rather than rendered.
    static constexpr qint64 MaxOcrPixels = 48'000'000;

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
