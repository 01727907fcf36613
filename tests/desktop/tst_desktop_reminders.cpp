/*
 * Tests the desktop reminders. ReminderScheduler keeps a schedule persisted in a JSON file and
 * shows each item once through a ReminderPresenter when Clock reaches its time. DesktopReminders
 * exposes the scheduler through the NativeFeatures registry and turns clicks into window requests.
 * FreedesktopPresenter sends notifications over D-Bus. Other tests cover the tray tooltip text and
 * the Autostart entry. init removes the store and fixes Clock at T0, and cleanup resets Clock and
 * the registry, so each test starts from an empty schedule at the same moment.
 */
#include "desktop_notifications.h"
#include "desktop_reminders.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/native_features.h"
#include "reminder_scheduler.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The fixed "now" each test starts from; due times and checks are written as minutes after it.
const QDateTime T0(QDate(2026, 3, 5), QTime(19, 0));

// Minutes after T0 as msecs since the epoch, the unit of ReminderItem timestamps. The offset is
// widened to qint64 before multiplying, so 1500 minutes gives 90000 seconds without int overflow.
qint64 at(int minutesAfterT0)
{
    return T0.addSecs(qint64(minutesAfterT0) * 60).toMSecsSinceEpoch();
}

// The title is fixed and the body embeds the id, so two calls with the same id and time compare
// equal, as the restart test relies on.
ReminderItem reminder(const QString &id, qint64 timestamp)
{
    return { id, timestamp, QStringLiteral("背题时间到 📚"), QStringLiteral("今日该背 %1 题").arg(id) };
}

/// Records what would have been shown.
class FakePresenter : public ReminderPresenter
{
public:
    // Set to false to make the presenter report that nothing can be shown.
    bool isAvailable = true;
    // Ids passed to show, in call order; title and body are ignored.
    QStringList shown;
    bool available() const override { return isAvailable; }
    void show(const QString &id, const QString &, const QString &) override { shown.append(id); }
};

QStringList ids(const QList<ReminderItem> &items)
{
    QStringList out;
    for (const ReminderItem &r : items)
        out.append(r.id);
    return out;
}

// Blocks until the future finishes and returns its value, so permission and test results can be
// compared directly.
bool await(QFuture<bool> future)
{
    future.waitForFinished();
    return future.result();
}
} // namespace

/// A notification service of our own on a private session bus: records each Notify call.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call, keeping only the fields the tests check.
    struct Call
    {
        QString app, summary, body;
        QStringList actions;
    };
    QList<Call> calls;

public Q_SLOTS:
    // Ignores the replaced id, icon, hints and timeout. It returns the number of calls so far as
    // the notification id, so the first notification is numbered 1, which the click signal later
    // refers to.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        calls.append({ app, summary, body, actions });
        return uint(calls.size());
    }
    // Advertises actions, so the presenter can ask for the "default" action that reports a click.
    QStringList GetCapabilities() { return { QStringLiteral("actions"), QStringLiteral("body") }; }
};

class TestDesktopReminders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One store file per test object. init deletes it so no test sees another's schedule.
    QString store() const { return m_dir.filePath(QStringLiteral("reminders.json")); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(store());
        Clock::setFixed(T0);
    }
    void cleanup()
    {
        Clock::reset();
        NativeFeatures::reset();
    }

    // What is shown when the clock reaches each moment, for one schedule sent at T0.
    void showsEachReminderOnceAtItsTime_data()
    {
        QTest::addColumn<QList<int>>("dueMinutes");
        QTest::addColumn<QList<int>>("checksAt");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("left");

        // A reminder due at minute 60 and checked at minute 59 is neither shown nor removed.
        QTest::newRow("not yet") << QList<int> { 60 } << QList<int> { 59 } << QStringList {}
                                 << QStringList { QStringLiteral("r60") };
        // Checks at 60, 61 and 120 show r60 only once, and it leaves the pending list after
        // showing.
        QTest::newRow("at its time, once") << QList<int> { 60 } << QList<int> { 60, 61, 120 }
                                           << QStringList { QStringLiteral("r60") } << QStringList {};
        // The item already 5 minutes past at setSchedule is dropped without being shown; only r60
        // stays.
        QTest::newRow("already past when sent") << QList<int> { -5, 60 } << QList<int> { 0 } << QStringList {}
                                                << QStringList { QStringLiteral("r60") };
        // Items are given out of order (1500, then 60) and are still shown by due time.
        QTest::newRow("in order, each at its own time")
            << QList<int> { 1500, 60 } << QList<int> { 70, 1500 }
            << QStringList { QStringLiteral("r60"), QStringLiteral("r1500") } << QStringList {};
        // A machine asleep through the reminder's time: a little late is shown, hours late is not.
        QTest::newRow("late after a short sleep") << QList<int> { 60 } << QList<int> { 100 }
                                                  << QStringList { QStringLiteral("r60") } << QStringList {};
        QTest::newRow("slept through it") << QList<int> { 60, 900 } << QList<int> { 200 } << QStringList {}
                                          << QStringList { QStringLiteral("r900") };
    }
    void showsEachReminderOnceAtItsTime()
    {
        QFETCH(QList<int>, dueMinutes);
        QFETCH(QList<int>, checksAt);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, left);
        FakePresenter presenter;
        ReminderScheduler scheduler(store(), &presenter);
        QList<ReminderItem> items;
        for (int m : dueMinutes)
            items.append(reminder(QStringLiteral("r%1").arg(m), at(m)));
        scheduler.setSchedule(items);
        // Each check moves the fixed clock first, so the scheduler judges due and late items
        // against that moment.
        for (int m : checksAt) {
            Clock::setFixed(T0.addSecs(qint64(m) * 60));
            scheduler.check();
        }
        QCOMPARE(presenter.shown, shown);
        QCOMPARE(ids(scheduler.pending()), left);
    }

    // The second setSchedule leaves only daily_1, which is shown at its time. An empty schedule
    // clears everything pending.
    void aNewScheduleReplacesTheOld()
    {
        FakePresenter presenter;
        ReminderScheduler scheduler(store(), &presenter);
        scheduler.setSchedule({ reminder(QStringLiteral("daily_0"), at(60)), reminder(QStringLiteral("daily_1"), at(1500)) });
        scheduler.setSchedule({ reminder(QStringLiteral("daily_1"), at(1500)) });
        Clock::setFixed(T0.addSecs(1500 * 60));
        scheduler.check();
        QCOMPARE(presenter.shown, QStringList { QStringLiteral("daily_1") });
        scheduler.setSchedule({});
        QVERIFY(scheduler.pending().isEmpty());
    }

    // The inner block destroys the first scheduler, so the second can only know the items from the
    // store file.
    void theScheduleOutlivesARestart()
    {
        {
            FakePresenter presenter;
            ReminderScheduler scheduler(store(), &presenter);
            scheduler.setSchedule(
                { reminder(QStringLiteral("daily_0"), at(60)), reminder(QStringLiteral("daily_1"), at(1500)) });
        }
        // Restarted the next morning: yesterday evening's reminder is not shown in a burst.
        Clock::setFixed(T0.addSecs(3600 * 14));
        FakePresenter presenter;
        ReminderScheduler restarted(store(), &presenter);
        QCOMPARE(ids(restarted.pending()), QStringList { QStringLiteral("daily_1") });
        QCOMPARE(restarted.pending().first(), reminder(QStringLiteral("daily_1"), at(1500)));
        QVERIFY(presenter.shown.isEmpty());
        Clock::setFixed(T0.addSecs(1500 * 60));
        restarted.check();
        QCOMPARE(presenter.shown, QStringList { QStringLiteral("daily_1") });
    }

    // Truncated JSON with fields of the wrong type. The scheduler starts with nothing pending
    // rather than with the readable fragments.
    void aDamagedStoreStartsEmpty()
    {
        QFile f(store());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"items\": [{\"id\": 3}, {\"timestamp\": \"x\"}, 17");
        f.close();
        FakePresenter presenter;
        ReminderScheduler scheduler(store(), &presenter);
        QVERIFY(scheduler.pending().isEmpty());
    }

    // Uses the real clock with an item due 300 ms ahead. Nothing calls check, so only the
    // scheduler's own timer can show it within the five seconds.
    void theTimerFiresOnTheWallClock()
    {
        Clock::reset();
        FakePresenter presenter;
        ReminderScheduler scheduler(store(), &presenter);
        const qint64 soon = QDateTime::currentMSecsSinceEpoch() + 300;
        scheduler.setSchedule({ reminder(QStringLiteral("daily_0"), soon) });
        QTRY_COMPARE_WITH_TIMEOUT(presenter.shown, QStringList { QStringLiteral("daily_0") }, 5000);
    }

    void permissionAndTestFollowWhatCanBeShown()
    {
        // Permission and sendTest both answer with the presenter's availability. The test
        // notification, id "test", arrives asynchronously, hence QTRY when available and a 100 ms
        // wait to catch a late show when not.
        for (const bool available : { false, true }) {
            FakePresenter presenter;
            presenter.isAvailable = available;
            DesktopReminders side({ store(), &presenter, false, 50 });
            side.registerFeatures();
            QCOMPARE(await(NativeFeatures::reminders().requestPermission()), available);
            QCOMPARE(await(NativeFeatures::reminders().sendTest()), available);
            if (available)
                QTRY_COMPARE(presenter.shown, QStringList { QStringLiteral("test") });
            else
                QTest::qWait(100);
            QCOMPARE(presenter.shown.size(), available ? 1 : 0);
        }
    }

    void scheduleThroughTheRegistryAndClickADailyReminder()
    {
        FakePresenter presenter;
        DesktopReminders side({ store(), &presenter, false, 50 });
        side.registerFeatures();
        QSignalSpy openReview(&side, &DesktopReminders::openReviewRequested);
        QSignalSpy showWindow(&side, &DesktopReminders::showWindowRequested);
        // Scheduling through the registry must reach the side's scheduler unchanged.
        NativeFeatures::reminders().schedule(
            { { QStringLiteral("daily_1"), at(1500), QStringLiteral("t"), QStringLiteral("b") } });
        QCOMPARE(side.scheduler()->pending(),
                 (QList<ReminderItem> {
                     { QStringLiteral("daily_1"), at(1500), QStringLiteral("t"), QStringLiteral("b") } }));
        // Two activations with different ids give exactly one openReviewRequested and one
        // showWindowRequested.
        Q_EMIT presenter.activated(QStringLiteral("daily_1"));
        Q_EMIT presenter.activated(QStringLiteral("exam_4"));
        QCOMPARE(openReview.size(), 1);
        QCOMPARE(showWindow.size(), 1);
    }

    // Once the side is gone the app talks to the null reminders again: nothing is scheduled, and
    // permission is refused.
    void aDestroyedSideIsNoLongerCalled()
    {
        FakePresenter presenter;
        {
            DesktopReminders side({ store(), &presenter, false, 50 });
            side.registerFeatures();
            QVERIFY(NativeFeatures::hasReminders());
        }
        // Destroying the side removes its registration. The calls below go to the null reminders
        // and must neither fail nor grant permission.
        QVERIFY(!NativeFeatures::hasReminders());
        NativeFeatures::reminders().schedule({ { QStringLiteral("daily_0"), at(60), {}, {} } });
        NativeFeatures::trayStatus().show({ 3, {} });
        QCOMPARE(await(NativeFeatures::reminders().requestPermission()), false);
        QCOMPARE(await(NativeFeatures::reminders().sendTest()), false);
    }

    void noBusNoTrayMeansNoPermission()
    {
        // No connection was opened under this name, so the presenter has no bus. show must then do
        // nothing.
        FreedesktopPresenter nowhere(QDBusConnection(QStringLiteral("not connected")));
        QVERIFY(!nowhere.available());
        nowhere.show(QStringLiteral("daily_0"), QStringLiteral("t"), QStringLiteral("b")); // must not crash
        TrayPresenter noTray(nullptr);
        QVERIFY(!noTray.available());
    }

    void notifiesThroughTheSessionBus()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (the test runs under dbus-run-session where it exists)");
        // The fake service on a connection of its own, as a real daemon would be.
        QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
        FakeNotificationServer fake;
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
        FreedesktopPresenter presenter(bus);
        // Availability is learned asynchronously once the service name is registered.
        QTRY_VERIFY(presenter.available());
        QSignalSpy activated(&presenter, &ReminderPresenter::activated);

        presenter.show(QStringLiteral("daily_0"), QStringLiteral("背题时间到 📚"),
                       QStringLiteral("今日该背 3 题，坚持就是胜利，Solvane！"));
        QTRY_COMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls.first().summary, QStringLiteral("背题时间到 📚"));
        QCOMPARE(fake.calls.first().body, QStringLiteral("今日该背 3 题，坚持就是胜利，Solvane！"));
        // The "default" action is requested, so a click on the notification body can be reported
        // back.
        QVERIFY(fake.calls.first().actions.contains(QStringLiteral("default")));

        // The service reports a click on the notification it numbered 1.
        QTest::qWait(100); // the reply carrying that number reaches the presenter first
        // ActionInvoked carries notification id 1, the number Notify returned. The presenter must
        // map it back to daily_0.
        QDBusMessage click = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                        QStringLiteral("org.freedesktop.Notifications"),
                                                        QStringLiteral("ActionInvoked"));
        click << uint(1) << QStringLiteral("default");
        QVERIFY(server.send(click));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("daily_0"));

        // Once the service and its connection are gone, the presenter must notice and report
        // itself unavailable.
        server.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
        QTRY_VERIFY(!presenter.available());
    }

    void tooltipShowsTodayAndComingExams_data()
    {
        QTest::addColumn<QList<ExamDate>>("exams");
        QTest::addColumn<QString>("expected");
        // Today is fixed in the test, and the count 5 gives the first line. An exam fifteen days
        // ahead shows its remaining days and an exam today shows a today line. The past exam and
        // the date without zero padding are left out.
        const auto exam = [](const QString &name, const QString &date) { return ExamDate { name, date }; };
        QTest::newRow("no exams") << QList<ExamDate> {} << QStringLiteral("今日该背 5 题");
        QTest::newRow("coming, today, past, unreadable")
            << QList<ExamDate> { exam(QStringLiteral("高等数学"), QStringLiteral("2026-03-20")),
                                 exam(QStringLiteral("英语"), QStringLiteral("2026-03-05")),
                                 exam(QStringLiteral("政治"), QStringLiteral("2026-03-01")),
                                 exam(QStringLiteral("物理"), QStringLiteral("2026-3-9")) }
            << QStringLiteral("今日该背 5 题\n「高等数学」还有 15 天\n「英语」今天考试");
        // A name containing "%1%2" must appear literally, not be filled with the tooltip's other
        // values.
        QTest::newRow("a name holding %1")
            << QList<ExamDate> { exam(QStringLiteral("%1%2"), QStringLiteral("2026-03-06")) }
            << QStringLiteral("今日该背 5 题\n「%1%2」还有 1 天");
    }
    void tooltipShowsTodayAndComingExams()
    {
        QFETCH(QList<ExamDate>, exams);
        QFETCH(QString, expected);
        QCOMPARE(DesktopReminders::tooltipText({ 5, exams }, QDate(2026, 3, 5)), expected);
    }

    void autostartEntryIsWrittenAndRemoved()
    {
        QTemporaryDir config;
        // Points the config home at a temporary directory, so the entry is written there and
        // removed with it.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QVERIFY(!Autostart::isEnabled());
        Autostart::setEnabled(true, QStringLiteral("/opt/My Apps/tarnvik"));
        QVERIFY(Autostart::isEnabled());
        QVERIFY(Autostart::entryPath().startsWith(config.path()));
        QFile entry(Autostart::entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The program path is quoted whole, because it contains a space, and followed by
        // --background.
        QVERIFY(entry.readAll().contains("\nExec=\"/opt/My Apps/tarnvik\" --background\n"));
        entry.close();
        Autostart::setEnabled(false);
        QVERIFY(!Autostart::isEnabled());
        Autostart::setEnabled(false); // removing what is not there is fine
        // Unset so later tests use the default config location.
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Inside the double quotes, a quote, a dollar and a backslash each get a backslash, and every
    // backslash is then doubled again. A quote therefore becomes two backslashes and a quote, and
    // a single backslash becomes four. A percent sign is doubled.
    void autostartExecLineQuotes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/tarnvik") << QStringLiteral("\"/usr/bin/tarnvik\" --background");
        QTest::newRow("quote and dollar") << QStringLiteral("/home/a\"b/$x") << QStringLiteral("\"/home/a\\\\\"b/\\\\$x\" --background");
        QTest::newRow("percent") << QStringLiteral("/home/100%/t") << QStringLiteral("\"/home/100%%/t\" --background");
        QTest::newRow("backslash") << QStringLiteral("/a\\b") << QStringLiteral("\"/a\\\\\\\\b\" --background");
    }
    void autostartExecLineQuotes()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(Autostart::execLine(program), exec);
    }
};

QTEST_MAIN(TestDesktopReminders)
#include "tst_desktop_reminders.moc"
