/*
 * Sets up the application, wraps standard output and standard error in SafeOutput filters, and
 * returns the exit code of Cli::run on the arguments after the program name.
 */
#include "cli.h"
#include "platform/clock.h"
#include "safe_output.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    Clock::pinTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Solvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvik"));
    QFile in;
    QFile out;
    QFile err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    // Declared after the files and before cli, so these filters are destroyed after cli and before
    // the files they write to.
    SafeOutput safeOut(&out);
    SafeOutput safeErr(&err);
    Cli cli(&in, &safeOut, &safeErr);
    return cli.run(app.arguments().mid(1));
}
