#pragma once

#include "platform/input_limits.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

class QCommandLineParser;
class QIODevice;

/// The command-line companion: scripts what the app does by hand, on the same data folder.
/// Exit status: 0 success, 1 refused input, 2 bad usage.
class Cli
{
public:
    enum Status
    {
        Ok = 0,
        Refused = 1,
        Usage = 2
    };

    Cli(QIODevice *in, QIODevice *out, QIODevice *err);

    /// `args` without the program name.
    int run(QStringList args);

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }
    QIODevice *in() { return m_in; }

    /// The text of FILE, or of standard input for "-", decoded as TextFile does. Throws CliError.
    QString readInput(const QString &path, qint64 maxBytes = InputLimits::MaxTextFileBytes);
    /// Opens the store of the data folder. Throws CliError.
    void openStore();

private:
    QIODevice *m_in;
    QTextStream m_out;
    QTextStream m_err;
};

/// A refusal or usage error raised inside a command; run() prints it and exits with its status.
struct CliError
{
    Cli::Status status;
    QString message;
};

/// One subcommand: parses its own options (with --help) and does its work.
struct CliCommand
{
    QString name; // "share export"
    QString summary; // one line for the overview
    std::function<void(QCommandLineParser &)> options;
    QString arguments; // shown in the usage line, e.g. "FILE|-"
    std::function<int(Cli &, const QCommandLineParser &)> run;
};

QList<CliCommand> storeCommands();
QList<CliCommand> textCommands();
QList<CliCommand> shareCommands();
QList<CliCommand> statsCommands();
