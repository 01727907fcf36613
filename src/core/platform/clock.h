#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

/// The one source of "now" for the core. Tests replace it to set the time.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    /// Every later now() returns this local time.
    static void setFixed(const QDateTime &localTime);
    static void setSource(std::function<QDateTime()> source);
    /// Back to the system clock.
    static void reset();

    /// Names the system's time zone in TZ for this process, when TZ is unset and the zone's rules
    /// are installed. Without it glibc checks /etc/localtime on every local-time conversion, which
    /// is most of the cost of reading a big bank's stored times. Call first thing in main(), before
    /// any thread starts. A zone changed while the program runs is seen at its next start.
    static void pinTimeZone();
};

/// The stored time form: local date-time without zone, milliseconds, and microseconds when not zero.
/// QDateTime carries milliseconds only, so the microsecond digits are never written by this app;
/// files from elsewhere may carry them and still order correctly as text.
QString toStoredTime(const QDateTime &localTime);
/// Reads the stored form (with or without fraction); an invalid QDateTime when it is not one.
QDateTime fromStoredTime(const QString &text);
