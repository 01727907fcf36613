/*
 * Wraps one lazily opened INI QSettings at AppPaths::preferencesPath(). Typed getters return the
 * caller's fallback when a key is absent or its text does not convert, and every write is synced
 * before the call returns.
 */
#include "preferences.h"

#include "app_paths.h"

#include <QSettings>

#include <memory>

namespace {
std::unique_ptr<QSettings> &instance()
{
    static std::unique_ptr<QSettings> s;
    return s;
}
} // namespace

QSettings &Preferences::settings()
{
    auto &s = instance();
    if (!s)
        s = std::make_unique<QSettings>(AppPaths::preferencesPath(), QSettings::IniFormat);
    return *s;
}

void Preferences::reload()
{
    // The next settings() call opens a new handle at whatever path preferencesPath() gives at that
    // time.
    instance().reset();
}

bool Preferences::contains(const QString &key)
{
    return settings().contains(key);
}

bool Preferences::getBool(const QString &key, bool fallback)
{
    const QVariant v = settings().value(key);
    if (!v.isValid())
        return fallback;
    // INI stores everything as text; "true"/"false" and 1/0 both read back.
    const QString s = v.toString().trimmed().toLower();
    // Example: " True " becomes "true" and reads as true, while "yes" matches neither branch and
    // returns the fallback.
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return fallback;
}

int Preferences::getInt(const QString &key, int fallback)
{
    bool ok = false;
    const int v = settings().value(key).toInt(&ok);
    return ok ? v : fallback;
}

double Preferences::getDouble(const QString &key, double fallback)
{
    bool ok = false;
    const double v = settings().value(key).toDouble(&ok);
    return ok ? v : fallback;
}

QString Preferences::getString(const QString &key, const QString &fallback)
{
    const QVariant v = settings().value(key);
    // A key stored with empty text is present, so it yields an empty string rather than the
    // fallback.
    return v.isValid() ? v.toString() : fallback;
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    settings().setValue(key, value);
    settings().sync();
}

void Preferences::remove(const QString &key)
{
    settings().remove(key);
    settings().sync();
}
