#pragma once

#include "models/question.h"
#include "models/subject.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

class DatabaseService;

/// A failed share, import, backup or restore. `message()` is the complete text the student sees;
/// `detail()` the underlying failure's own text, when there is one (for logs and the command line).
class ShareError : public std::runtime_error
{
public:
    enum class Kind
    {
        Corrupt, ///< "文件损坏或格式不对，导入失败"
        /// The same text for the student; detail() says why the file could not be read (missing,
        /// a folder, too large, a read error), which the command line shows.
        Unreadable,
        /// "导入失败: {error}": the file was good, the store failed while saving it.
        SaveFailed,
        NotShareFile, ///< "不是Solvane的分享文件，无法导入"
        NotBackup, ///< "文件格式不对，不是本应用的备份"
        RestoreFailed, ///< "恢复失败: {error}"
        NothingToShare, ///< "该科目还没有题目，先录几道再分享吧"
        ShareFailed, ///< "分享失败: {error}"
        ExportFailed, ///< "导出失败: {error}"
    };

    ShareError(Kind kind, const QString &message, const QString &detail = {})
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
        , m_detail(detail)
    { }
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
};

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

/// A full backup checked for its marker and counted. One read from a file keeps only its path and
/// is streamed again on restore, so its size is not bounded by memory; one read from bytes keeps
/// the decoded document.
struct BackupFile
{
    int questionCount = 0;
    QString path;
    nlohmann::ordered_json document;
};

/// A file opened with the app: a share file or a full backup, told apart by its `app` marker.
struct OpenedFile
{
    enum class Kind
    {
        Share,
        Backup
    };
    Kind kind = Kind::Share;
    ShareFile share; ///< when kind is Share
    BackupFile backup; ///< when kind is Backup
};

/// Which questions of a share file go into the store.
struct ImportSelection
{
    QList<int> taken; ///< indices into the file's questions, in file order
    int skipped = 0;
};

/// What an import did.
struct ImportResult
{
    qint64 subjectId = 0;
    QString subjectName;
    bool createdSubject = false;
    /// Questions handed to the store; `imported` of them were stored (the store skips blank ones).
    /// When none was stored, no subject was created either.
    int taken = 0;
    int imported = 0;
    int skipped = 0;
};

/// A share file written for one subject.
struct SubjectShareFile
{
    QString path;
    int count = 0;
    /// The text that goes with the file on the share sheet.
    QString shareText;
};

/// The question-bank share file of one subject and the recognition of full backups. The pure pieces
/// (document, keys, names, reading) are separate from the few flows that touch the store; nothing here
/// shows anything, failures come back as ShareError carrying the text to show.
class ShareService
{
public:
    static inline const QString ShareMarker = QStringLiteral("tarnvik_share");
    static inline const QString BackupMarker = QStringLiteral("tarn_vik");
    static inline const QString DefaultSubjectName = QStringLiteral("分享题库");
    /// Share files above this size are refused with "文件过大" before they are read: the parsed form
    /// takes many times the file's size in memory, and no real share file comes near it. Backups are
    /// streamed and have no such limit.
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
    /// What an import or restore that ran out of memory says.
    static inline const QString OutOfMemoryText
        = QStringLiteral("内存不足，文件太大：请关闭其他程序后重试，或把文件分成几个较小的文件");

    // ---- The document ----

    /// The share document of a subject: keys in file order, questions in the order given.
    static nlohmann::ordered_json shareDocument(const QString &subjectName, const QList<Question> &questions,
                                                const QDateTime &exportedAt);
    /// JSON text with two-space indentation, UTF-8.
    static QByteArray encodeDocument(const nlohmann::ordered_json &document);
    /// "{name}-{count}题.qorvel" with the name made safe by safeFileStem.
    static QString shareFileName(const QString &subjectName, int count);
    /// `name` as one file-name part: separators, characters Windows refuses and leading dots become "_",
    /// control and direction characters are dropped, and it is cut to kMaxStemBytes of UTF-8.
    static QString safeFileStem(const QString &name);
    static constexpr qsizetype kMaxStemBytes = 180;
    /// "Solvane备份_2026-12-16_2015.qorvel": the local date and minute, readable in a file list.
    static QString backupFileName(const QDateTime &when);
    static QString shareText(const QString &subjectName, int count);

    // ---- Duplicate keys ----

    /// The text with every run of Unicode white space removed.
    static QString norm(const QString &text);
    /// "type|content|options": whitespace-free content and options sorted by letter; answer and
    /// number take no part.
    static QString questionKey(const SharedQuestion &question);
    static QString questionKey(const Question &question);
    static QSet<QString> keysOf(const QList<Question> &questions);
    /// Questions of the file that repeat a stored key or the key of an earlier question of the file.
    static int duplicateCount(const QList<SharedQuestion> &questions, const QSet<QString> &storedKeys);
    /// Repeats within the file are always left out; stored duplicates only when `skipDuplicates`.
    static ImportSelection selectForImport(const QList<SharedQuestion> &questions,
                                           const QSet<QString> &storedKeys, bool skipDuplicates);
    /// `name`, or the first free "{name}(2)", "{name}(3)", ...
    static QString uniqueSubjectName(const QString &name, const QStringList &existingNames);
    /// "导入成功！「…」新增 n 道[，跳过重复 k 道]", "都是重复题目，没有需要导入的（共 k 道重复）", or
    /// "没有可导入的题目（题干都是空的）" when every question taken was blank.
    static QString importMessage(const ImportResult &result);

    // ---- Reading files (every failure: ShareError) ----

    /// A file opened with the app. Corrupt for anything that is not a well-formed document of either
    /// kind, NotShareFile for JSON of another app or a share file without questions, NotBackup for a
    /// backup marker without questions.
    static OpenedFile readOpenedFile(const QByteArray &bytes);
    /// As readOpenedFile, after reading the file; Unreadable when it cannot be read.
    static OpenedFile openFile(const QString &path);
    /// A file chosen in the profile's restore: NotBackup without the marker or without questions,
    /// RestoreFailed (with the parser's text) for anything unreadable.
    static BackupFile readBackup(const QByteArray &bytes);
    static BackupFile readBackupFile(const QString &path);

    // ---- Flows over the store ----

    /// Writes the share file of a subject into `dir` (replacing a file of that name).
    /// NothingToShare without questions, ShareFailed for any other failure.
    static SubjectShareFile exportSubject(DatabaseService &db, qint64 subjectId, const QString &subjectName,
                                          const QString &dir);
    /// Writes the share file of these questions to `path` as a whole (an old file stays intact when
    /// writing fails); any failure: ShareFailed.
    static SubjectShareFile writeShareFile(const QString &path, const QString &subjectName,
                                           const QList<Question> &questions);
    /// The first subject named exactly `name`.
    static std::optional<Subject> findSubjectByName(DatabaseService &db, const QString &name);
    /// Keys of the stored questions of a subject; empty for none (a subject still to be created).
    static QSet<QString> storedKeys(DatabaseService &db, std::optional<qint64> subjectId);
    /// Imports into the subject `targetSubjectId`, or into a new subject named after the file when
    /// none; a new subject and its questions are stored in one transaction, and no subject is made
    /// when nothing is stored. A missing target: Corrupt; a failure of the store: SaveFailed.
    static ImportResult importShared(DatabaseService &db, const ShareFile &file,
                                     std::optional<qint64> targetSubjectId, bool skipDuplicates);
    /// Imports into the subject named after the file, or into a new subject of that name when none
    /// has it. Looking the name up and writing are one write transaction, so two programs importing
    /// the same file at once fill one subject. Failures as importShared.
    static ImportResult importSharedByName(DatabaseService &db, const ShareFile &file, bool skipDuplicates);
    /// Reads the whole backup with every check of a restore and changes nothing; a backup that
    /// would be refused: RestoreFailed. Callers check before they keep a safety copy.
    static void checkBackup(DatabaseService &db, const BackupFile &backup);
    /// Replaces all data by the backup; any failure: RestoreFailed, data unchanged.
    static void restoreBackup(DatabaseService &db, const BackupFile &backup);
    /// Writes the full backup to `path`; any failure: ExportFailed.
    static void exportBackup(DatabaseService &db, const QString &path);

    // ---- Files handed over by the platform ----

    /// Starts listening to files opened while the app runs: from now on receiveOpenedFile calls the
    /// handler.
    static void init();
    static void setOnOpenFile(std::function<void(const QString &path)> handler);
    /// A file opened from outside while the app runs (the platform's side calls it); false when the
    /// app does not listen yet.
    static bool receiveOpenedFile(const QString &path);
    /// The file the app was started with (NativeFeatures::openedFiles); none without one or without
    /// a platform side.
    static QFuture<std::optional<QString>> takePendingFile();
};
