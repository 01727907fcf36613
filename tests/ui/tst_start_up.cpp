// What start-up begins once the window shows: opening today's list for the tray or a start made for
// it, and the one-time question about reminders, with the waits shortened.
#include "app_session.h"
#include "main_window.h"
#include "native_fakes.h"
#include "platform/app_paths.h"
#include "platform/native_features.h"
#include "platform/preferences.h"
#include "services/backup_file.h"
#include "services/notification_service.h"
#include "services/opened_file.h"
#include "services/tray_status_service.h"
#include "single_instance.h"
#include "start_up.h"
#include "ui_fixture.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
/// Waits short enough for a test and far enough apart that their order shows.
StartUpDelays shortDelays()
{
    StartUpDelays delays;
    delays.openedFileMs = 0;
    delays.trayRequestMs = 10;
    delays.startedForReviewMs = 50;
    delays.reminderQuestionMs = 50;
    return delays;
}

/// Runs the event loop until a timer started now with `ms` has fired: whatever start-up scheduled
/// with the same wait, before this call, has run by then.
bool passes(int ms)
{
    QTimer marker;
    marker.setSingleShot(true);
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(ms);
    return fired.wait(ms + 5000);
}
} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;
    QTemporaryDir m_dir;

    void start()
    {
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        // Asked before: the question would otherwise come up in the cases about the review list.
        NotificationService::setAsked();
    }

    /// The session main() builds, around the fixture's window, without tray or notification service.
    std::unique_ptr<AppSession> session(const QStringList &arguments, SingleInstance *instance = nullptr)
    {
        AppSession::Options options;
        options.arguments = QStringList { QStringLiteral("tarnvik") } + arguments;
        options.workingDir = m_dir.path();
        options.reminders.storePath = m_dir.filePath(QStringLiteral("reminders.json"));
        options.reminders.tray = false;
        options.reminders.presenter = &m_presenter;
        options.delays = shortDelays();
        return std::make_unique<AppSession>(f->app(), instance, options);
    }

    class Presenter : public ReminderPresenter
    {
    public:
        bool available() const override { return true; }
        void show(const QString &, const QString &, const QString &) override { }
    } m_presenter;

private Q_SLOTS:
    void cleanup()
    {
        f.reset();
        NativeFeatures::reset();
        TrayStatusService::onOpenReview(nullptr);
    }

    void theSessionRegistersTheDesktopFeatures()
    {
        start();
        {
            const auto s = session({});
            QVERIFY(NativeFeatures::hasDocuments());
            QVERIFY(NativeFeatures::hasReminders());
            QCOMPARE(&NativeFeatures::reminders(), static_cast<ReminderNotifications *>(&s->reminders()));
        }
        // Gone with the session: the features fall back to doing nothing.
        QVERIFY(!NativeFeatures::hasDocuments());
        QVERIFY(!NativeFeatures::hasReminders());
    }

    void aStartMadeForReviewingOpensTodaysListOnce()
    {
        start();
        Preferences::setValue(QStringLiteral("pending_start_review"), true);
        auto s = session({});
        s->start();
        QCoreApplication::processEvents(); // the start-up work begins
        QVERIFY(!Preferences::contains(QStringLiteral("pending_start_review")));
        QCOMPARE(f->nav()->topRouteName(), QString()); // not before its wait
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        f->nav()->popToRoot();

        s.reset();
        s = session({});
        s->start(); // the next start
        QCoreApplication::processEvents(); // the start-up work begins
        QVERIFY(passes(shortDelays().startedForReviewMs));
        QCOMPARE(f->nav()->topRouteName(), QString());
    }

    void eachTrayRequestOpensOneList()
    {
        start();
        handleStartReview(shortDelays());
        QVERIFY(TrayStatusService::openReview());
        QCOMPARE(f->nav()->topRouteName(), QString()); // not before its wait
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        const int depth = f->nav()->count();
        QVERIFY(TrayStatusService::openReview());
        QTRY_COMPARE(f->nav()->count(), depth + 1);
    }

    // A daily reminder clicked, or "开始复习" in the tray menu: the window comes up on today's list.
    void aDailyReminderOrTheTrayMenuOpensTheList()
    {
        start();
        auto s = session({});
        s->start();
        QCoreApplication::processEvents(); // the start-up work begins listening
        f->app()->hide();
        Q_EMIT s->reminders().openReviewRequested();
        QVERIFY(f->app()->isVisible());
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
    }

    // A launch with --review while the app runs: the second process hands it over and ends.
    void aReviewLaunchWhileRunningOpensTheList()
    {
        start();
        SingleInstance instance(SingleInstance::keyFor(AppPaths::dataDir()));
        QVERIFY(!instance.sendToRunning({}, {}, 200));
        QVERIFY(instance.listen());
        auto s = session({}, &instance);
        s->start();
        QCoreApplication::processEvents(); // the start-up work begins listening
        QProcess second;
        second.start(QStringLiteral(TARNVIK_APP_BINARY),
                     { QStringLiteral("--data-dir"), AppPaths::dataDir(), QStringLiteral("--review") });
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        // Handed over, not stored for a later start.
        QVERIFY(!Preferences::contains(QStringLiteral("pending_start_review")));
    }

    // Opened with a backup (a double-click on it): once the window is up the app offers to restore
    // it, once; the same session asked again finds nothing.
    void aFileNamedOnTheCommandLineIsOfferedOnce()
    {
        start();
        const QString backup = m_dir.filePath(QStringLiteral("备份.qorvel"));
        backup_file::exportBackup(f->store().store(), backup);
        QString message;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            message = labelText(dialog, QStringLiteral("dialogMessage"));
            QVERIFY(tapChild(dialog, QStringLiteral("dialogCancel")));
        });
        auto s
            = session({ QStringLiteral("--data-dir"), AppPaths::dataDir(), QStringLiteral("备份.qorvel") });
        s->start();
        QTRY_VERIFY(driver.done());
        QVERIFY2(message.startsWith(QStringLiteral("这是整库备份文件")), qPrintable(message));
        QCOMPARE(NativeFeatures::openedFiles().takePendingFile(), std::optional<QString>());
        opened_file::setOnOpenFile(nullptr);
    }

    void theReminderQuestionIsAskedOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("canShow");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("message");
        QTest::newRow("开启提醒") << QStringLiteral("notifyEnableButton") << true << true << true
                                  << QString();
        QTest::newRow("开启提醒 with nothing to show it")
            << QStringLiteral("notifyEnableButton") << false << true << false
            << QStringLiteral("没有找到通知服务或系统托盘，提醒无法显示");
        // Declining turns the default reminders off instead of leaving them scheduled.
        QTest::newRow("暂不需要") << QStringLiteral("notifyLaterButton") << true << false << false
                                  << QString();
        QTest::newRow("tap beside") << QString() << true << false << false << QString();
    }
    void theReminderQuestionIsAskedOnce()
    {
        QFETCH(QString, button);
        QFETCH(bool, canShow);
        QFETCH(bool, enabledAfter);
        QFETCH(bool, scheduled);
        QFETCH(QString, message);
        start();
        Preferences::remove(QStringLiteral("notif_asked"));
        FakeReminders reminders;
        reminders.permission = canShow;
        NativeFeatures::setReminders(&reminders);
        QString title;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            title = labelText(dialog, QStringLiteral("dialogTitle"));
            // Asked before anything is answered: a closed app is not asked again.
            QVERIFY(NotificationService::askedBefore());
            if (button.isEmpty())
                tapOutside(dialog);
            else
                tapChild(dialog, button);
        });
        maybeAskNotification(shortDelays());
        QVERIFY(!NotificationService::askedBefore()); // not before its wait
        QTRY_VERIFY_WITH_TIMEOUT(driver.done(), 5000);
        QCOMPARE(title, QStringLiteral("开启背题提醒？"));
        QCOMPARE(NotificationService::enabled(), enabledAfter);
        if (scheduled) {
            QTRY_VERIFY(!reminders.scheduled.isEmpty() && !reminders.scheduled.last().isEmpty());
        } else if (!enabledAfter) {
            // The reminders already planned are replaced by none.
            QTRY_VERIFY(!reminders.scheduled.isEmpty() && reminders.scheduled.last().isEmpty());
        }
        if (!message.isEmpty()) {
            QTRY_VERIFY(SnackBar::current(f->app()));
            QCOMPARE(SnackBar::current(f->app())->text(), message);
        }

        maybeAskNotification(shortDelays());
        QVERIFY(passes(shortDelays().reminderQuestionMs));
        QVERIFY(driver.done());
        QVERIFY(!QApplication::activeModalWidget());
    }
};

TARNVIK_UI_TEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
