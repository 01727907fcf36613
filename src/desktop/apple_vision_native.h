#pragma once

#include <QFuture>
#include <QVariant>

/// The desktop's native side of "tarn_vik/apple_vision". "pdfToText" reads the document with
/// PdfTextExtractor on a pool thread; the call's future reports each page ("第 3/40 页") and
/// cancelling it stops the work at the next page or inside recognition. Quitting the app cancels
/// every call still running.
class AppleVisionNative
{
public:
    /// Registers the side on its channel (main.cpp; tests).
    static void registerSide();
    static QFuture<QVariant> handle(const QString &method, const QVariant &arguments);
};
