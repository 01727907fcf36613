#pragma once

#include "documents/pdf_text_extractor.h"

#include <QString>

/// Reads the text of word-processor files: Word (.docx) and OpenDocument (.odt), both zip files of
/// XML. Paragraphs and tables come out in reading order, a table row as one line with its cells
/// between "|"; list numbers and option letters that the word processor draws from its numbering
/// definitions (and that are not in the paragraph text) are rendered as the document shows them.
/// Deleted revisions, fields' codes, comments, headers and footers are left out. A document that
/// is a scan (pictures and next to no text) has its pictures read by OCR in the order the body
/// shows them. Blocking.
class WordDocument
{
public:
    /// True for the file names this reader takes (.docx, .odt).
    static bool handles(const QString &path);
    /// True for the legacy binary Word format, which is refused with a way out.
    static bool isLegacyWord(const QString &path);

    /// The most text a document may give, and the most any one part of it may inflate to: a zip of
    /// a few kilobytes can unpack to gigabytes.
    static constexpr qint64 MaxPartBytes = 64 * 1024 * 1024;

    using Hooks = PdfTextExtractor::Hooks;

    /// Throws DocumentTextError. `hooks` report the pictures of a scan as pages.
    static DocumentText extract(const QString &path, const Hooks &hooks = {});

    static const QString LegacyWordText;
    static const QString DamagedText;
};
