#pragma once

#include "models/question.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

class DatabaseService;

/// One question object of a share file, as read (absent and null both read as none).
struct SharedQuestion
{
    std::optional<QString> type;
    std::optional<QString> number;
    std::optional<QString> content;
    std::optional<OptionMap> options;
    std::optional<QString> answer;
    /// Optional: files written before explanations were kept have none.
    std::optional<QString> explanation;

    /// The stored form: source "share", unscheduled; any type but "multiple_choice" becomes an essay.
    Question toQuestion(qint64 subjectId) const;

    bool operator==(const SharedQuestion &) const = default;
};

/// The questions of a share file and the subject name they come under.
struct ShareFile
{
    QString subjectName;
    QList<SharedQuestion> questions;
};

/// A share file written for one subject.
struct SubjectShareFile
{
    QString path;
    int count = 0;
    /// The text that goes with the file on the share sheet.
    QString shareText;
};

/// The question-bank share file of one subject: its document, its name and its reading. Nothing here
/// shows anything; failures come back as ShareError carrying the text to show.
namespace share_file {

inline const QString ShareMarker = QStringLiteral("tarnvik_share");
inline const QString DefaultSubjectName = QStringLiteral("分享题库");
/// Share files above this size are refused with "文件过大" before they are read: the parsed form
/// takes many times the file's size in memory, and no real share file comes near it. Backups are
/// streamed and have no such limit.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
constexpr qsizetype kMaxStemBytes = 180;

/// The share document of a subject: keys in file order, questions in the order given.
nlohmann::ordered_json shareDocument(const QString &subjectName, const QList<Question> &questions,
                                     const QDateTime &exportedAt);
/// JSON text with two-space indentation, UTF-8.
QByteArray encodeDocument(const nlohmann::ordered_json &document);
/// "{name}-{count}题.qorvel" with the name made safe by safeFileStem.
QString shareFileName(const QString &subjectName, int count);
/// `name` as one file-name part: separators, characters Windows refuses and leading dots become "_",
/// control and direction characters are dropped, and it is cut to kMaxStemBytes of UTF-8.
QString safeFileStem(const QString &name);
QString shareText(const QString &subjectName, int count);
/// The type a question of the file is stored with: any but "multiple_choice" becomes an essay.
QString storedType(const std::optional<QString> &type);

/// The subject and questions of a share document whose `questions` is the array given; a fault of
/// form throws file_reading::FormatFault.
ShareFile readShare(const nlohmann::ordered_json &doc, const nlohmann::ordered_json &questions);

/// Writes the share file of a subject into `dir` (replacing a file of that name).
/// NothingToShare without questions, ShareFailed for any other failure.
SubjectShareFile exportSubject(DatabaseService &db, qint64 subjectId, const QString &subjectName,
                               const QString &dir);
/// Writes the share file of these questions to `path` as a whole (an old file stays intact when
/// writing fails); any failure: ShareFailed.
SubjectShareFile writeShareFile(const QString &path, const QString &subjectName,
                                const QList<Question> &questions);

} // namespace share_file
