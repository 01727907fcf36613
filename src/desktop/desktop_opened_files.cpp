/*
 * Holds the start-up file and hands it out once through takePendingFile. fileArgument picks that
 * file out of argv, and openFile passes a file opened later to opened_file::receiveOpenedFile.
 */
#include "desktop_opened_files.h"

#include "services/opened_file.h"

#include <QDir>

DesktopOpenedFiles::DesktopOpenedFiles(std::optional<QString> pendingFile)
    : m_pending(std::move(pendingFile))
{ }

std::optional<QString> DesktopOpenedFiles::takePendingFile()
{
    // std::exchange returns the stored path and leaves nullopt behind, so every later call returns
    // nothing.
    return std::exchange(m_pending, std::nullopt);
}

std::optional<QString> DesktopOpenedFiles::fileArgument(const QStringList &arguments,
                                                        const QString &workingDir)
{
    // Index 1 skips the program name. For example, {"app", "--data-dir", "x.json", "a.qorvel"}
    // with workingDir "/home/u" returns "/home/u/a.qorvel".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir")) {
            // Skips the folder after --data-dir, even when that folder ends in .json.
            ++i;
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        // The match ignores case, so "Deck.JSON" counts. absoluteFilePath keeps an absolute
        // argument as it is, and cleanPath collapses "." and "..".
        if (arg.endsWith(QLatin1String(".qorvel"), Qt::CaseInsensitive)
            || arg.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            return QDir::cleanPath(QDir(workingDir).absoluteFilePath(arg));
    }
    return std::nullopt;
}

bool DesktopOpenedFiles::openFile(const QString &path)
{
    return opened_file::receiveOpenedFile(path);
}
