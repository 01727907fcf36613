#pragma once

#include "documents/pdf_text_extractor.h"
#include "documents/pix.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// Reads the text of pictures by OCR: photos and screenshots (.png, .jpg/.jpeg, .bmp, .webp) and
/// scans (.tif/.tiff, page by page), and the pictures of a Word file that is a scan. Each picture's
/// size is checked from its header before it is decoded. Blocking: run it off the GUI thread.
class PictureText
{
public:
    using Hooks = PdfTextExtractor::Hooks;

    enum class Preparation
    {
        /// Hand the picture to the engine as it is.
        None,
        /// Grey, even lighting, straight, scaled, binarised first (PicturePreparation).
        Photo,
    };

    /// The largest picture file read: a scan of a few hundred pages fits, a file that would only
    /// fill memory does not.
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;
    /// The most pages of a multi-page TIFF.
    static constexpr int MaxPages = 2000;

    /// True for the file names this reader takes.
    static bool handles(const QString &path);

    /// Throws DocumentTextError.
    static DocumentText extract(const QString &path, const Hooks &hooks = {},
                                Preparation preparation = Preparation::Photo);
    /// Pictures in memory read in order, one page each; a multi-page TIFF gives all its pages. With
    /// `skipUnknown` a picture of a kind no decoder reads (a Word file's vector drawing) is passed
    /// over instead of refused. Throws DocumentTextError.
    static DocumentText extract(const QList<QByteArray> &pictures, const Hooks &hooks = {},
                                Preparation preparation = Preparation::Photo, bool skipUnknown = false);

    /// The pages of a picture in memory, found from its headers alone: 1, or a TIFF's page count;
    /// 0 when no decoder knows the format. Throws DocumentTextError when a page is larger than
    /// PdfTextExtractor::MaxOcrPixels or a TIFF has more than MaxPages.
    static int pageCount(const QByteArray &picture);
    /// Page `page` (from 0) of a picture whose pageCount() was taken; null when it cannot be decoded.
    static PixPtr decode(const QByteArray &picture, int page);

    /// The refusal of a picture larger than PdfTextExtractor::MaxOcrPixels.
    static QString tooLargeText();
    static QString notPictureText();
};
