#pragma once

#include "platform/document_text_reader.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The document worker's answers on its standard output: frames of one kind byte, a four-byte
/// big-endian length and that many bytes. The worker sends any number of progress frames and then
/// one text or one failure.
namespace WorkerFrames {
enum class Kind : char
{
    /// Two four-byte numbers: the page being read (from 1) and the page count.
    Progress = 'P',
    /// Four bytes of page count, one byte 1 when a page was read by OCR, then the text in UTF-8.
    Text = 'T',
    /// One byte of DocumentTextError::Reason, then the student's message in UTF-8.
    Failure = 'E',
};

constexpr int HeaderSize = 5;

QByteArray progress(int page, int pageCount);
QByteArray text(const DocumentText &text);
QByteArray failure(DocumentTextError::Reason reason, const QString &message);

struct Frame
{
    Kind kind = Kind::Failure;
    QByteArray payload;
};

/// Cuts frames out of the bytes as they arrive. A frame longer than `maxPayload`, or of an unknown
/// kind, breaks the stream for good: what follows cannot be trusted.
class Reader
{
public:
    explicit Reader(qint64 maxPayload)
        : m_maxPayload(maxPayload)
    { }

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    /// The next whole frame, if one has arrived.
    std::optional<Frame> next();
    bool isBroken() const { return m_broken; }
    /// Bytes that arrived but make no whole frame yet.
    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qint64 m_maxPayload;
    bool m_broken = false;
};

/// The page and page count of a progress frame.
std::optional<std::pair<int, int>> readProgress(const QByteArray &payload);
std::optional<DocumentText> readText(const QByteArray &payload);
std::optional<DocumentTextError> readFailure(const QByteArray &payload);
} // namespace WorkerFrames
