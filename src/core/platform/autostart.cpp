/*
 * Manages the desktop autostart entry: its path under the generic config folder, whether it
 * exists, and writing or removing it. setEnabled builds the Exec value through execLine and writes
 * the whole entry with AtomicFile. A failed write therefore leaves any earlier entry as it was.
 * Both a failed write and a failed removal surface as FileWriteError.
 */
#include "autostart.h"

#include "platform/file_write.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString Autostart::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/com.solvane.Tarnvik.desktop");
}

bool Autostart::isEnabled()
{
    return QFile::exists(entryPath());
}

QString Autostart::execLine(const QString &program)
{
    // Quoted, with the characters the format reserves inside quotes escaped; then "%" doubled, as
    // field codes are expanded inside quotes too.
    QString escaped = program;
    // The loop starts with the backslash, so backslashes added for the other characters are not
    // escaped twice here. Worked example: /opt/a$b becomes /opt/a\$b, and the line below turns
    // that into /opt/a\\$b inside the quotes.
    for (const QChar c : { u'\\', u'"', u'`', u'$' })
        escaped.replace(c, QStringLiteral("\\") + c);
    escaped.replace(u'%', QStringLiteral("%%"));
    // The file format's own escape turns each backslash into two once more.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("\"%1\" --background").arg(escaped);
}

void Autostart::setEnabled(bool on, const QString &program)
{
    const QString path = entryPath();
    if (!on) {
        // Turning it off when no entry exists is not an error.
        if (QFile::exists(path) && !QFile::remove(path))
            throw FileWriteError(QFile(path).errorString());
        return;
    }
    // The autostart folder may not exist yet on a new account; a folder that cannot be made shows
    // up as the write's FileWriteError.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString exec = execLine(program.isEmpty() ? QCoreApplication::applicationFilePath() : program);
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Solvane · Tarnvik\n"
                                         "Comment=背题提醒\n"
                                         "Exec=%1\n"
                                         "Icon=com.solvane.Tarnvik\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    AtomicFile::replace(path, entry.toUtf8());
}
