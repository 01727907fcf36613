// Subjects, what is due, recording a recitation, and the full backup.
#include "cli.h"
#include "cli_util.h"
#include "platform/clock.h"
#include "platform/json_io.h"
#include "services/backup_file.h"
#include "services/share_error.h"
#include "store/database_service.h"
#include "text/white_space.h"

#include <QCommandLineParser>
#include <QRegularExpression>

using json = nlohmann::ordered_json;
using namespace CliUtil;

namespace {

// Turns an optional text into a JSON string, or null when the text is absent.
json jsonText(const std::optional<QString> &v)
{
    return v ? json(toJsonString(*v)) : json(nullptr);
}

// With --json, prints an array with one object per subject. Otherwise prints one tab-separated
// line per subject, adding the exam date only when one is set.
int listSubjects(Cli &cli, const QCommandLineParser &parser)
{
    positionals(parser, 0);
    cli.openStore();
    const QList<SubjectOverview> overviews = DatabaseService::instance().getSubjectOverviews();
    if (wantsJson(parser)) {
        json out = json::array();
        for (const SubjectOverview &o : overviews) {
            out.push_back({ { "id", o.subject.id.value_or(0) },
                            { "name", toJsonString(o.subject.name) },
                            { "questionCount", o.questionCount },
                            { "pendingWrongCount", o.pendingWrongCount },
                            { "examDate", jsonText(o.subject.examDate) } });
        }
        printJson(cli, out);
        return Cli::Ok;
    }
    if (overviews.isEmpty())
        cli.out() << QStringLiteral("还没有科目") << Qt::endl;
    for (const SubjectOverview &o : overviews) {
        // Stored names and exam dates go through shown(), so a control character in them cannot
        // break the tab-separated line.
        cli.out() << QStringLiteral("%1\t%2\t%3 道题\t%4 道错题待复习")
                         .arg(QString::number(*o.subject.id), shown(o.subject.name),
                              QString::number(o.questionCount), QString::number(o.pendingWrongCount));
        if (o.subject.examDate)
            cli.out() << QStringLiteral("\t考试 %1").arg(shown(*o.subject.examDate));
        cli.out() << Qt::endl;
    }
    return Cli::Ok;
}

// The name is trimmed before the empty check, so a name made only of spaces is refused. The exam
// date is checked before the store is opened.
int addSubject(Cli &cli, const QCommandLineParser &parser)
{
    const QString name = WhiteSpace::trim(positionals(parser, 1).first());
    if (name.isEmpty())
        throw CliError { Cli::Refused, QStringLiteral("科目名称不能为空") };
    std::optional<QString> exam;
    if (parser.isSet(QStringLiteral("exam"))) {
        const QString text = parser.value(QStringLiteral("exam"));
        // The pattern demands exactly four, two and two digits. QDate then rejects impossible
        // days: a 30th of February fits the pattern but fails isValid().
        static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        if (!shape.match(text).hasMatch() || !QDate::fromString(text, Qt::ISODate).isValid())
            throw CliError { Cli::Refused, QStringLiteral("考试日期应为 YYYY-MM-DD，例如 2026-06-07") };
        exam = text;
    }
    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    // The subject is inserted first and its exam date set in a second call. s.examDate is set
    // locally so that the printed result matches what was stored.
    Subject s = store.insertSubject(name);
    if (exam) {
        store.updateSubjectExamDate(*s.id, exam);
        s.examDate = exam;
    }
    if (wantsJson(parser))
        printJson(
            cli, { { "id", *s.id }, { "name", toJsonString(s.name) }, { "examDate", jsonText(s.examDate) } });
    else
        cli.out() << QStringLiteral("已添加科目「%1」(id %2)").arg(shown(s.name), QString::number(*s.id))
                  << Qt::endl;
    return Cli::Ok;
}

// options stays null for a question without options; otherwise the letters are added in the order
// they are held, through appendNewMember.
json questionJson(const Question &q)
{
    json options = nullptr;
    if (q.options) {
        options = json::object();
        for (const auto &[letter, text] : *q.options)
            appendNewMember(options, toJsonString(letter), toJsonString(text));
    }
    return { { "id", q.id.value_or(0) },
             { "subjectId", q.subjectId },
             { "questionNumber", jsonText(q.questionNumber) },
             { "questionType", toJsonString(q.questionType) },
             { "content", toJsonString(q.content) },
             { "options", options },
             { "correctAnswer", jsonText(q.correctAnswer) },
             { "mastery", q.mastery },
             { "reviewStage", q.reviewStage },
             { "nextReviewAt", jsonText(q.nextReviewAt) },
             { "reviewCount", q.reviewCount } };
}

// Keeps the first line, trimmed. A line over 60 UTF-16 units is cut to 60 with "…" added, so a
// 75-unit line prints as 61.
QString firstLine(const QString &text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return line.size() > 60 ? line.left(60) + QStringLiteral("…") : line;
}

int listDue(Cli &cli, const QCommandLineParser &parser)
{
    positionals(parser, 0);
    // The clock is fixed before the query, so getDueQuestions judges "due" at the --as-of time. It
    // is reset right after the query, before anything is printed.
    if (parser.isSet(QStringLiteral("as-of")))
        Clock::setFixed(parseIsoTime(parser.value(QStringLiteral("as-of")), QStringLiteral("as-of")));
    cli.openStore();
    const QList<Question> due = DatabaseService::instance().getDueQuestions();
    Clock::reset();
    if (wantsJson(parser)) {
        json out = json::array();
        for (const Question &q : due)
            out.push_back(questionJson(q));
        printJson(cli, out);
        return Cli::Ok;
    }
    // The text form starts with the count, then prints one line per question: id, number ("-" when
    // absent), first line of the content, and due time.
    cli.out() << QStringLiteral("待背 %1 题").arg(due.size()) << Qt::endl;
    for (const Question &q : due) {
        cli.out() << QStringLiteral("%1\t#%2\t%3\t到期 %4")
                         .arg(QString::number(*q.id), shown(q.questionNumber.value_or(QStringLiteral("-"))),
                              shown(firstLine(q.content)), shown(q.nextReviewAt.value_or(QString())))
                  << Qt::endl;
    }
    return Cli::Ok;
}

// Records one recitation. The id must parse as a number, and exactly one of --passed, --failed or
// --match must be given.
int recordReview(Cli &cli, const QCommandLineParser &parser)
{
    bool ok = false;
    const qint64 id = positionals(parser, 1).first().toLongLong(&ok);
    if (!ok)
        throw CliError { Cli::Usage, QStringLiteral("ID must be a question id") };
    const bool passed = parser.isSet(QStringLiteral("passed"));
    const bool failed = parser.isSet(QStringLiteral("failed"));
    const bool match = parser.isSet(QStringLiteral("match"));
    // Counts the set flags as integers; zero or two or more of them is a usage error.
    if (int(passed) + int(failed) + int(match) != 1)
        throw CliError { Cli::Usage,
                         QStringLiteral("give exactly one of --passed, --failed, --match N --points H/T") };

    ReviewOutcome outcome;
    if (match) {
        const int rate = parser.value(QStringLiteral("match")).toInt(&ok);
        if (!ok || rate < 0 || rate > 100)
            throw CliError { Cli::Usage, QStringLiteral("--match expects a whole number from 0 to 100") };
        // H and T are each 1 to 6 digits and H may not exceed T; for example, "--points 3/5" gives
        // three hits out of five. Without --points, the empty value fails the pattern.
        static const QRegularExpression points(QStringLiteral("^([0-9]{1,6})/([0-9]{1,6})$"));
        const auto m = points.match(parser.value(QStringLiteral("points")));
        if (!parser.isSet(QStringLiteral("points")) || !m.hasMatch()
            || m.captured(1).toInt() > m.captured(2).toInt())
            throw CliError {
                Cli::Usage, QStringLiteral("--match needs --points H/T with 0 <= H <= T, e.g. --points 3/5")
            };
        outcome.matchRate = rate;
        outcome.pointHits = m.captured(1).toInt();
        outcome.pointTotal = m.captured(2).toInt();
    } else {
        // For --failed, passed is false, so this one assignment covers both plain outcomes.
        outcome.passed = passed;
    }
    if (parser.isSet(QStringLiteral("answer")))
        outcome.userAnswer = parser.value(QStringLiteral("answer"));

    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    // The question's existence is checked first, so an unknown id is refused before recordReview
    // is called.
    if (store.getQuestionsByIds({ id }).isEmpty())
        throw CliError { Cli::Refused, QStringLiteral("没有 id 为 %1 的题目").arg(QString::number(id)) };
    store.recordReview(id, outcome);
    // The question is read again after recording, so the output shows the stage, mastery and next
    // review that recordReview stored.
    const Question q = store.getQuestionsByIds({ id }).first();
    if (wantsJson(parser)) {
        printJson(cli, questionJson(q));
    } else {
        cli.out() << QStringLiteral("已记录：阶段 %1，掌握程度 %2，下次复习 %3")
                         .arg(QString::number(q.reviewStage), QString::number(q.mastery),
                              shown(q.nextReviewAt.value_or(QStringLiteral("无"))))
                  << Qt::endl;
    }
    return Cli::Ok;
}

// Requires -o: with no path, this is a usage error raised before the store is opened. A ShareError
// from the export is reported with its message as Refused.
int exportBackup(Cli &cli, const QCommandLineParser &parser)
{
    positionals(parser, 0);
    const QString path = parser.value(QStringLiteral("output"));
    if (path.isEmpty())
        throw CliError { Cli::Usage, QStringLiteral("give the backup file with -o FILE") };
    cli.openStore();
    try {
        backup_file::exportBackup(DatabaseService::instance(), path);
    } catch (const ShareError &e) {
        throw CliError { Cli::Refused, e.message() };
    }
    cli.out() << QStringLiteral("已导出到 %1").arg(shown(path)) << Qt::endl;
    return Cli::Ok;
}

} // namespace

// Each entry holds the command words, help text, option setup, positional syntax and handler.
// "subjects" needs only the JSON flag, so it passes addJsonOption directly as its setup.
QList<CliCommand> storeCommands()
{
    return {
        { QStringLiteral("subjects"),
          QStringLiteral("List subjects with question and wrong-book counts and exam dates."), addJsonOption,
          QString(), listSubjects },
        { QStringLiteral("subject add"), QStringLiteral("Add a subject, optionally with its exam date."),
          [](QCommandLineParser &p) {
              addJsonOption(p);
              p.addOption(QCommandLineOption(QStringLiteral("exam"), QStringLiteral("Exam date YYYY-MM-DD."),
                                             QStringLiteral("date")));
          },
          QStringLiteral("NAME"), addSubject },
        { QStringLiteral("due"), QStringLiteral("List the questions due for review (now, or at --as-of)."),
          [](QCommandLineParser &p) {
              addJsonOption(p);
              p.addOption(QCommandLineOption(QStringLiteral("as-of"), QStringLiteral("Reference time (ISO)."),
                                             QStringLiteral("time")));
          },
          QString(), listDue },
        { QStringLiteral("review"), QStringLiteral("Record one recitation of a question."),
          [](QCommandLineParser &p) {
              addJsonOption(p);
              p.addOption(QCommandLineOption(QStringLiteral("passed"), QStringLiteral("Recited correctly.")));
              p.addOption(QCommandLineOption(QStringLiteral("failed"), QStringLiteral("Not recalled.")));
              p.addOption(QCommandLineOption(QStringLiteral("match"), QStringLiteral("Match rate 0-100."),
                                             QStringLiteral("N")));
              p.addOption(QCommandLineOption(QStringLiteral("points"),
                                             QStringLiteral("Key points hit of total."),
                                             QStringLiteral("H/T")));
              p.addOption(QCommandLineOption(QStringLiteral("answer"), QStringLiteral("What was recited."),
                                             QStringLiteral("text")));
          },
          QStringLiteral("ID"), recordReview },
        { QStringLiteral("backup export"), QStringLiteral("Write every row of the bank to a backup file."),
          [](QCommandLineParser &p) {
              p.addOption(QCommandLineOption({ QStringLiteral("o"), QStringLiteral("output") },
                                             QStringLiteral("Backup file to write."),
                                             QStringLiteral("file")));
          },
          QString(), exportBackup },
    };
}
