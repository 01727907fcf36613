#pragma once

#include <QFuture>
#include <QList>
#include <QString>

/// One reminder for the platform to show at its time.
struct ReminderItem
{
    QString id; ///< "daily_{i}" or "exam_{subjectId}"
    qint64 timestamp = 0; ///< milliseconds since the Unix epoch
    QString title;
    QString body;

    bool operator==(const ReminderItem &) const = default;
};

/// Shows the reminders the app plans (NotificationService) at their times, also while the app is
/// not in front. Registered in NativeFeatures; without one nothing is scheduled and permission is
/// refused.
class ReminderNotifications
{
public:
    virtual ~ReminderNotifications() = default;

    /// Replaces every reminder of earlier calls by `items`; an empty list leaves none.
    virtual void schedule(const QList<ReminderItem> &items) = 0;
    /// Asks for permission to show notifications; true when granted.
    virtual QFuture<bool> requestPermission() = 0;
    /// Shows a test notification a few seconds later; true when one will come.
    virtual QFuture<bool> sendTest() = 0;
};
