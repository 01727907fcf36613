// What start-up begins once the window shows: opening today's list for the tray or a start made for
// it, and the one-time question about reminders.
#include "app.h"
#include "platform/app_paths.h"
#include "platform/method_channel.h"
#include "platform/preferences.h"
#include "services/notification_service.h"
#include "single_instance.h"
#include "start_up.h"
#include "ui_fixture.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QElapsedTimer>
#include <QProcess>

class TestStartUp : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;

    void start()
    {
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
    }

private Q_SLOTS:
    void cleanup()
    {
        f.reset();
        MethodChannel::resetAll();
    }

    void aStartMadeForReviewingOpensTodaysListOnce()
    {
        start();
        Preferences::setValue(QStringLiteral("pending_start_review"), true);
        _handleStartReview();
        QVERIFY(!Preferences::contains(QStringLiteral("pending_start_review")));
        QTest::qWait(600);
        QCOMPARE(f->nav()->topRouteName(), QString()); // not before 1.2 s
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        f->nav()->popToRoot();
        _handleStartReview(); // the next start
        QTest::qWait(1500);
        QCOMPARE(f->nav()->topRouteName(), QString());
    }

    void eachTrayRequestOpensOneList()
    {
        start();
        _handleStartReview();
        MethodChannel::callApp(QStringLiteral("tarnvik/widget"), QStringLiteral("openReview"));
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        const int depth = f->nav()->count();
        MethodChannel::callApp(QStringLiteral("tarnvik/widget"), QStringLiteral("openReview"));
        QTRY_COMPARE(f->nav()->count(), depth + 1);
    }

    // A launch with --review while the app runs: the second process hands it over and ends.
    void aReviewLaunchWhileRunningOpensTheList()
    {
        start();
        _handleStartReview();
        SingleInstance instance(SingleInstance::keyFor(AppPaths::dataDir()));
        QVERIFY(!instance.sendToRunning({}, {}, 200));
        QVERIFY(instance.listen());
        connect(&instance, &SingleInstance::received, this,
                [this](const QStringList &arguments, const QString &) {
                    if (arguments.contains(QStringLiteral("--review")))
                        openReviewFromOutside(f->app());
                });
        QProcess second;
        second.start(QStringLiteral(TARNVIK_APP_BINARY),
                     { QStringLiteral("--data-dir"), AppPaths::dataDir(), QStringLiteral("--review") });
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        // Handed over, not stored for a later start.
        QVERIFY(!Preferences::contains(QStringLiteral("pending_start_review")));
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
        int lastItems = -1;
        MethodChannel::registerNativeSide(
            NotificationService::Channel, [&](const QString &method, const QVariant &arguments) {
                if (method == QLatin1String("schedule"))
                    lastItems = int(arguments.toMap().value(QStringLiteral("items")).toList().size());
                return QtFuture::makeReadyFuture(QVariant(canShow));
            });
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
        QElapsedTimer clock;
        clock.start();
        _maybeAskNotification();
        QTRY_VERIFY_WITH_TIMEOUT(driver.done(), 5000);
        QVERIFY2(clock.elapsed() >= 1900, "asked before two seconds had passed");
        QCOMPARE(title, QStringLiteral("开启背题提醒？"));
        QCOMPARE(NotificationService::enabled(), enabledAfter);
        if (scheduled) {
            QTRY_VERIFY(lastItems > 0);
        } else if (!enabledAfter) {
            // The reminders already planned are replaced by none.
            QTRY_COMPARE(lastItems, 0);
        }
        if (!message.isEmpty()) {
            QTRY_VERIFY(SnackBar::current(f->app()));
            QCOMPARE(SnackBar::current(f->app())->text(), message);
        }

        _maybeAskNotification();
        QTest::qWait(2500);
        QVERIFY(driver.done());
    }
};

TARNVIK_UI_TEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
