#pragma once

#include <QString>
#include <QStringList>

class DatabaseService;

/// A full backup of the store written into the data folder's "backups" just before a restore or an
/// import replaces or adds data, so that restoring it undoes a wrong choice. The newest kKept stay.
class SafetyCopy
{
public:
    static constexpr int kKept = 10;

    /// "backups" in the data folder.
    static QString folder();
    /// A path in `folder` that no copy takes yet, named after the current time; nothing is written.
    static QString nextPath(const QString &folder);
    static QString nextPath() { return nextPath(folder()); }
    /// Writes the whole store to `path` (creating its folder), then removes the oldest copies beyond
    /// kKept. Throws FileWriteError with the reason; the store is only read.
    static void write(DatabaseService &db, const QString &path);
    /// The copies in `folder`, newest first; other files there are not counted.
    static QStringList copies(const QString &folder);
};
