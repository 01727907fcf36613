#include "desktop_reminders.h"

#include "desktop_notifications.h"
#include "platform/method_channel.h"
#include "services/apple_widget_service.h"
#include "services/notification_service.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
QFuture<QVariant> ready(const QVariant &value = {})
{
    return QtFuture::makeReadyFuture(value);
}
} // namespace

DesktopReminders::DesktopReminders(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (m_options.tray)
        createTray();
    if (m_options.presenter) {
        m_presenter = m_options.presenter;
    } else {
        QList<ReminderPresenter *> presenters { new FreedesktopPresenter(QDBusConnection::sessionBus(), this) };
        if (m_tray)
            presenters.append(new TrayPresenter(m_tray, this));
        m_presenter = new FirstAvailablePresenter(presenters, this);
    }
    connect(m_presenter, &ReminderPresenter::activated, this, [this](const QString &id) {
        if (id.startsWith(QLatin1String("daily_")))
            Q_EMIT openReviewRequested();
        else
            Q_EMIT showWindowRequested();
    });
    m_scheduler = std::make_unique<ReminderScheduler>(m_options.storePath, m_presenter);
}

DesktopReminders::~DesktopReminders()
{
    if (m_registered) {
        MethodChannel::unregisterNativeSide(NotificationService::Channel);
        MethodChannel::unregisterNativeSide(AppleWidgetService::Channel);
    }
    delete m_tray;
}

void DesktopReminders::createTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QApplication::windowIcon());
    m_tray->setToolTip(QApplication::applicationDisplayName());
    m_menu = std::make_unique<QMenu>();
    m_menu->addAction(QStringLiteral("开始复习"), this, &DesktopReminders::openReviewRequested);
    m_menu->addAction(QStringLiteral("打开"), this, &DesktopReminders::showWindowRequested);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("退出"), this, &DesktopReminders::quitRequested);
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT showWindowRequested();
    });
    m_tray->show();
}

void DesktopReminders::registerSides()
{
    MethodChannel::registerNativeSide(NotificationService::Channel, [this](const QString &m, const QVariant &a) {
        return handleNotifications(m, a);
    });
    MethodChannel::registerNativeSide(AppleWidgetService::Channel, [this](const QString &m, const QVariant &a) {
        return handleWidget(m, a);
    });
    m_registered = true;
}

bool DesktopReminders::canNotify() const
{
    return m_presenter && m_presenter->available();
}

QFuture<QVariant> DesktopReminders::handleNotifications(const QString &method, const QVariant &arguments)
{
    if (method == QLatin1String("schedule")) {
        m_scheduler->setSchedule(ReminderScheduler::fromChannelArguments(arguments));
        return ready();
    }
    if (method == QLatin1String("requestPermission"))
        return ready(canNotify());
    if (method == QLatin1String("test")) {
        // Accepted only when it can come; the app promises it only then.
        if (!canNotify())
            return ready(false);
        QTimer::singleShot(m_options.testDelayMs, m_presenter, [presenter = m_presenter] {
            presenter->show(QStringLiteral("test"), QStringLiteral("背题提醒"),
                            QStringLiteral("提醒已开启，到点会在这里提醒你背题 🔔"));
        });
        return ready(true);
    }
    throw ChannelError(QStringLiteral("unimplemented"), method);
}

QFuture<QVariant> DesktopReminders::handleWidget(const QString &method, const QVariant &arguments)
{
    if (method != QLatin1String("update"))
        throw ChannelError(QStringLiteral("unimplemented"), method);
    if (m_tray)
        m_tray->setToolTip(tooltipText(arguments.toMap(), QDate::currentDate()));
    return ready();
}

QString DesktopReminders::tooltipText(const QVariantMap &message, const QDate &today)
{
    QStringList lines { QStringLiteral("今日该背 %1 题").arg(message.value(QStringLiteral("dueCount")).toInt()) };
    for (const QVariant &v : message.value(QStringLiteral("exams")).toList()) {
        const QVariantMap exam = v.toMap();
        const QString name = exam.value(QStringLiteral("name")).toString();
        const QDate date = QDate::fromString(exam.value(QStringLiteral("date")).toString().left(10), Qt::ISODate);
        if (!date.isValid())
            continue;
        const qint64 days = today.daysTo(date);
        if (days < 0)
            continue; // the widget's list keeps past exams; a tooltip has no room for them
        lines.append(days == 0 ? QStringLiteral("「%1」今天考试").arg(name)
                               : QStringLiteral("「%1」还有 %2 天").arg(name, QString::number(days)));
    }
    return lines.join(u'\n');
}
