#pragma once

#include "platform/reminder_notifications.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

/// Puts a notification on the screen: the desktop's notification service, the tray, or a test's fake.
class ReminderPresenter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    /// Whether anything shown would reach the student now.
    virtual bool available() const = 0;
    virtual void show(const QString &id, const QString &title, const QString &body) = 0;

Q_SIGNALS:
    /// The student clicked the notification with this id.
    void activated(const QString &id);
};

/// Keeps the last set of reminders the app sent (in a file, so it outlives the app) and shows each
/// one when its time comes. Time is read from the wall clock on every check, at least once a minute
/// and after a resume from suspend, never inferred from how long a timer slept.
class ReminderScheduler : public QObject
{
    Q_OBJECT
public:
    /// A reminder found more than this late (the machine slept through it) is dropped, not shown.
    static constexpr qint64 LateLimitMs = 60 * 60 * 1000;
    static constexpr int MaxTimerMs = 60 * 1000;

    /// Reads the set kept in `storePath`, dropping what is already past.
    ReminderScheduler(const QString &storePath, ReminderPresenter *presenter, QObject *parent = nullptr);

    /// Replaces the whole set (an empty list means none) and keeps it.
    void setSchedule(QList<ReminderItem> items);
    QList<ReminderItem> pending() const { return m_items; }

public Q_SLOTS:
    /// Shows every reminder whose time has come, then waits for the next.
    void check();

private:
    void dropPast();
    void load();
    void save() const;
    void arm();

    QString m_storePath;
    ReminderPresenter *m_presenter;
    QList<ReminderItem> m_items;
    QTimer m_timer;
};
