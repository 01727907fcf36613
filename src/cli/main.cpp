#include "cli.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Solvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvik"));
    QFile in;
    QFile out;
    QFile err;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    Cli cli(&in, &out, &err);
    return cli.run(app.arguments().mid(1));
}
