/*
 * Supplies the core's current time through one replaceable process-wide source, and converts times
 * to and from the stored text form. now() calls the installed function, or the system clock when
 * none is set. setFixed, setSource and reset each replace that function. On Linux, pinTimeZone
 * fixes TZ once at startup.
 */
#include "clock.h"

#include <QFileInfo>
#include <QTimeZone>

#include <ctime>

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    const auto &s = source();
    return s ? s() : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &localTime)
{
    source() = [localTime] { return localTime; };
}

void Clock::setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

void Clock::reset()
{
    source() = nullptr;
}

void Clock::pinTimeZone()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // The same rules glibc would read through /etc/localtime, else nothing is changed.
    if (zone.isEmpty() || zone.contains("..") || zone.startsWith('/')
        || !QFileInfo(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)).isFile())
        return;
    qputenv("TZ", zone);
    // tzset makes the C library take up the new TZ now.
    tzset();
#endif
}

QString toStoredTime(const QDateTime &localTime)
{
    // Converted to local time first, so a UTC input is stored as local wall time: 12:00 UTC in a
    // +08:00 zone is written as 20:00:00.000.
    return localTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QDateTime fromStoredTime(const QString &text)
{
    QString t = text.trimmed();
    // Microseconds are beyond QDateTime's precision: keep the milliseconds.
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // Example: a fraction .123456 is cut after the dot and three digits, to .123; three digits or
    // fewer are left as they are.
    if (dot >= 0 && t.size() > dot + 4)
        t.truncate(dot + 4);
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    // Text with an offset or Z is brought to local time, so every valid result is in local time.
    if (dt.isValid() && dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}
