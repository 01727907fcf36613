/*
 * Refills the stream from the device one buffer at a time, recording read errors and NUL bytes for
 * the caller to check afterwards.
 */
#include "json_stream.h"

#include <cstring>

DeviceStreamBuf::int_type DeviceStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const qint64 n = m_device.read(m_buffer, qint64(sizeof m_buffer));
    if (n < 0)
        m_failed = true;
    if (n <= 0)
        return traits_type::eof();
    if (std::memchr(m_buffer, 0, size_t(n)))
        m_sawNul = true;
    setg(m_buffer, m_buffer, m_buffer + n);
    return traits_type::to_int_type(*gptr());
}
