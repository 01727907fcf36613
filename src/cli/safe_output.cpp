#include "safe_output.h"

#include <QFileDevice>

namespace {
const QByteArray kReplacement = QByteArrayLiteral("\xEF\xBF\xBD"); // U+FFFD

/// ␀…␟ (U+2400 + c) for the C0 controls, ␡ for DEL.
QByteArray picture(unsigned char c)
{
    const char16_t u = c == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + c);
    return QString(QChar(u)).toUtf8();
}
} // namespace

SafeOutput::SafeOutput(QIODevice *target)
    : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

SafeOutput::~SafeOutput()
{
    if (m_pendingLead)
        m_target->write("\xC2", 1);
}

qint64 SafeOutput::writeData(const char *data, qint64 size)
{
    QByteArray out;
    out.reserve(size);
    for (qint64 i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (m_pendingLead) {
            m_pendingLead = false;
            if (c >= 0x80 && c <= 0x9F) { // U+0080…U+009F: the C1 controls, CSI among them
                out += kReplacement;
                continue;
            }
            out += char(0xC2);
        }
        if (c == 0xC2)
            m_pendingLead = true;
        else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            out += picture(c);
        else
            out += char(c);
    }
    if (!out.isEmpty() && m_target->write(out) != out.size())
        return -1;
    // Flushed at once, so that messages on standard output and standard error keep their order.
    if (auto *file = qobject_cast<QFileDevice *>(m_target))
        file->flush();
    return size;
}
