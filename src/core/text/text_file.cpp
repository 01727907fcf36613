#include "text_file.h"

#include "platform/input_limits.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

const QString TextFile::TooLargeText
    = QStringLiteral("文件过大（超过 %1 MB）").arg(InputLimits::MaxTextFileBytes / (1024 * 1024));
const QString TextFile::BinaryText = QStringLiteral("这不是文本文件（含有二进制内容）");
const QString TextFile::UnknownEncodingText = QStringLiteral("文件编码无法识别（请另存为 UTF-8）");

namespace {
constexpr qint64 Chunk = 64 * 1024;

enum class Bom
{
    None,
    Utf8,
    Utf16Le,
    Utf16Be
};

Bom bomOf(QByteArrayView b)
{
    if (b.startsWith("\xEF\xBB\xBF"))
        return Bom::Utf8;
    if (b.startsWith("\xFF\xFE"))
        return Bom::Utf16Le;
    if (b.startsWith("\xFE\xFF"))
        return Bom::Utf16Be;
    return Bom::None;
}

bool isUtf16(QByteArrayView b)
{
    const Bom bom = bomOf(b);
    return bom == Bom::Utf16Le || bom == Bom::Utf16Be;
}

[[noreturn]] void refuse(TextFileError::Reason reason, const QString &message)
{
    throw TextFileError(reason, message);
}

/// The whole of `bytes` in `decoder`'s encoding, or nothing when any sequence is invalid or cut short.
std::optional<QString> decodeStrictly(QStringDecoder &decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    // The UTF-16 decoder passes unpaired surrogates through without an error.
    if (decoder.hasError() || !text.isValidUtf16())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeAs(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // The byte-order mark is already gone; a second one is content and stays.
    QStringDecoder d(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decodeStrictly(d, bytes);
}

/// UTF-8 with a few damaged bytes (a copy cut short, a bad sector): each undecodable byte becomes
/// U+FFFD instead of the whole file being refused, as long as the rest is plainly UTF-8 — at most
/// one character in a hundred lost (three in a short text), and ten good non-ASCII characters for
/// each one lost.
std::optional<QString> decodeMostlyUtf8(QByteArrayView bytes)
{
    QStringDecoder d(QStringConverter::Utf8,
                     QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = d.decode(bytes);
    // A sequence cut short at the very end is dropped without a mark: mark it.
    if (d.hasError() && !text.contains(QChar(0xFFFD)))
        text += QChar(0xFFFD);
    qsizetype lost = 0;
    qsizetype wide = 0;
    for (const QChar c : text) {
        if (c.unicode() == 0xFFFD)
            ++lost;
        else if (c.unicode() >= 0x80)
            ++wide;
    }
    if (lost == 0 || lost > std::max<qsizetype>(3, text.size() / 100) || wide < lost * 10)
        return std::nullopt;
    return text;
}

/// Control characters do not occur in question text; they mean a binary file read as text.
/// Tab, line breaks and form feed do occur, and so does a DOS end-of-file mark at the very end.
void refuseControls(QString &text)
{
    if (text.endsWith(QChar(0x1A)))
        text.chop(1);
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u < 0x20 && !(u >= 0x09 && u <= 0x0D))
            refuse(TextFileError::Reason::Binary, TextFile::BinaryText);
    }
}
} // namespace

QString TextFile::decode(QByteArrayView bytes)
{
    std::optional<QString> text;
    switch (bomOf(bytes)) {
    case Bom::Utf8:
        text = decodeAs(QStringConverter::Utf8, bytes.sliced(3));
        if (!text)
            text = decodeMostlyUtf8(bytes.sliced(3));
        break;
    case Bom::Utf16Le:
    case Bom::Utf16Be:
        // Qt's decoder lets a stray last byte pass silently.
        if (bytes.size() % 2 == 0)
            text = decodeAs(bomOf(bytes) == Bom::Utf16Le ? QStringConverter::Utf16LE
                                                         : QStringConverter::Utf16BE,
                            bytes.sliced(2));
        break;
    case Bom::None:
        // NUL is valid in both encodings below but never in a text file without a UTF-16 mark.
        if (bytes.contains('\0'))
            refuse(TextFileError::Reason::Binary, BinaryText);
        text = decodeAs(QStringConverter::Utf8, bytes);
        // Mostly UTF-8 before GB18030: GB18030 takes almost any byte pairs, and would turn a UTF-8
        // file with one damaged byte into nonsense.
        if (!text)
            text = decodeMostlyUtf8(bytes);
        if (!text) {
            // Chinese Windows saves .txt files in GB18030 (GBK); random bytes rarely decode cleanly.
            QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
            text = decodeStrictly(gb, bytes);
        }
        break;
    }
    if (!text)
        refuse(TextFileError::Reason::UnknownEncoding, UnknownEncodingText);
    refuseControls(*text);
    return *text;
}

QString TextFile::read(QIODevice *device, qint64 maxBytes)
{
    // Read in chunks so that an endless or binary stream (/dev/zero) is refused early.
    QByteArray bytes;
    for (;;) {
        const qsizetype old = bytes.size();
        bytes.resize(old + Chunk);
        const qint64 n = device->read(bytes.data() + old, Chunk);
        if (n < 0)
            refuse(TextFileError::Reason::Unreadable,
                   QStringLiteral("无法读取文件: %1").arg(device->errorString()));
        bytes.resize(old + n);
        if (n == 0)
            break;
        if (bytes.size() > maxBytes)
            refuse(TextFileError::Reason::TooLarge, TooLargeText);
        if (!isUtf16(bytes) && std::memchr(bytes.constData() + old, 0, size_t(n)))
            refuse(TextFileError::Reason::Binary, BinaryText);
    }
    return decode(bytes);
}

QString TextFile::read(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        refuse(TextFileError::Reason::Unreadable, QStringLiteral("文件不存在"));
    if (info.isDir())
        refuse(TextFileError::Reason::Unreadable, QStringLiteral("这是一个文件夹，不是文件"));
    if (info.isFile() && info.size() > maxBytes)
        refuse(TextFileError::Reason::TooLarge, TooLargeText);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError)
            refuse(TextFileError::Reason::Unreadable, QStringLiteral("没有读取这个文件的权限"));
        refuse(TextFileError::Reason::Unreadable, QStringLiteral("无法打开文件: %1").arg(file.errorString()));
    }
    return read(&file, maxBytes);
}
