#pragma once

#include "platform/input_limits.h"

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

class QIODevice;

/// A text file that cannot be taken: too large, unreadable, binary, or in an unknown encoding.
/// The message is the student's (Chinese) and names no path.
class TextFileError : public std::runtime_error
{
public:
    enum class Reason
    {
        Unreadable,
        TooLarge,
        Binary,
        UnknownEncoding
    };

    TextFileError(Reason reason, const QString &message)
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

/// Reads the text files students bring (banks saved from chat apps, notes from Windows):
/// UTF-8 with or without a byte-order mark, UTF-16 with a byte-order mark, and GB18030 when the
/// bytes are not UTF-8 but decode cleanly as GB18030. Binary input and files over
/// InputLimits::MaxTextFileBytes are refused before they fill memory. Throws TextFileError.
class TextFile
{
public:
    /// `maxBytes` (InputLimits::MaxTextFileBytes unless a use needs less) is checked before the
    /// text is read, and again as it comes from a device.
    static QString read(const QString &path, qint64 maxBytes = InputLimits::MaxTextFileBytes);
    /// Reads `device` to its end (standard input, a pipe, a character device).
    static QString read(QIODevice *device, qint64 maxBytes = InputLimits::MaxTextFileBytes);
    /// Decodes bytes already in memory, with the same rules.
    static QString decode(QByteArrayView bytes);

    static const QString TooLargeText;
    static const QString BinaryText;
    static const QString UnknownEncodingText;
};
