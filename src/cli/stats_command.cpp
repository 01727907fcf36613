// The study statistics as JSON: the days studied, the streaks, the coming due counts, each subject.
#include "cli.h"
#include "cli_util.h"
#include "platform/clock.h"
#include "platform/json_io.h"
#include "store/database_service.h"
#include "store/study_stats.h"

#include <QCommandLineParser>
#include <QScopeGuard>

using json = nlohmann::ordered_json;
using namespace CliUtil;

namespace {

// Absent values become JSON null rather than 0, so "no exam date" stays distinct from zero days.
json optionalInt(const std::optional<int> &v)
{
    return v ? json(*v) : json(nullptr);
}

// Mastery is always written as three entries, levels 0 to 2 with their labels, even when a count
// is zero. Exams are listed in the order given, each with its percent().
json subjectJson(const SubjectStudyStats &s)
{
    json mastery = json::array();
    static const char *const labels[] = { "生疏", "模糊", "熟练" };
    for (int level = 0; level < 3; ++level)
        mastery.push_back(
            { { "level", level }, { "label", labels[level] }, { "count", s.mastery[size_t(level)] } });
    json exams = json::array();
    for (const ExamAccuracy &e : s.exams) {
        exams.push_back({ { "answeredAt", toJsonString(e.answeredAt) },
                          { "total", e.total },
                          { "correct", e.correct },
                          { "percent", e.percent() } });
    }
    // A subject without an id is written with id 0.
    return { { "id", s.subject.id.value_or(0) },
             { "name", toJsonString(s.subject.name) },
             { "examDate", s.subject.examDate ? json(toJsonString(*s.subject.examDate)) : json(nullptr) },
             { "daysUntilExam", optionalInt(s.daysUntilExam) },
             { "dueBeforeExam", optionalInt(s.dueBeforeExam) },
             { "mastery", mastery },
             { "exams", exams } };
}

// Dates are written as ISO date text. subject is the filter given by --subject, or null when none
// was given.
json statsJson(const StudyStats &stats, const std::optional<Subject> &subject)
{
    json days = json::array();
    for (const StudyDay &d : stats.days)
        days.push_back({ { "date", toJsonString(d.date.toString(Qt::ISODate)) }, { "items", d.items } });
    json forecast = json::array();
    for (const DueDay &d : stats.forecast)
        forecast.push_back({ { "date", toJsonString(d.date.toString(Qt::ISODate)) }, { "due", d.due } });
    json subjects = json::array();
    for (const SubjectStudyStats &s : stats.subjects)
        subjects.push_back(subjectJson(s));
    return { { "today", toJsonString(stats.today.toString(Qt::ISODate)) },
             { "subject",
               subject ? json({ { "id", subject->id.value_or(0) }, { "name", toJsonString(subject->name) } })
                       : json(nullptr) },
             { "currentStreak", stats.currentStreak },
             { "longestStreak", stats.longestStreak },
             { "days", days },
             { "forecast", forecast },
             { "subjects", subjects } };
}

int printStats(Cli &cli, const QCommandLineParser &parser)
{
    positionals(parser, 0);
    // The guard undoes --as-of on every exit, a thrown CliError included, so the fixed time does
    // not outlast the command.
    const auto resetClock = qScopeGuard([] { Clock::reset(); });
    if (parser.isSet(QStringLiteral("as-of")))
        Clock::setFixed(parseIsoTime(parser.value(QStringLiteral("as-of")), QStringLiteral("as-of")));
    StudyStatsQuery query;
    // The default range comes from Clock::today() after --as-of has been applied, so it is
    // measured from the reference day.
    query.days = StudyStats::calendarDays(Clock::today());
    if (parser.isSet(QStringLiteral("days"))) {
        bool ok = false;
        const int days = parser.value(QStringLiteral("days")).toInt(&ok);
        // Non-numbers, 0, negatives and values above kMaxDays are refused; for example, "--days 0"
        // fails the lower bound.
        if (!ok || days < 1 || days > StudyStats::kMaxDays)
            throw CliError { Cli::Refused,
                             QStringLiteral("--days 应为 1 到 %1 之间的整数，收到「%2」")
                                 .arg(QString::number(StudyStats::kMaxDays),
                                      shown(parser.value(QStringLiteral("days")))) };
        query.days = days;
    }
    cli.openStore();
    std::optional<Subject> subject;
    // The store is already open here, as findSubject needs. The subject's id goes into the query,
    // and the subject itself goes into the output.
    if (parser.isSet(QStringLiteral("subject"))) {
        subject = findSubject(parser.value(QStringLiteral("subject")));
        query.subjectId = subject->id;
    }
    printJson(cli, statsJson(StudyStatsReader::read(DatabaseService::instance(), query), subject));
    return Cli::Ok;
}

} // namespace

// This is one command, and its setup adds --subject, --days and --as-of but no --json flag,
// because the output is always JSON.
QList<CliCommand> statsCommands()
{
    return {
        { QStringLiteral("stats"),
          QStringLiteral("Study statistics as JSON: days studied, streaks, due forecast, subjects."),
          [](QCommandLineParser &p) {
              p.addOption(QCommandLineOption(QStringLiteral("subject"),
                                             QStringLiteral("Only this subject (name or id)."),
                                             QStringLiteral("name")));
              p.addOption(QCommandLineOption(
                  QStringLiteral("days"),
                  QStringLiteral("Days of history up to today (default: 16 calendar weeks)."),
                  QStringLiteral("N")));
              p.addOption(QCommandLineOption(QStringLiteral("as-of"), QStringLiteral("Reference time (ISO)."),
                                             QStringLiteral("time")));
          },
          QString(), printStats },
    };
}
