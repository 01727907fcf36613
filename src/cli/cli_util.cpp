/*
 * Shared helpers for the command handlers: registering and reading the --json flag, turning
 * nlohmann JSON into printable text, checking the positional argument count, finding a subject by
 * name or id, parsing ISO times, writing files, and making stored or typed text printable on one
 * line. The failures these helpers detect are thrown as CliError, with Cli::Usage for bad
 * arguments and Cli::Refused for requests that cannot be carried out. Handlers can therefore call
 * them without checking results. findSubject reads DatabaseService::instance(), and the handlers
 * open the store before calling it.
 */
#include "cli_util.h"

#include "models/subject.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "store/database_service.h"
#include "text/white_space.h"

#include <QCommandLineParser>

namespace CliUtil {

// Registers the flag under JsonOption, so wantsJson() tests the same name; each command that
// offers JSON output calls this in its option setup.
void addJsonOption(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(JsonOption, QStringLiteral("Print JSON for scripts.")));
}

bool wantsJson(const QCommandLineParser &parser)
{
    return parser.isSet(JsonOption);
}

QString jsonText(const nlohmann::ordered_json &value)
{
    // dump() escapes C0 controls but writes DEL and the C1 controls raw; inside JSON text they can only
    // stand in strings, where the \u form means the same.
    const QString text
        = QString::fromStdString(value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() <= 0x9F))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void printJson(Cli &cli, const nlohmann::ordered_json &value)
{
    cli.out() << jsonText(value) << Qt::endl;
}

// The result has exactly count entries, so callers may take first() without checking the size. For
// count 1 and two arguments, the message reads "expected 1 argument(s), got 2".
QStringList positionals(const QCommandLineParser &parser, int count)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != count)
        throw CliError { Cli::Usage,
                         QStringLiteral("expected %1 argument(s), got %2 (see --help)")
                             .arg(QString::number(count), QString::number(args.size())) };
    return args;
}

// Tries three lookups in order: the text as an exact name, then its trimmed form, then, only when
// no name matched, the text as a numeric id. A subject named "42" therefore wins over the subject
// with id 42. Two subjects with the same name are refused instead of one being picked.
Subject findSubject(const QString &nameOrId)
{
    const QList<Subject> subjects = DatabaseService::instance().getSubjects();
    const auto named = [&subjects](const QString &name) {
        QList<Subject> out;
        for (const Subject &s : subjects) {
            if (s.name == name)
                out.append(s);
        }
        return out;
    };
    // Names are trimmed when subjects are added; a name stored untrimmed (from a share file) is
    // still found when given exactly.
    QList<Subject> matches = named(nameOrId);
    if (matches.isEmpty())
        matches = named(WhiteSpace::trim(nameOrId));
    if (matches.size() == 1)
        return matches.first();
    if (matches.size() > 1)
        throw CliError { Cli::Refused,
                         QStringLiteral("有 %1 个科目都叫「%2」，请用 id 指定")
                             .arg(QString::number(matches.size()), shown(nameOrId)) };
    // Reached only when neither name lookup found anything; spaces around the number are tolerated
    // here as well.
    bool isNumber = false;
    const qint64 id = WhiteSpace::trim(nameOrId).toLongLong(&isNumber);
    if (isNumber) {
        for (const Subject &s : subjects) {
            if (s.id == id)
                return s;
        }
    }
    throw CliError { Cli::Refused, QStringLiteral("没有名为「%1」的科目").arg(shown(nameOrId)) };
}

// Tries the stored time format first, then a bare ISO date, which becomes 00:00 local time on that
// day. Anything else is a usage error; option is given without dashes, and the message adds them.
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
                             .arg(option, shown(text)) };
    return t;
}

// Turns the write failure into a Refused CliError that carries the path and the underlying
// message, so callers only need to handle CliError.
void writeFile(const QString &path, const QByteArray &bytes)
{
    try {
        AtomicFile::replace(path, bytes);
    } catch (const FileWriteError &e) {
        throw CliError { Cli::Refused, QStringLiteral("无法写入文件 %1: %2").arg(shown(path), e.message()) };
    }
}

// Every C0 control becomes its picture, line feed and tab included, so the result never breaks a
// line; for example, tab (0x09) becomes U+2409. DEL becomes U+2421 and the C1 range becomes
// U+FFFD. SafeOutput, by contrast, keeps line feed and tab for the program's own text.
QString shown(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            out += QChar(char16_t(0x2400 + u)); // the Control Pictures block: ␛ for ESC, ␊ for LF
        else if (u == 0x7F)
            out += QChar(char16_t(0x2421));
        else if (u >= 0x80 && u <= 0x9F)
            out += QChar::ReplacementCharacter;
        else
            out += c;
    }
    return out;
}

} // namespace CliUtil
