#pragma once

#include "platform/json_stream.h"
#include "services/share_error.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

/// The reading steps shared by share files, backups and files opened with the app. Faults are
/// thrown as the small types below; each reader turns them into its own ShareError.
namespace file_reading {

inline const QString kCorrupt = QStringLiteral("文件损坏或格式不对，导入失败");
inline const QString kNotShareFile = QStringLiteral("不是Solvane的分享文件，无法导入");
inline const QString kNotBackup = QStringLiteral("文件格式不对，不是本应用的备份");
inline const QString kTooLarge = QStringLiteral("文件过大");

/// A format fault found while reading.
struct FormatFault
{
    QString detail;
};

/// A file that was read but is no JSON document of either kind.
struct Malformed
{
    QString detail;
};

/// A share file over the size limit: said as it is, not as a damaged file.
struct TooLarge
{
};

ShareError corrupt(const QString &detail);

/// The document, which must be a JSON object; FormatFault otherwise.
nlohmann::ordered_json parseDocument(const QByteArray &bytes);
/// The `app` marker; empty without one.
QString markerOf(const nlohmann::ordered_json &doc);
/// Elements of `questions` of a backup; absent and null count as none.
int backupQuestionCount(const nlohmann::ordered_json &doc);
/// The whole file, or a fault for a file that cannot be read or is larger than the share file limit.
QByteArray readBytes(const QString &path);

/// What one streaming pass learns of a file's top level without keeping it: the marker and the
/// number of questions, for a backup of any size.
class TopLevelSax : public JsonSaxBase
{
public:
    using json = nlohmann::ordered_json;

    QString marker;
    bool hasQuestions = false; ///< present and not null
    bool questionsIsArray = false;
    qint64 questionCount = 0;

    bool null() { return value(true); }
    bool boolean(bool) { return value(false); }
    bool number_integer(json::number_integer_t) { return value(false); }
    bool number_unsigned(json::number_unsigned_t) { return value(false); }
    bool number_float(json::number_float_t, const json::string_t &) { return value(false); }
    bool string(json::string_t &v)
    {
        if (depth() == 1 && m_key == "app")
            marker = QString::fromStdString(v);
        return value(false);
    }
    bool key(json::string_t &k)
    {
        if (depth() == 1)
            m_key = std::move(k);
        return true;
    }
    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }

private:
    bool value(bool isNull)
    {
        if (depth() == 0)
            throw Malformed { QStringLiteral("顶层不是 JSON 对象") };
        if (depth() == 1 && m_key == "questions") {
            hasQuestions = !isNull;
            questionsIsArray = false;
        }
        if (depth() == 2 && m_inQuestions)
            ++questionCount;
        return true;
    }
    bool start(bool object)
    {
        if (depth() == 0 && !object)
            throw Malformed { QStringLiteral("顶层不是 JSON 对象") };
        if (depth() == 1 && m_key == "questions") {
            hasQuestions = true;
            questionsIsArray = !object;
            m_inQuestions = !object;
            questionCount = 0;
        } else if (depth() == 2 && m_inQuestions) {
            ++questionCount;
        }
        enter();
        return true;
    }
    bool end()
    {
        leave();
        if (depth() == 1)
            m_inQuestions = false;
        return true;
    }

    std::string m_key;
    bool m_inQuestions = false;
};

TopLevelSax scanTopLevel(const QString &path);
/// Whether the first megabyte of the file names it a backup.
bool startsAsBackup(const QString &path);
int clampedCount(qint64 n);

} // namespace file_reading
