/*
 * Tests of the profile tab, each built on a fresh fixture that open() starts, switches to tab 2
 * and takes the ProfileScreen from. Widgets are found and tapped by object name, and the snack bar
 * is read to check what the user was told. RegisteredReminders puts a fake platform reminder side
 * in place for as long as it lives, and tests without one leave NativeFeatures with none. Modal
 * dialogs are answered by ModalDriver callbacks that are queued before the tap that opens them.
 * cleanup drops the fixture and clears the contact launcher, so no test sees the state of an
 * earlier one.
 */
#include "app.h"
#include "app_state.h"
#include "main_shell.h"
#include "main_window.h"
#include "native_fakes.h"
#include "platform/native_features.h"
#include "platform/preferences.h"
#include "screens/contact_screen.h"
#include "screens/profile_screen.h"
#include "services/contact_link.h"
#include "services/notification_service.h"
#include "ui_fixture.h"
#include "widgets/list_tile.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/stat_card.h"

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {
// Fixed clock handed to the fixture, so every test starts at the same known time.
const QDateTime Now = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
// Snack text expected whenever nothing can show a reminder; the reminderSwitch and
// testNotification rows share it.
const QString Unavailable = QStringLiteral("没有找到通知服务或系统托盘，提醒无法显示");

// Returns an empty string when no snack bar is showing, so the "granted" row's empty expected
// message means no snack appeared at all.
QString snackText(QWidget *window)
{
    SnackBar *bar = SnackBar::current(window);
    return bar ? bar->text() : QString();
}

/// The platform's reminders answering permission requests with `granted`, registered while it lives.
struct RegisteredReminders : FakeReminders
{
    // Permission is set before registering, so the very first request the screen makes already
    // gets this answer.
    explicit RegisteredReminders(bool granted)
    {
        permission = granted;
        NativeFeatures::setReminders(this);
    }
    // Unregisters on destruction, so a later test that registers nothing sees no reminder side;
    // the object must outlive any use through NativeFeatures.
    ~RegisteredReminders() override { NativeFeatures::setReminders(nullptr); }
};
} // namespace

class TestProfileScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> f;
    ProfileScreen *profile = nullptr;

    // Replaces any earlier fixture with a new one, so each call starts from a fresh app on the
    // profile tab (tab 2).
    void open()
    {
        f = std::make_unique<UiFixture>(Now);
        QVERIFY(f->started());
        f->shell()->selectTab(2);
        profile = qobject_cast<ProfileScreen *>(f->shell()->page(2));
        QVERIFY(profile);
    }

    // The switch row's subtitle carries the reminder time; pickTime checks it follows the picked
    // time.
    QString subtitleOfSwitchRow() const
    {
        return qobject_cast<ListTile *>(findShown(profile, QStringLiteral("notifTile")))->subtitle();
    }

private Q_SLOTS:
    // The launcher is reset because contactScreen installs a lambda that captures a local list,
    // which must not be called after that test returns.
    void cleanup()
    {
        profile = nullptr;
        f.reset();
        ContactScreen::setLauncher(nullptr);
    }

    void showsTotalsAndDefaults()
    {
        // Registered before open(), so the screen finds a reminder side from its very first check.
        RegisteredReminders side(true);
        open();
        // A subject with one essay and nothing answered: the totals must read 0 and 0%, not be
        // left blank or divided by zero.
        const qint64 id = f->store().addSubject();
        f->store().addEssay(id);
        f->refresh();
        QCOMPARE(qobject_cast<StatCard *>(findShown(profile, QStringLiteral("statTotalAnswered")))->value(),
                 QStringLiteral("0"));
        QCOMPARE(qobject_cast<StatCard *>(findShown(profile, QStringLiteral("statAccuracy")))->value(),
                 QStringLiteral("0%"));
        // Reminders are on by default.
        QTRY_VERIFY(profile->remindersOn());
        QCOMPARE(labelText(profile, QStringLiteral("notifTimeLabel")), QStringLiteral("20:00"));
        QVERIFY(labelText(profile, QStringLiteral("transferGuideText"))
                    .startsWith(QStringLiteral("① 旧电脑：点\"导出备份\"→ 存成 .qorvel 文件\n")));
    }

    void reminderSwitch_data()
    {
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("permission");
        QTest::addColumn<bool>("onAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("granted") << true << true << true << QString();
        QTest::newRow("refused") << true << false << false << Unavailable;
        QTest::newRow("no reminder side") << false << false << false << Unavailable;
    }

    void reminderSwitch()
    {
        QFETCH(bool, native);
        QFETCH(bool, permission);
        QFETCH(bool, onAfter);
        QFETCH(QString, message);
        // Only the native rows register a fake; in "no reminder side" NativeFeatures has none at
        // all.
        std::unique_ptr<RegisteredReminders> side;
        if (native)
            side = std::make_unique<RegisteredReminders>(permission);
        open();
        QAbstractButton *sw
            = qobject_cast<QAbstractButton *>(findShown(profile, QStringLiteral("notifSwitch")));
        QVERIFY(sw);
        // On by default, but shown on only when something can show a reminder.
        QTRY_COMPARE(sw->isChecked(), onAfter);
        // When the switch starts on it is turned off first, so the tile tap below always turns
        // reminders on; turning off also clears the stored setting.
        if (sw->isChecked()) {
            tap(sw);
            QTRY_VERIFY(!profile->remindersOn());
            QVERIFY(!NotificationService::enabled());
        }
        // Permission requests made so far, so the check after the tap can require exactly one
        // more.
        const qsizetype asked = side ? side->calls.count(QStringLiteral("requestPermission")) : 0;
        // Turning it on asks again, each time.
        tap(findShown(profile, QStringLiteral("notifTile")));
        QTRY_COMPARE(snackText(f->app()), message);
        QTRY_COMPARE(profile->remindersOn(), onAfter);
        QCOMPARE(sw->isChecked(), onAfter);
        // The stored setting is on in every row, even "refused", where the switch still shows off.
        QVERIFY(NotificationService::enabled());
        if (side)
            QCOMPARE(side->calls.count(QStringLiteral("requestPermission")), asked + 1);
    }

    // A setting turned off elsewhere (the first-start question) shows when the tab is shown again.
    void switchFollowsTheStoredSetting()
    {
        RegisteredReminders side(true);
        open();
        QTRY_VERIFY(profile->remindersOn());
        // The setting is changed while another tab is shown; coming back to tab 2 must make the
        // screen read it again.
        f->shell()->selectTab(0);
        NotificationService::setEnabled(false);
        f->shell()->selectTab(2);
        QTRY_VERIFY(!profile->remindersOn());
        QVERIFY(
            !qobject_cast<QAbstractButton *>(findShown(profile, QStringLiteral("notifSwitch")))->isChecked());
    }

    void testNotification_data()
    {
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << true << QStringLiteral("3秒后见 🔔");
        // Nothing would come: the promise of a notification in three seconds is not made.
        QTest::newRow("no reminder side") << false << Unavailable;
    }

    void testNotification()
    {
        QFETCH(bool, native);
        QFETCH(QString, message);
        open();
        std::unique_ptr<RegisteredReminders> side;
        if (native)
            side = std::make_unique<RegisteredReminders>(true);
        QVERIFY(tapChild(profile, QStringLiteral("notifTestTile")));
        QTRY_COMPARE(snackText(f->app()), message);
        if (side)
            QCOMPARE(side->calls, QStringList { QStringLiteral("test") });
    }

    void pickTime_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7:05") << true << QStringLiteral("07:05");
        QTest::newRow("cancelled") << false << QStringLiteral("20:00");
    }

    void pickTime()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, shown);
        open();
        // Registered after open(), so the schedule count below covers only what picking a time
        // caused.
        RegisteredReminders side(true);
        ModalDriver driver;
        // Runs when the time dialog opens: it always sets 7 and 5, and only the "dialogConfirm"
        // row keeps them; the cancelled row must leave the default 20:00.
        driver.then([&](QWidget *dialog) {
            qobject_cast<QSpinBox *>(findShown(dialog, QStringLiteral("timePickerHour")))->setValue(7);
            qobject_cast<QSpinBox *>(findShown(dialog, QStringLiteral("timePickerMinute")))->setValue(5);
            QVERIFY(
                tapChild(dialog, confirm ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogCancel")));
        });
        QVERIFY(tapChild(profile, QStringLiteral("notifTimeTile")));
        // done() is true once every queued callback has run, proving the dialog really opened.
        QVERIFY(driver.done());
        QCOMPARE(labelText(profile, QStringLiteral("notifTimeLabel")), shown);
        QCOMPARE(subtitleOfSwitchRow(), QStringLiteral("每天 %1 · 考试当天早8点送祝福").arg(shown));
        QCOMPARE(NotificationService::hour(), confirm ? 7 : 20);
        QCOMPARE(NotificationService::minute(), confirm ? 5 : 0);
        // Only a new time reschedules.
        QCOMPARE(side.calls.count(QStringLiteral("schedule")), confirm ? 1 : 0);
    }

    void entries()
    {
        open();
        QVERIFY(tapChild(profile, QStringLiteral("manageSubjectsTile")));
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("SubjectManageScreen"));
        // Back to the root, so the following taps reach the profile screen again.
        f->nav()->popToRoot();

        QString title;
        ModalDriver driver;
        driver.then([&](QWidget *box) {
            title = box->windowTitle();
            QVERIFY(qobject_cast<QMessageBox *>(box)->text().contains(MainWindow::Title));
            box->close();
        });
        QVERIFY(tapChild(profile, QStringLiteral("aboutTile")));
        QVERIFY(driver.done());
        QCOMPARE(title, QStringLiteral("关于 Solvane · Tarnvik"));

        // The licences of what the app ships, behind one more button of the about box.
        QString notices;
        ModalDriver noticesDriver;
        // Two chained callbacks: the first answers the about box by opening the notices, and the
        // second reads and closes the notices dialog that follows.
        noticesDriver.then([](QWidget *box) { tapChild(box, QStringLiteral("noticesButton")); })
            .then([&](QWidget *dialog) {
                notices = qobject_cast<QPlainTextEdit *>(findShown(dialog, QStringLiteral("noticesText")))
                              ->toPlainText();
                tapChild(dialog, QStringLiteral("noticesCloseButton"));
            });
        QVERIFY(tapChild(profile, QStringLiteral("aboutTile")));
        QVERIFY(noticesDriver.done());
        // Every licence identifier must appear in the notices text; QVERIFY2 names the missing
        // one.
        for (const char *licence : { "LGPL-3.0-only", "GPL-2.0-or-later", "MIT", "Apache-2.0", "BSD-2-Clause",
                                     "Unicode-DFS-2016", "OFL-1.1", "GNU GENERAL PUBLIC LICENSE" })
            QVERIFY2(notices.contains(QLatin1String(licence)), licence);

        QVERIFY(tapChild(profile, QStringLiteral("contactAction")));
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ContactScreen"));
    }

    void contactScreen_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("mail program opens") << true << QString();
        QTest::newRow("no mail program") << false << QStringLiteral("未能打开邮件 app，请手动复制邮箱发送");
    }

    void contactScreen()
    {
        QFETCH(bool, opens);
        QFETCH(QString, message);
        open();
        QList<QUrl> launched;
        // Records each URL the screen tries to open and reports success or failure as the row
        // says.
        ContactScreen::setLauncher([&](const QUrl &url) {
            launched.append(url);
            return opens;
        });
        // The contact screen is pushed on the navigator, so the top route is the screen under
        // test.
        openContactScreen(f->home());
        QWidget *screen = f->nav()->top();
        QCOMPARE(labelText(screen, QStringLiteral("contactAddress")), ContactLink::supportAddress());

        QVERIFY(tapChild(screen, QStringLiteral("copyAddressButton")));
        QCOMPARE(QApplication::clipboard()->text(), ContactLink::supportAddress());
        QCOMPARE(snackText(f->app()), QStringLiteral("邮箱已复制：") + ContactLink::supportAddress());

        QVERIFY(tapChild(screen, QStringLiteral("sendMailButton")));
        QCOMPARE(launched, QList<QUrl> { ContactLink::mailTo() });
        // The mail URL is checked in its fully encoded form, so the separator in it must survive
        // encoding.
        QVERIFY(launched.first().toString(QUrl::FullyEncoded).contains(QStringLiteral("%20%C2%B7%20")));
        // If launching fails, the failure text replaces the snack; if it opens, the snack from the
        // earlier copy tap is still showing.
        if (!message.isEmpty())
            QCOMPARE(snackText(f->app()), message);
        else
            QVERIFY(snackText(f->app()).startsWith(QStringLiteral("邮箱已复制")));
    }
};

TARNVIK_UI_TEST_MAIN(TestProfileScreen)
#include "tst_profile_screen.moc"
