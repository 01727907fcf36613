#pragma once

#include "models/subject.h"
#include "platform/reminder_notifications.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// The reminder settings kept in the preferences.
struct ReminderSettings
{
    bool enabled = true;
    int hour = 20;
    int minute = 0;
};

/// Daily due-count reminders and exam-morning greetings, planned here and shown by the platform's
/// ReminderNotifications. Every schedule carries the whole set for the coming seven days.
class NotificationService
{
public:
    /// Due questions at the end of a day (the store's countDueQuestions).
    using DueCounter = std::function<int(const QDateTime &asOf)>;
    /// The same for several moments at once (the store's countDueQuestionsAt), one count per moment.
    using DueCounts = std::function<QList<int>(const QList<QDateTime> &moments)>;

    static bool enabled();
    /// The stored hour, or 20 when absent or outside 0–23.
    static int hour();
    /// The stored minute, or 0 when absent or outside 0–59.
    static int minute();
    static bool askedBefore();
    static ReminderSettings settings();

    static void setAsked();
    /// Stores the switch; on: asks for permission and reschedules when granted, gives the permission;
    /// off: reschedules (an empty set) and gives true.
    static QFuture<bool> setEnabled(bool on);
    static QFuture<void> setTime(int hour, int minute);
    /// True only when the platform grants it; any failure counts as refused.
    static QFuture<bool> requestPermission();
    /// Asks the platform for a test notification; true when one will come (failures are never raised:
    /// no platform side or a refusal gives false).
    static QFuture<bool> sendTest();
    /// Plans from the preferences and the store and hands the plan to the platform. Never fails.
    static QFuture<void> refresh();

    /// The reminders wanted from `now` on: daily ones for today and the six following days (each at the
    /// set time on its calendar date, left out once passed), then one per subject's exam morning.
    static QList<ReminderItem> planReminders(const ReminderSettings &settings, const QDateTime &now,
                                             const QList<Subject> &subjects, const DueCounts &dueCounts);
    static QList<ReminderItem> planReminders(const ReminderSettings &settings, const QDateTime &now,
                                             const QList<Subject> &subjects, const DueCounter &dueCountAsOf);
    /// 08:00 on the exam date, when that is later than `now` and at most 60 whole days away.
    static std::optional<QDateTime> examMorning(const Subject &subject, const QDateTime &now);
};
