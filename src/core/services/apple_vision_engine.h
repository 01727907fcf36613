#pragma once

#include <QFuture>
#include <QVariantMap>

/// Client of the "tarn_vik/apple_vision" channel: the text of a document, read by the native side.
class AppleVisionEngine
{
public:
    static inline const QString Channel = QStringLiteral("tarn_vik/apple_vision");

    /// One "pdfToText" call with {"path": path}. The future carries the native side's progress
    /// (the page as value, "第 3/40 页" as text) and can be cancelled; read it with result().
    /// Fails with ChannelError(MissingPlugin) when there is no native side.
    static QFuture<QVariant> pdfToText(const QString &path);

    /// The reply of a finished call as exactly "text", "pages" and "ocr", missing entries filled
    /// with empty text, 0 and false. Rethrows the call's failure; an entry of the wrong type fails
    /// with ChannelError.
    static QVariantMap result(const QFuture<QVariant> &call);
    static QVariantMap readReply(const QVariant &reply);
};
