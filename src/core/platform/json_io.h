#pragma once

#include <QString>
#include <QStringDecoder>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

/// Raised when a JSON text is malformed or nested too deeply.
/// The text says in Chinese what is wrong and where; the parser's own English never reaches anyone.
class JsonParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    /// Malformed or cut-off text, found at byte `position` (counted from 1).
    static JsonParseError at(std::size_t position)
    {
        return JsonParseError(
            QStringLiteral("内容不是完整有效的 JSON，文件可能已损坏或没有传完（第 %1 个字节附近）")
                .arg(position)
                .toStdString());
    }
    /// A NUL byte, which no JSON text holds.
    static JsonParseError nul()
    {
        return JsonParseError(QStringLiteral("内容中有空字符（NUL），文件可能已损坏").toStdString());
    }
};

/// Deeper documents are refused while parsing: nlohmann copies and dumps recursively,
/// and a file of 100,000 nested brackets would otherwise overflow the stack later.
inline constexpr int kMaxJsonDepth = 256;

/// Parses with key order kept and a depth limit, in time linear in the text (also for objects with
/// very many keys). A key that repeats keeps its first place and takes its last value.
/// Throws JsonParseError.
nlohmann::ordered_json parseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

/// The string value exactly as stored: a leading U+FEFF is part of the value (QString::fromUtf8
/// would drop it as a byte-order mark).
/// Appends a key that `object` does not hold yet, in constant time: ordered_json's operator[]
/// searches every key first, which makes building a large object quadratic.
void appendNewMember(nlohmann::ordered_json &object, std::string key, nlohmann::ordered_json value);

inline QString jsonToQString(const nlohmann::ordered_json &s)
{
    const auto &str = s.get_ref<const std::string &>();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(str.data(), qsizetype(str.size())));
}

inline std::string toJsonString(const QString &s)
{
    return s.toStdString();
}
