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
};

/// The stored time form: local date-time without zone, milliseconds, and microseconds when not zero.
/// QDateTime carries milliseconds only, so the microsecond digits are never written by this app;
/// files from elsewhere may carry them and still order correctly as text.
QString toStoredTime(const QDateTime &localTime);
/// Reads the stored form (with or without fraction); an invalid QDateTime when it is not one.
QDateTime fromStoredTime(const QString &text);
