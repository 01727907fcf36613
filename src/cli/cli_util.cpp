#include "cli_util.h"

#include "models/subject.h"
#include "platform/clock.h"
#include "store/database_service.h"

#include <QCommandLineParser>
#include <QSaveFile>

namespace CliUtil {

void addJsonOption(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(JsonOption, QStringLiteral("Print JSON for scripts.")));
}

bool wantsJson(const QCommandLineParser &parser)
{
    return parser.isSet(JsonOption);
}

void printJson(Cli &cli, const nlohmann::ordered_json &value)
{
    cli.out() << QString::fromStdString(value.dump(2)) << Qt::endl;
}

QStringList positionals(const QCommandLineParser &parser, int count)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != count)
        throw CliError {
            Cli::Usage,
            QStringLiteral("expected %1 argument(s), got %2 (see --help)").arg(count).arg(args.size())
        };
    return args;
}

Subject findSubject(const QString &nameOrId)
{
    const QList<Subject> subjects = DatabaseService::instance().getSubjects();
    QList<Subject> named;
    for (const Subject &s : subjects) {
        if (s.name == nameOrId)
            named.append(s);
    }
    if (named.size() == 1)
        return named.first();
    if (named.size() > 1)
        throw CliError {
            Cli::Refused,
            QStringLiteral("有 %1 个科目都叫「%2」，请用 id 指定").arg(named.size()).arg(nameOrId)
        };
    bool isNumber = false;
    const qint64 id = nameOrId.toLongLong(&isNumber);
    if (isNumber) {
        for (const Subject &s : subjects) {
            if (s.id == id)
                return s;
        }
    }
    throw CliError { Cli::Refused, QStringLiteral("没有名为「%1」的科目").arg(nameOrId) };
}

QDateTime parseIsoTime(const QString &text, const QString &option)
{
    QDateTime t = fromStoredTime(text);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0));
    }
    if (!t.isValid())
        throw CliError { Cli::Usage,
                         QStringLiteral("--%1 expects an ISO date-time such as 2026-03-05T20:00, got '%2'")
                             .arg(option, text) };
    return t;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw CliError { Cli::Refused, QStringLiteral("无法写入文件 %1: %2").arg(path, f.errorString()) };
}

} // namespace CliUtil
