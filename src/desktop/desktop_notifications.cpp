/*
 * Three reminder presenters that each turn a user's click into activated(id). The first sends
 * Notify to the freedesktop service on D-Bus and maps the service's notification numbers back to
 * ids when the default action is invoked. The second shows tray balloons and reports a click for
 * the id it showed last. The third hands each show to the first of its presenters that is
 * available at that moment and relays every inner presenter's activated signal.
 */
#include "desktop_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

FreedesktopPresenter::FreedesktopPresenter(QDBusConnection bus, QObject *parent)
    : ReminderPresenter(parent)
    , m_bus(std::move(bus))
{
    // Subscribes to ActionInvoked for every notification of the service; onActionInvoked keeps
    // only the numbers this presenter recorded.
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
}

bool FreedesktopPresenter::available() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    if (m_bus.interface()->isServiceRegistered(Service))
        return true;
    // Most notification daemons are started by the bus on the first call.
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    // Unlike show, this waits for the bus's reply; an error reply or a reply with no arguments
    // gives false.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toStringList().contains(Service);
}

void FreedesktopPresenter::show(const QString &id, const QString &title, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints { { QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName() },
                              { QStringLiteral("urgency"), QVariant::fromValue(uchar(1)) } };
    // Notify's arguments in order: app name, replaces-id 0 for a new notification, icon, summary,
    // body, actions as key-label pairs, hints, and timeout -1 for the server's default.
    call << QGuiApplication::applicationDisplayName() << uint(0) << QStringLiteral("com.solvane.Tarnvik") << title
         << body << QStringList { QStringLiteral("default"), QStringLiteral("打开") } << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The reply holds the number the service gave the notification, recorded against id so that a
    // later ActionInvoked can be traced back.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, id] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid())
            m_shown.insert(reply.value(), id);
        else
            qWarning("notification not shown: %s", qPrintable(reply.error().message()));
        watcher->deleteLater();
    });
}

void FreedesktopPresenter::onActionInvoked(uint notification, const QString &action)
{
    const auto it = m_shown.constFind(notification);
    // Only the default action of a notification this presenter showed emits anything.
    if (it == m_shown.cend() || action != QLatin1String("default"))
        return;
    Q_EMIT activated(it.value());
}

TrayPresenter::TrayPresenter(QSystemTrayIcon *tray, QObject *parent)
    : ReminderPresenter(parent)
    , m_tray(tray)
{
    if (m_tray) {
        // A balloon carries no id, so a click is credited to the latest show's id; before any show
        // a click emits nothing.
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
            if (!m_last.isEmpty())
                Q_EMIT activated(m_last);
        });
    }
}

bool TrayPresenter::available() const
{
    // m_tray is a QPointer, so a deleted tray icon reads as null and makes this presenter
    // unavailable.
    return m_tray && m_tray->isVisible() && QSystemTrayIcon::supportsMessages();
}

void TrayPresenter::show(const QString &id, const QString &title, const QString &body)
{
    if (!m_tray)
        return;
    m_last = id;
    m_tray->showMessage(title, body, m_tray->icon(), 15000);
}

FirstAvailablePresenter::FirstAvailablePresenter(QList<ReminderPresenter *> presenters, QObject *parent)
    : ReminderPresenter(parent)
    , m_presenters(std::move(presenters))
{
    for (ReminderPresenter *p : m_presenters)
        connect(p, &ReminderPresenter::activated, this, &ReminderPresenter::activated);
}

bool FirstAvailablePresenter::available() const
{
    return std::any_of(m_presenters.cbegin(), m_presenters.cend(),
                       [](const ReminderPresenter *p) { return p->available(); });
}

void FirstAvailablePresenter::show(const QString &id, const QString &title, const QString &body)
{
    // Presenters are tried in list order; if none is available, nothing is shown.
    for (ReminderPresenter *p : m_presenters) {
        if (p->available()) {
            p->show(id, title, body);
            return;
        }
    }
}
