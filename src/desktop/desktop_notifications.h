#pragma once

#include "reminder_scheduler.h"

#include <QDBusConnection>
#include <QHash>
#include <QPointer>

#include <QSystemTrayIcon>

/// Notifications through the freedesktop notification service on the session bus (every Linux desktop
/// has one). Calls never block the window: Notify is sent asynchronously.
class FreedesktopPresenter : public ReminderPresenter
{
    Q_OBJECT
public:
    explicit FreedesktopPresenter(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    bool available() const override;
    void show(const QString &id, const QString &title, const QString &body) override;

private Q_SLOTS:
    void onActionInvoked(uint notification, const QString &action);

private:
    QDBusConnection m_bus;
    QHash<uint, QString> m_shown; ///< the service's numbers of what was shown, to our ids
};

/// Notifications as balloon messages of the tray icon, where there is no notification service.
class TrayPresenter : public ReminderPresenter
{
    Q_OBJECT
public:
    explicit TrayPresenter(QSystemTrayIcon *tray, QObject *parent = nullptr);
    bool available() const override;
    void show(const QString &id, const QString &title, const QString &body) override;

private:
    QPointer<QSystemTrayIcon> m_tray;
    QString m_last;
};

/// The first of several presenters that is available at the time of showing.
class FirstAvailablePresenter : public ReminderPresenter
{
    Q_OBJECT
public:
    explicit FirstAvailablePresenter(QList<ReminderPresenter *> presenters, QObject *parent = nullptr);
    bool available() const override;
    void show(const QString &id, const QString &title, const QString &body) override;

private:
    QList<ReminderPresenter *> m_presenters;
};
