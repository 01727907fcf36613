#pragma once

#include "platform/reminder_notifications.h"
#include "platform/tray_status.h"
#include "reminder_scheduler.h"

#include <QDate>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;
#include <QSystemTrayIcon>

/// The desktop's reminders (shown at their time, kept across restarts) and its tray status (a tray
/// icon: today's due count and the coming exams in its tooltip, "开始复习" in its menu).
class DesktopReminders : public QObject, public ReminderNotifications, public TrayStatus
{
    Q_OBJECT
public:
    struct Options
    {
        QString storePath;                   ///< where the last schedule is kept
        ReminderPresenter *presenter = nullptr; ///< replaces the desktop's presenters (tests)
        bool tray = true;                    ///< create a tray icon when the desktop has a tray
        int testDelayMs = 3000;
    };

    explicit DesktopReminders(Options options, QObject *parent = nullptr);
    ~DesktopReminders() override;

    /// Registers itself as NativeFeatures' reminders and tray status (main.cpp; tests). Both entries
    /// are removed again on destruction.
    void registerFeatures();

    /// Whether a reminder would reach the student: a notification service or a tray is there.
    bool canNotify() const;
    /// The tray icon, when the desktop has a tray.
    QSystemTrayIcon *tray() const { return m_tray; }
    ReminderScheduler *scheduler() const { return m_scheduler.get(); }

    void schedule(const QList<ReminderItem> &items) override;
    /// Granted when a reminder can reach the student.
    QFuture<bool> requestPermission() override;
    /// Accepted only when it can come: the app promises it only then.
    QFuture<bool> sendTest() override;
    void show(const StatusSummary &summary) override;

    /// "今日该背 {n} 题" and a line per coming exam.
    static QString tooltipText(const StatusSummary &summary, const QDate &today);

Q_SIGNALS:
    /// A daily reminder or the tray's "开始复习" was chosen: raise the window on today's list.
    void openReviewRequested();
    /// The tray icon or its "打开" was chosen.
    void showWindowRequested();
    void quitRequested();

private:
    void createTray();

    Options m_options;
    QPointer<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
    ReminderPresenter *m_presenter = nullptr;
    std::unique_ptr<ReminderScheduler> m_scheduler;
    bool m_registered = false;
};
