#pragma once

#include "reminder_scheduler.h"

#include <QDate>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>

class QMenu;
#include <QSystemTrayIcon>

/// The desktop's native sides of "tarnvik/notifications" (reminders shown at their time, kept across
/// restarts) and "tarnvik/widget" (a tray icon in place of a home-screen widget: today's due count and
/// the coming exams in its tooltip, "开始复习" in its menu).
class DesktopReminders : public QObject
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

    /// Registers both sides on their channels (main.cpp; tests). They are removed again on destruction.
    void registerSides();

    /// Whether a reminder would reach the student: a notification service or a tray is there.
    bool canNotify() const;
    /// The tray icon, when the desktop has a tray.
    QSystemTrayIcon *tray() const { return m_tray; }
    ReminderScheduler *scheduler() const { return m_scheduler.get(); }

    QFuture<QVariant> handleNotifications(const QString &method, const QVariant &arguments);
    QFuture<QVariant> handleWidget(const QString &method, const QVariant &arguments);

    /// "今日该背 {n} 题" and a line per coming exam, from a widget update message.
    static QString tooltipText(const QVariantMap &message, const QDate &today);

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
