#pragma once

#include "json_io.h"

#include <QIODevice>

#include <istream>
#include <streambuf>
#include <string>

/// Reads a QIODevice through std::istream in slices, so a large file is never held whole.
class DeviceStreamBuf : public std::streambuf
{
public:
    explicit DeviceStreamBuf(QIODevice &device)
        : m_device(device)
    { }
    bool failed() const { return m_failed; }
    /// A NUL byte was read. The parser takes it for the end of the text, so whatever follows it
    /// would pass unseen; no JSON text holds one.
    bool sawNul() const { return m_sawNul; }

protected:
    int_type underflow() override;

private:
    QIODevice &m_device;
    char m_buffer[1 << 16];
    bool m_failed = false;
    bool m_sawNul = false;
};

/// A SAX handler that refuses nesting deeper than kMaxJsonDepth and malformed text; handlers derive
/// from it and call enter()/leave() from their start/end events.
class JsonSaxBase
{
public:
    using json = nlohmann::ordered_json;

    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &)
    {
        throw JsonParseError::at(position);
    }
    bool binary(json::binary_t &) { return true; }

protected:
    void enter()
    {
        if (++m_depth > kMaxJsonDepth)
            throw JsonParseError("JSON 嵌套层数过深，文件可能已损坏");
    }
    void leave() { --m_depth; }
    /// 0 outside the top value, 1 inside it, and so on.
    int depth() const { return m_depth; }

private:
    int m_depth = 0;
};

/// Runs `sax` over the whole device in one linear pass. Throws JsonParseError for malformed text and
/// for a device that fails while being read.
template<typename Sax> void parseJsonStream(QIODevice &device, Sax &sax)
{
    DeviceStreamBuf buffer(device);
    std::istream in(&buffer);
    const auto readFailure
        = [&] { return JsonParseError((QStringLiteral("读取失败: ") + device.errorString()).toStdString()); };
    try {
        nlohmann::ordered_json::sax_parse(in, &sax);
    } catch (const JsonParseError &) {
        // A read error ends the text early; say so rather than what the parser made of the cut.
        if (buffer.failed())
            throw readFailure();
        throw;
    }
    if (buffer.failed())
        throw readFailure();
    if (buffer.sawNul())
        throw JsonParseError::nul();
}
