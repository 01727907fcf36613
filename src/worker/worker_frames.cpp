/*
 * Builds and parses the worker's answer frames. The writers turn progress, text and failure into a
 * kind byte, a big-endian length and the payload. Reader keeps incoming bytes and cuts whole
 * frames off the front, and the read functions then check each payload field by field. A reader
 * that meets an unknown kind or a length over its limit clears its buffer and stays broken.
 */
#include "worker_frames.h"

#include <QtEndian>

namespace WorkerFrames {
namespace {
// progress(3, 40) gives 13 bytes: 'P', the length 00 00 00 08, then 00 00 00 03 and 00 00 00 28.
QByteArray frame(Kind kind, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(HeaderSize + payload.size());
    out.append(char(kind));
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    out.append(length, 4);
    out.append(payload);
    return out;
}

QByteArray number(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// No bounds check: callers make sure that at + 4 does not run past the end.
quint32 numberAt(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

bool isKnown(char kind)
{
    return kind == char(Kind::Progress) || kind == char(Kind::Text) || kind == char(Kind::Failure);
}
} // namespace

QByteArray progress(int page, int pageCount)
{
    return frame(Kind::Progress, number(quint32(page)) + number(quint32(pageCount)));
}

QByteArray text(const DocumentText &text)
{
    // Two pages of a 10-character ASCII text without OCR give a payload of 4 + 1 + 10 = 15 bytes.
    return frame(Kind::Text, number(quint32(text.pages)) + char(text.ocr ? 1 : 0) + text.text.toUtf8());
}

QByteArray failure(DocumentTextError::Reason reason, const QString &message)
{
    return frame(Kind::Failure, char(reason) + message.toUtf8());
}

std::optional<Frame> Reader::next()
{
    // Fewer than five bytes cannot hold a header yet.
    if (m_broken || m_buffer.size() < HeaderSize)
        return std::nullopt;
    const char kind = m_buffer.at(0);
    const quint32 length = numberAt(m_buffer, 1);
    // The length is checked as soon as the header is in, so a huge claimed length is refused at
    // once instead of being buffered up to it.
    if (!isKnown(kind) || qint64(length) > m_maxPayload) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // The header is whole but the payload is not: the bytes stay for the next append().
    if (m_buffer.size() - HeaderSize < qsizetype(length))
        return std::nullopt;
    Frame f { Kind(kind), m_buffer.mid(HeaderSize, qsizetype(length)) };
    m_buffer.remove(0, HeaderSize + qsizetype(length));
    return f;
}

std::optional<std::pair<int, int>> readProgress(const QByteArray &payload)
{
    if (payload.size() != 8)
        return std::nullopt;
    const quint32 page = numberAt(payload, 0);
    const quint32 count = numberAt(payload, 4);
    // Values above INT_MAX would turn negative as int, so such a frame is refused.
    if (page > quint32(INT_MAX) || count > quint32(INT_MAX))
        return std::nullopt;
    return std::pair { int(page), int(count) };
}

std::optional<DocumentText> readText(const QByteArray &payload)
{
    // The OCR byte must be exactly 0 or 1; the text after it may be empty.
    if (payload.size() < 5 || numberAt(payload, 0) > quint32(INT_MAX) || quint8(payload.at(4)) > 1)
        return std::nullopt;
    DocumentText out;
    out.pages = int(numberAt(payload, 0));
    out.ocr = payload.at(4) == 1;
    out.text = QString::fromUtf8(payload.constData() + 5, payload.size() - 5);
    return out;
}

std::optional<DocumentTextError> readFailure(const QByteArray &payload)
{
    using Reason = DocumentTextError::Reason;
    // An empty payload, or a reason byte above Reason::Unavailable, is refused.
    if (payload.isEmpty() || quint8(payload.at(0)) > quint8(Reason::Unavailable))
        return std::nullopt;
    const QString message = QString::fromUtf8(payload.constData() + 1, payload.size() - 1);
    // A message a student could not read (none, blank, or with NUL characters that cut it short
    // wherever it is shown) is no refusal of ours: the stream is taken as broken.
    if (message.trimmed().isEmpty() || message.contains(QChar(0)))
        return std::nullopt;
    return DocumentTextError(Reason(payload.at(0)), message);
}
} // namespace WorkerFrames
