#pragma once

#include <QString>
#include <QVariant>

class QSettings;

/// The key-value preferences store: an INI file in the data folder. Keys are the app's own
/// ("notif_hour", "quiz_continuous", ...); every reader passes the key's default.
class Preferences
{
public:
    static bool getBool(const QString &key, bool fallback);
    static int getInt(const QString &key, int fallback);
    static double getDouble(const QString &key, double fallback);
    static QString getString(const QString &key, const QString &fallback = {});
    static bool contains(const QString &key);

    static void setValue(const QString &key, const QVariant &value);
    static void remove(const QString &key);

    /// Drops the cached file handle so the next call reads the current data folder (tests).
    static void reload();

private:
    static QSettings &settings();
};
