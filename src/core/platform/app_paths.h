#pragma once

#include <QString>

/// Where the app keeps its files. One data folder holds databases/tarn_vik.db and the preferences;
/// `--data-dir` or TARNVIK_DATA_DIR move it (portable use, tests).
class AppPaths
{
public:
    /// An explicit folder from the command line; wins over the environment.
    static void setDataDir(const QString &dir);
    static QString dataDir();
    static QString databasesDir();
    static QString databasePath();
    static QString preferencesPath();

    /// Picks `--data-dir DIR` or `--data-dir=DIR` out of argv, if present, and applies it.
    static void applyCommandLine(int argc, char **argv);
};
