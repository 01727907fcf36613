// Share files of one subject, the full backup's restore, and the reminder plan.
#include "cli.h"
#include "cli_util.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/json_io.h"
#include "services/backup_file.h"
#include "services/notification_service.h"
#include "services/opened_file.h"
#include "services/safety_copy.h"
#include "services/share_error.h"
#include "services/share_file.h"
#include "services/share_import.h"
#include "store/database_service.h"

#include <QCommandLineParser>
#include <QDir>

using json = nlohmann::ordered_json;
using namespace CliUtil;

namespace {

/// The app's text, except where the command line can name the cause the app keeps to itself.
[[noreturn]] void refuse(const ShareError &e, const QString &path = {})
{
    // Only an unreadable file is reported with its path and the detailed cause; every other kind
    // uses the error's own message. Because this function is [[noreturn]], the catch blocks that
    // call it need no return, and the variable they were filling is never used after a failed
    // read.
    switch (e.kind()) {
    case ShareError::Kind::Unreadable:
        throw CliError { Cli::Refused, QStringLiteral("%1: %2").arg(shown(path), e.detail()) };
    default:
        throw CliError { Cli::Refused, e.message() };
    }
}

/// The whole store into the data folder's backups before data change; its path goes to standard
/// error (standard output may carry JSON). A copy that cannot be written stops the command.
void writeSafetyCopy(Cli &cli, const QString &failureText)
{
    // The path is picked before writing, so the message names the file actually written.
    // failureText must hold one %1, which receives the write error.
    const QString path = SafetyCopy::nextPath();
    try {
        SafetyCopy::write(DatabaseService::instance(), path);
    } catch (const FileWriteError &e) {
        throw CliError { Cli::Refused, failureText.arg(e.message()) };
    }
    cli.err() << QStringLiteral("当前数据已先备份到 %1（恢复它即可撤销）")
                     .arg(shown(QDir::toNativeSeparators(path)))
              << Qt::endl;
}

// Finds the subject and refuses it if it has no questions. The share document goes to the -o path,
// or else to a name built by shareFileName from the subject name and question count in the current
// folder; for example, 12 questions give shareFileName(name, 12). Write failures come back as a
// Refused error through writeFile.
int exportShare(Cli &cli, const QCommandLineParser &parser)
{
    const QString name = positionals(parser, 1).first();
    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    const Subject subject = findSubject(name);
    const QList<Question> questions = store.getQuestionsBySubject(*subject.id);
    if (questions.isEmpty())
        throw CliError { Cli::Refused, QStringLiteral("该科目还没有题目，先录几道再分享吧") };
    QString path = parser.value(QStringLiteral("output"));
    if (path.isEmpty())
        path = QDir::current().filePath(share_file::shareFileName(subject.name, int(questions.size())));
    writeFile(path,
              share_file::encodeDocument(share_file::shareDocument(subject.name, questions, Clock::now())));
    cli.out() << QStringLiteral("已写出 %1（%2 道题）").arg(shown(path), QString::number(questions.size()))
              << Qt::endl;
    return Cli::Ok;
}

// The file is opened and classified before the store is opened, so an unreadable file or a full
// backup is refused without touching the data. There are three modes: --into NAME adds to an
// existing subject, --new always makes a new subject, and with neither flag the share's own
// subject name is used.
int importShare(Cli &cli, const QCommandLineParser &parser)
{
    const QString path = positionals(parser, 1).first();
    const bool into = parser.isSet(QStringLiteral("into"));
    const bool asNew = parser.isSet(QStringLiteral("new"));
    if (into && asNew)
        throw CliError { Cli::Usage, QStringLiteral("give --into NAME or --new, not both") };
    OpenedFile opened;
    try {
        opened = opened_file::openFile(path);
    } catch (const ShareError &e) {
        refuse(e, path);
    }
    // A full backup file is not imported here; the message gives its question count and points to
    // backup restore.
    if (opened.kind == OpenedFile::Kind::Backup)
        throw CliError { Cli::Refused,
                         QStringLiteral("这是整库备份文件，包含 %1 道题。请用 backup restore 恢复")
                             .arg(QString::number(opened.backup.questionCount)) };

    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    // Questions the subject already has are skipped unless --keep-duplicates is given.
    const bool skipDuplicates = !parser.isSet(QStringLiteral("keep-duplicates"));
    std::optional<qint64> target;
    // findSubject refuses an unknown or ambiguous name, so target always names an existing subject
    // before anything is written.
    if (into)
        target = findSubject(parser.value(QStringLiteral("into"))).id;
    // byName holds only when neither flag is given. With --new, target is empty and byName is
    // false, so the condition below fails and no safety copy is written.
    const bool byName = !into && !asNew;
    // Questions added to a subject that has some are the hardest to pick out again: keep a copy first.
    if (target || (byName && share_import::findSubjectByName(store, opened.share.subjectName)))
        writeSafetyCopy(cli, QStringLiteral("导入失败: %1"));
    ImportResult result;
    try {
        // By name, the subject is looked up again inside the import's write transaction: another
        // program may have made it meanwhile, and then both fill the one subject.
        result = byName ? share_import::importSharedByName(store, opened.share, skipDuplicates)
                        : share_import::importShared(store, opened.share, target, skipDuplicates);
    } catch (const ShareError &e) {
        refuse(e);
    }
    // Every question taken was blank: nothing was stored and no subject was made.
    if (result.taken > 0 && result.imported == 0)
        throw CliError { Cli::Refused, share_import::importMessage(result) };
    // The JSON form keeps the raw subject name, which jsonText escapes. The text form passes the
    // name through shown() on a copy, leaving result unchanged.
    if (wantsJson(parser)) {
        printJson(cli,
                  { { "subjectId", result.subjectId },
                    { "subject", toJsonString(result.subjectName) },
                    { "createdSubject", result.createdSubject },
                    { "imported", result.imported },
                    { "skipped", result.skipped } });
    } else {
        ImportResult shownResult = result;
        shownResult.subjectName = shown(result.subjectName);
        cli.out() << share_import::importMessage(shownResult) << Qt::endl;
    }
    return Cli::Ok;
}

// The backup is read and parsed first, so the confirmation message can give its question count.
// Without --yes, the command returns Refused without opening the store.
int restoreBackup(Cli &cli, const QCommandLineParser &parser)
{
    const QString path = positionals(parser, 1).first();
    BackupFile backup;
    try {
        backup = backup_file::readBackupFile(path);
    } catch (const ShareError &e) {
        refuse(e);
    }
    if (!parser.isSet(QStringLiteral("yes"))) {
        cli.err() << QStringLiteral("备份中有 %1 道题。\n恢复会清空当前全部数据并替换为备份内容；"
                                    "确定要恢复请加上 --yes。没有做任何改动。")
                         .arg(QString::number(backup.questionCount))
                  << Qt::endl;
        return Cli::Refused;
    }
    // checkBackup, the safety copy and the restore run in that order in one try block, and a
    // ShareError from any step is refused with the app's message. If checkBackup throws, neither
    // the copy nor the restore runs.
    cli.openStore();
    try {
        // The whole file first: a backup that would be refused must not cost an older safety copy.
        backup_file::checkBackup(DatabaseService::instance(), backup);
        writeSafetyCopy(cli, QStringLiteral("恢复失败: %1"));
        backup_file::restoreBackup(DatabaseService::instance(), backup);
    } catch (const ShareError &e) {
        refuse(e);
    }
    cli.out() << QStringLiteral("恢复完成（%1 道题）").arg(QString::number(backup.questionCount)) << Qt::endl;
    return Cli::Ok;
}

// Takes no positional arguments. --now is passed to the planner as a value and does not fix the
// shared Clock.
int planReminders(Cli &cli, const QCommandLineParser &parser)
{
    positionals(parser, 0);
    const QString nowText = parser.value(QStringLiteral("now"));
    const QDateTime now = nowText.isEmpty() ? Clock::now() : parseIsoTime(nowText, QStringLiteral("now"));
    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    // The callback lets the planner ask the store how many questions are due at each moment it
    // considers.
    const QList<ReminderItem> items = NotificationService::planReminders(
        NotificationService::settings(), now, store.getSubjects(),
        [&store](const QList<QDateTime> &moments) { return store.countDueQuestionsAt(moments); });
    // Each reminder becomes an object with id, timestamp, title and body; with no reminders, items
    // is an empty array.
    json list = json::array();
    for (const ReminderItem &item : items) {
        list.push_back({ { "id", toJsonString(item.id) },
                         { "timestamp", item.timestamp },
                         { "title", toJsonString(item.title) },
                         { "body", toJsonString(item.body) } });
    }
    printJson(cli, { { "items", list } });
    return Cli::Ok;
}

} // namespace

// Each entry holds the command words, the help text, a function that adds its options, the
// positional syntax shown in help (empty when there is none), and the handler.
QList<CliCommand> shareCommands()
{
    return {
        { QStringLiteral("share export"),
          QStringLiteral("Write a subject's questions to a share file for classmates."),
          [](QCommandLineParser &p) {
              p.addOption(QCommandLineOption(
                  { QStringLiteral("o"), QStringLiteral("output") },
                  QStringLiteral("File to write (default: {subject}-{count}题.qorvel here)."),
                  QStringLiteral("file")));
          },
          QStringLiteral("SUBJECT"), exportShare },
        { QStringLiteral("share import"),
          QStringLiteral("Import a classmate's share file (into the subject of its name, or a new one)."),
          [](QCommandLineParser &p) {
              addJsonOption(p);
              p.addOption(QCommandLineOption(QStringLiteral("into"),
                                             QStringLiteral("Existing subject to import into."),
                                             QStringLiteral("name")));
              p.addOption(QCommandLineOption(QStringLiteral("new"),
                                             QStringLiteral("Always import into a new subject.")));
              p.addOption(
                  QCommandLineOption(QStringLiteral("keep-duplicates"),
                                     QStringLiteral("Also import questions the subject already has.")));
          },
          QStringLiteral("FILE"), importShare },
        { QStringLiteral("backup restore"),
          QStringLiteral("Replace all data by a backup file (needs --yes; without it nothing changes)."),
          [](QCommandLineParser &p) {
              p.addOption(QCommandLineOption(QStringLiteral("yes"),
                                             QStringLiteral("Really replace all current data.")));
          },
          QStringLiteral("FILE"), restoreBackup },
        { QStringLiteral("remind"),
          QStringLiteral("Print the reminder list the app would schedule, as JSON."),
          [](QCommandLineParser &p) {
              p.addOption(QCommandLineOption(QStringLiteral("now"),
                                             QStringLiteral("Plan as of this time (ISO)."),
                                             QStringLiteral("time")));
          },
          QString(), planReminders },
    };
}
