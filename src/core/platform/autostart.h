#pragma once

#include <QString>

/// The XDG autostart entry that starts the app in the tray when the student logs in.
class Autostart
{
public:
    /// ~/.config/autostart/com.solvane.Tarnvik.desktop (XDG_CONFIG_HOME respected).
    static QString entryPath();
    static bool isEnabled();
    /// Writes the entry for `program` (the running app when empty) with --background, or removes it.
    /// Throws FileWriteError when the entry cannot be written or removed.
    static void setEnabled(bool on, const QString &program = {});
    /// The Exec value for `program`: quoted as the desktop entry format wants.
    static QString execLine(const QString &program);
};
