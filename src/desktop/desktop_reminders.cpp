/*
 * Builds the tray icon and its menu, picks a presenter, and gives that presenter to a
 * ReminderScheduler, which shows the stored reminders on time. Clicks on a notification and the
 * tray's actions are turned into the openReviewRequested, showWindowRequested and quitRequested
 * signals. registerFeatures installs the object in NativeFeatures as both the reminders and the
 * tray status. The destructor removes each of those entries only if it still points at this
 * object.
 */
#include "desktop_reminders.h"

#include "desktop_notifications.h"
#include "platform/native_features.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

DesktopReminders::DesktopReminders(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The tray must exist before the presenters are chosen, because the TrayPresenter is added
    // only when m_tray is set.
    if (m_options.tray)
        createTray();
    if (m_options.presenter) {
        m_presenter = m_options.presenter;
    } else {
        // The freedesktop notification service comes first and the tray is the fallback;
        // FirstAvailablePresenter picks between them. Both presenters are parented to this object.
        QList<ReminderPresenter *> presenters { new FreedesktopPresenter(QDBusConnection::sessionBus(), this) };
        if (m_tray)
            presenters.append(new TrayPresenter(m_tray, this));
        m_presenter = new FirstAvailablePresenter(presenters, this);
    }
    connect(m_presenter, &ReminderPresenter::activated, this, [this](const QString &id) {
        // Ids with the "daily_" prefix open the review. Every other id, including "test" from
        // sendTest, only raises the window.
        if (id.startsWith(QLatin1String("daily_")))
            Q_EMIT openReviewRequested();
        else
            Q_EMIT showWindowRequested();
    });
    // The scheduler is built last so that it receives the final presenter.
    m_scheduler = std::make_unique<ReminderScheduler>(m_options.storePath, m_presenter);
}

DesktopReminders::~DesktopReminders()
{
    if (m_registered) {
        // Compares addresses after casting this to each base, so an entry that another object has
        // taken over since registration is left alone.
        if (&NativeFeatures::reminders() == static_cast<ReminderNotifications *>(this))
            NativeFeatures::setReminders(nullptr);
        if (&NativeFeatures::trayStatus() == static_cast<TrayStatus *>(this))
            NativeFeatures::setTrayStatus(nullptr);
    }
    // m_tray is created without a QObject parent, so it is deleted here.
    delete m_tray;
}

void DesktopReminders::createTray()
{
    // Without a system tray, m_tray stays null. Then no TrayPresenter is added and show() changes
    // nothing.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QApplication::windowIcon());
    m_tray->setToolTip(QApplication::applicationDisplayName());
    // The menu is owned by m_menu: setContextMenu does not give the tray ownership of it.
    m_menu = std::make_unique<QMenu>();
    m_menu->addAction(QStringLiteral("开始复习"), this, &DesktopReminders::openReviewRequested);
    m_menu->addAction(QStringLiteral("打开"), this, &DesktopReminders::showWindowRequested);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("退出"), this, &DesktopReminders::quitRequested);
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Single and double clicks raise the window; the context click opens the menu instead.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT showWindowRequested();
    });
    m_tray->show();
}

void DesktopReminders::registerFeatures()
{
    NativeFeatures::setReminders(this);
    NativeFeatures::setTrayStatus(this);
    m_registered = true;
}

bool DesktopReminders::canNotify() const
{
    return m_presenter && m_presenter->available();
}

void DesktopReminders::schedule(const QList<ReminderItem> &items)
{
    m_scheduler->setSchedule(items);
}

QFuture<bool> DesktopReminders::requestPermission()
{
    // The desktop has no permission prompt, so the answer is ready at once.
    return QtFuture::makeReadyFuture(canNotify());
}

QFuture<bool> DesktopReminders::sendTest()
{
    if (!canNotify())
        return QtFuture::makeReadyFuture(false);
    // m_presenter is the timer's context object: if the presenter is destroyed before the delay
    // ends, the callback never runs.
    QTimer::singleShot(m_options.testDelayMs, m_presenter, [presenter = m_presenter] {
        presenter->show(QStringLiteral("test"), QStringLiteral("背题提醒"),
                        QStringLiteral("提醒已开启，到点会在这里提醒你背题 🔔"));
    });
    return QtFuture::makeReadyFuture(true);
}

void DesktopReminders::show(const StatusSummary &summary)
{
    if (m_tray)
        m_tray->setToolTip(tooltipText(summary, QDate::currentDate()));
}

QString DesktopReminders::tooltipText(const StatusSummary &summary, const QDate &today)
{
    QStringList lines { QStringLiteral("今日该背 %1 题").arg(summary.dueCount) };
    for (const ExamDate &exam : summary.exams) {
        const QString &name = exam.name;
        // The first ten characters are the YYYY-MM-DD part of an ISO timestamp. A value that does
        // not parse is skipped.
        const QDate date = QDate::fromString(exam.date.left(10), Qt::ISODate);
        if (!date.isValid())
            continue;
        // If the exam is three days after today, days is 3 and the line reads "「name」还有 3 天"; when
        // days is 0 the line says the exam is today.
        const qint64 days = today.daysTo(date);
        if (days < 0)
            continue; // the summary keeps past exams; a tooltip has no room for them
        lines.append(days == 0 ? QStringLiteral("「%1」今天考试").arg(name)
                               : QStringLiteral("「%1」还有 %2 天").arg(name, QString::number(days)));
    }
    return lines.join(u'\n');
}
