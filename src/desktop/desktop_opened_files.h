#pragma once

#include "platform/opened_files.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The desktop's files opened from outside: the file named on the command line the app was started
/// with, and files handed over later by a second launch (see SingleInstance).
class DesktopOpenedFiles : public OpenedFiles
{
public:
    explicit DesktopOpenedFiles(std::optional<QString> pendingFile);

    /// The start-up file once, then none: a second start-up in the same process must not import it again.
    std::optional<QString> takePendingFile() override;

    /// The first .qorvel or .json file named by the arguments (program name first, as in argv),
    /// as an absolute path; options and the folder after --data-dir are skipped.
    static std::optional<QString> fileArgument(const QStringList &arguments, const QString &workingDir);
    /// Hands a file opened while the app runs to the app; false when the app listens to none yet.
    static bool openFile(const QString &path);

private:
    std::optional<QString> m_pending;
};
