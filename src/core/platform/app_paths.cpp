/*
 * Resolves the app's data folder and the paths of the files under it. A folder set through
 * setDataDir or applyCommandLine wins, then TARNVIK_DATA_DIR, then the platform's app data
 * location. Every other path is built from dataDir on each call, so a folder set later changes
 * every path asked for afterwards.
 */
#include "app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString &explicitDir()
{
    // A function-local static, so it is initialised on first use whatever the order of static
    // initialisation.
    static QString dir;
    return dir;
}
} // namespace

void AppPaths::setDataDir(const QString &dir)
{
    explicitDir() = dir;
}

QString AppPaths::dataDir()
{
    QString dir = explicitDir();
    if (dir.isEmpty())
        dir = qEnvironmentVariable("TARNVIK_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A relative folder is made absolute against the working directory current at this call, then
    // normalised.
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString AppPaths::databasesDir()
{
    return dataDir() + QStringLiteral("/databases");
}

QString AppPaths::databasePath()
{
    return databasesDir() + QStringLiteral("/tarn_vik.db");
}

QString AppPaths::preferencesPath()
{
    return dataDir() + QStringLiteral("/preferences.ini");
}

void AppPaths::applyCommandLine(int argc, char **argv)
{
    const QString flag = QStringLiteral("--data-dir");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // The first occurrence wins; a bare --data-dir as the last argument has no value and is
        // passed over.
        if (arg == flag && i + 1 < argc) {
            setDataDir(QString::fromLocal8Bit(argv[i + 1]));
            return;
        }
        if (arg.startsWith(flag + QLatin1Char('='))) {
            setDataDir(arg.mid(flag.size() + 1));
            return;
        }
    }
}
