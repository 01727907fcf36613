#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The desktop's native side of "tarnvik/share": the file the app was started with ("pendingFile")
/// and files handed over later, by a second launch or a drop ("openShareFile" to the app).
class ShareNative
{
public:
    /// Registers the side; "pendingFile" gives `pendingFile` once, then nothing.
    static void registerSide(const std::optional<QString> &pendingFile);
    /// The first .qorvel or .json file named by the arguments (program name first, as in argv),
    /// as an absolute path; options and the folder after --data-dir are skipped.
    static std::optional<QString> fileArgument(const QStringList &arguments, const QString &workingDir);
    /// Sends "openShareFile" to the app; false when the app listens to none.
    static bool openFile(const QString &path);
};
