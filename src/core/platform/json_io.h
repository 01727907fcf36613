#pragma once

#include <QString>
#include <QStringDecoder>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

/// Raised when a JSON text is malformed or nested too deeply.
class JsonParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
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
