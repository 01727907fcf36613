/*
 * Runs one command-line invocation. It first takes the global --data-dir and --wait-timeout
 * options out of the arguments and installs a busy waiter on the store. It then finds the
 * subcommand whose name the remaining words start with, longest first, parses its options with its
 * own QCommandLineParser, and calls its run function. CliError, StoreError and bad_alloc become a
 * message on standard error and an exit status. The streams are flushed, the store is closed and
 * the waiter is detached on every path.
 */
#include "cli.h"

#include "cli_util.h"
#include "platform/app_paths.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "text/text_file.h"

#include <QCommandLineParser>
#include <QIODevice>
#include <QStringDecoder>

#include <new>

namespace {

QList<CliCommand> allCommands()
{
    // This order is also the order of the overview and of the command search.
    QList<CliCommand> all = storeCommands();
    all += textCommands();
    all += shareCommands();
    all += statsCommands();
    return all;
}

QString overview(const QList<CliCommand> &commands)
{
    QString text
        = QStringLiteral("Usage: tarnvik-cli [--data-dir DIR] [--wait-timeout SECONDS] COMMAND [options]\n\n"
                         "Works on the app's data folder (--data-dir or TARNVIK_DATA_DIR move it).\n"
                         "A write waits while another program writes to the data; --wait-timeout gives "
                         "up after SECONDS.\n\n"
                         "Commands:\n");
    for (const CliCommand &c : commands)
        text += QStringLiteral("  %1%2\n").arg(c.name.leftJustified(16), c.summary);
    text += QStringLiteral("\nRun 'tarnvik-cli COMMAND --help' for the options of a command.\n");
    return text;
}

/// Removes `--data-dir DIR` / `--data-dir=DIR` wherever it stands and applies it.
QStringList takeDataDir(QStringList args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--data-dir")) {
            if (i + 1 >= args.size())
                throw CliError { Cli::Usage, QStringLiteral("--data-dir needs a folder") };
            AppPaths::setDataDir(args.at(i + 1));
            // Only the first --data-dir is taken. Its value is applied at once and both words are
            // removed.
            args.remove(i, 2);
            return args;
        }
        if (a.startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=".
            AppPaths::setDataDir(a.mid(11));
            args.remove(i);
            return args;
        }
    }
    return args;
}

/// Removes `--wait-timeout SECONDS` / `--wait-timeout=SECONDS` wherever it stands: how long a
/// write waits for another program, none for as long as it takes.
QStringList takeWaitTimeout(QStringList args, std::optional<qint64> &seconds)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        QString value;
        qsizetype taken = 0;
        if (a == QLatin1String("--wait-timeout")) {
            if (i + 1 >= args.size())
                throw CliError { Cli::Usage, QStringLiteral("--wait-timeout needs a number of seconds") };
            value = args.at(i + 1);
            taken = 2;
        } else if (a.startsWith(QLatin1String("--wait-timeout="))) {
            // 15 is the length of "--wait-timeout=".
            value = a.mid(15);
            taken = 1;
        } else {
            continue;
        }
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        // The value must be an integer from 0 up to one year in seconds (31,536,000).
        if (!ok || n < 0 || n > 365LL * 24 * 3600)
            throw CliError { Cli::Usage, QStringLiteral("--wait-timeout needs a number of seconds") };
        seconds = n;
        args.remove(i, taken);
        return args;
    }
    return args;
}

/// Says once that the command waits for another program, and gives up after the timeout.
class CliBusyWaiter : public BusyWaiter
{
public:
    CliBusyWaiter(QTextStream &err, std::optional<qint64> timeoutSeconds)
        : m_err(err)
        , m_timeoutMs(timeoutSeconds ? std::optional<qint64>(*timeoutSeconds * 1000) : std::nullopt)
    { }

    bool keepWaiting(qint64 waitedMs) override
    {
        // Returning false gives up. Without a timeout the wait has no limit.
        if (m_timeoutMs && waitedMs >= *m_timeoutMs)
            return false;
        // The notice is printed on the first call only.
        if (!m_told) {
            m_err << QStringLiteral("正在等待另一个程序完成…") << Qt::endl;
            m_told = true;
        }
        return true;
    }

private:
    QTextStream &m_err;
    std::optional<qint64> m_timeoutMs;
    bool m_told = false;
};

} // namespace

Cli::Cli(QIODevice *in, QIODevice *out, QIODevice *err)
    : m_in(in)
    , m_out(out)
    , m_err(err)
{ }

QString Cli::readInput(const QString &path, qint64 maxBytes)
{
    try {
        // "-" reads standard input. Any other text is a file path.
        return path == QLatin1String("-") ? TextFile::read(m_in, maxBytes) : TextFile::read(path, maxBytes);
    } catch (const TextFileError &e) {
        // A read failure becomes a Refused error naming the path.
        throw CliError { Refused,
                         QStringLiteral("无法读取文件 %1: %2").arg(CliUtil::shown(path), e.message()) };
    }
}

void Cli::openStore()
{
    try {
        DatabaseService::instance().openDefault();
    } catch (const StoreError &e) {
        throw CliError { Refused, e.message() };
    }
}

int Cli::run(QStringList args)
{
    const QList<CliCommand> commands = allCommands();
    int status = Ok;
    std::optional<CliBusyWaiter> waiter;
    try {
        args = takeDataDir(args);
        std::optional<qint64> waitSeconds;
        args = takeWaitTimeout(args, waitSeconds);
        waiter.emplace(m_err, waitSeconds);
        DatabaseService::instance().setBusyWaiter(&*waiter);
        if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")
            || args.first() == QLatin1String("help")) {
            (args.isEmpty() ? m_err : m_out) << overview(commands);
            status = args.isEmpty() ? Usage : Ok;
        } else {
            // The longest command name that the arguments start with ("share export" before "share").
            const CliCommand *match = nullptr;
            qsizetype words = 0;
            for (const CliCommand &c : commands) {
                const QStringList parts = c.name.split(QLatin1Char(' '));
                // The longest matching name wins. With "share" and "share export" both listed,
                // "share export x" matches two words and picks the second. Among names of equal
                // length, the first one listed stays.
                if (parts.size() > words && args.mid(0, parts.size()) == parts) {
                    match = &c;
                    words = parts.size();
                }
            }
            if (!match)
                throw CliError {
                    Usage, QStringLiteral("unknown command '%1'\n\n%2").arg(args.first(), overview(commands))
                };

            QCommandLineParser parser;
            parser.setApplicationDescription(match->summary);
            // Single-dash options are read as long names, so "-help" is treated like "--help".
            parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
            const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                          QStringLiteral("Show the options of this command."));
            parser.addOption(help);
            if (match->options)
                match->options(parser);
            if (!match->arguments.isEmpty())
                parser.addPositionalArgument(match->arguments, QString());
            // QCommandLineParser expects the program name first.
            QStringList parseArgs = args.mid(words);
            // parse() skips its first argument as the program name, so the command's full name
            // goes there.
            parseArgs.prepend(QStringLiteral("tarnvik-cli ") + match->name);
            if (!parser.parse(parseArgs))
                throw CliError { Usage, parser.errorText() };
            if (parser.isSet(help)) {
                // helpText() names the running binary only; put the subcommand in the usage line.
                QString text = parser.helpText();
                // Drops helpText()'s first line, its own usage line, which the next statement
                // replaces.
                text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
                m_out << QStringLiteral("Usage: tarnvik-cli %1 [options] %2\n")
                             .arg(match->name, match->arguments)
                      << text;
            } else {
                // The command's own return value becomes the exit status.
                status = match->run(*this, parser);
            }
        }
    } catch (const CliError &e) {
        m_err << e.message << Qt::endl;
        status = e.status;
    } catch (const StoreError &e) {
        m_err << e.message() << Qt::endl;
        // Store failures that a command does not catch count as refused.
        status = Refused;
    } catch (const std::bad_alloc &) {
        // Nothing was committed: every write is one transaction, rolled back on the way out.
        m_err << QStringLiteral("内存不足，无法完成：请关闭其他程序后重试，或把输入分成几个较小的文件")
              << Qt::endl;
        status = Refused;
    }
    m_out.flush();
    m_err.flush();
    // Runs after every outcome, so the store is closed and holds no pointer to the waiter once it
    // goes out of scope.
    DatabaseService::instance().close();
    DatabaseService::instance().setBusyWaiter(nullptr);
    return status;
}
