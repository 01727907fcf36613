/*
 * Checks how the main window starts. Most cases run in this process through UiFixture; the case
 * with a database that cannot be opened launches the app binary as a separate process instead.
 * Each in-process case builds its own fixture, seeds the store before or after calling started(),
 * and reads the result from the home page's stat cards and labels, the shell's tabs, and
 * AppState's revision counter. The revision counter ties the cases together: the first refresh
 * takes it from 0 to 1, and each later refresh that succeeds raises it by one, so the tests can
 * count refreshes exactly. Native parts such as the tray status are swapped for fakes through
 * NativeFeatures before started().
 */
#include "app.h"
#include "app_state.h"
#include "main_shell.h"
#include "native_fakes.h"
#include "platform/native_features.h"
#include "services/tray_status_service.h"
#include "store/store_error.h"
#include "ui_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/stat_card.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Reads a card's value by object name. When no such card is shown, it returns a text naming the
// missing card, so a failed QCOMPARE says which card was absent instead of comparing against an
// empty string.
QString statValue(const QWidget *home, const QString &name)
{
    auto *card = qobject_cast<StatCard *>(findShown(home, name));
    return card ? card->value() : QStringLiteral("<no card %1>").arg(name);
}

// Returns the title of the first AppBar under a page. A null page, or a page without a bar, gives
// an empty string, which the comparison then reports as a mismatch.
QString pageTitle(QWidget *page)
{
    auto *bar = page ? page->findChild<AppBar *>() : nullptr;
    return bar ? bar->title() : QString();
}

// Five questions on their first review stage, due one day after they were recited.
void makeDue(StoreFixture &store, qint64 subjectId, int count)
{
    // The clock is read before recording, so every review is stamped at this instant. Moving the
    // clock two days on afterwards puts each item's due time behind it. With a count of 5, the app
    // reports 5 due after its next refresh.
    const QDateTime now = store.now();
    for (int i = 0; i < count; ++i) {
        // Each pass adds a separate essay with its index in the title, so the titles stay
        // distinct, and records one passed review for it.
        const qint64 q = store.addEssay(subjectId, QStringLiteral("问题%1").arg(i));
        store.store().recordReview(q, { .passed = true });
    }
    store.setNow(now.addDays(2));
}
} // namespace

// AppState is a singleton read through instance(), yet its revision is 0 on the first frame of
// each new fixture, as the first case checks.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFrameOnEmptyStore()
    {
        UiFixture f;
        QCOMPARE(f.app()->windowTitle(), QStringLiteral("Solvane · Tarnvik"));
        // The global navigator is the fixture's own navigator. It holds only the root shell, with
        // the home tab (index 0) selected.
        QCOMPARE(navigatorKey(), f.nav());
        QCOMPARE(f.nav()->depth(), 1);
        QCOMPARE(f.shell()->currentIndex(), 0);
        // The database file exists as soon as the fixture is built, before started() has run.
        QVERIFY(QFile::exists(f.store().dbPath()));

        // The first frame shows zeros; the refresh it started lands from the event loop.
        QCOMPARE(AppState::instance().revision(), 0);
        QCOMPARE(statValue(f.home(), QStringLiteral("statTotalAnswered")), QStringLiteral("0"));
        // started() lets the event loop deliver the pending refresh, which takes the revision from
        // 0 to 1. With an empty store the values stay at zero, so the checks below see the
        // refreshed page rather than the first frame.
        QVERIFY(f.started());
        QCOMPARE(AppState::instance().revision(), 1);

        QCOMPARE(statValue(f.home(), QStringLiteral("statTotalAnswered")), QStringLiteral("0"));
        QCOMPARE(statValue(f.home(), QStringLiteral("statWrongPending")), QStringLiteral("0"));
        QCOMPARE(statValue(f.home(), QStringLiteral("statAccuracy")), QStringLiteral("0%"));
        QCOMPARE(labelText(f.home(), QStringLiteral("reviewCardTitle")), QStringLiteral("今日无待复习题目"));
        // The empty state stands where the subject cards would go. Both lookups count shown
        // widgets only.
        QWidget *empty = findShown(f.home(), QStringLiteral("subjectsEmptyState"));
        QVERIFY(empty);
        QCOMPARE(labelText(empty, QStringLiteral("emptyStateMessage")),
                 QStringLiteral("还没有科目，先创建一个科目并导入题目吧"));
        QVERIFY(findAllShown(f.home(), QStringLiteral("subjectCard")).isEmpty());
    }

    void chineseLocaleAndQtTexts()
    {
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        // Qt's own texts (context menus, standard buttons) come from its Chinese translation.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    }

    void tabsKeepTheirPagesAndRefreshOnEveryTap()
    {
        UiFixture f;
        // Thirty subjects make the home page tall enough to scroll to the 300-pixel position used
        // below.
        for (int i = 0; i < 30; ++i)
            f.store().addSubject(QStringLiteral("科目%1").arg(i));
        QVERIFY(f.started());
        // The page widgets are kept here so the test can later confirm that tab taps reuse the
        // same objects instead of building new ones.
        QWidget *pages[] = { f.shell()->page(0), f.shell()->page(1), f.shell()->page(2) };
        QCOMPARE(pageTitle(pages[1]), QStringLiteral("Tarnvik"));
        QCOMPARE(pageTitle(pages[2]), QStringLiteral("我的"));

        auto *scroll = f.home()->findChild<QScrollArea *>(QStringLiteral("homeScroll"));
        QVERIFY(scroll);
        // QTRY waits for the layout to grow after the refresh fills in the cards.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 300);
        scroll->verticalScrollBar()->setValue(300);

        // Profile and home are each tapped twice in a row, which checks that tapping the tab
        // already shown still refreshes.
        const struct
        {
            const char *tab;
            int index;
        } steps[] = { { "tabProfile", 2 },
                      { "tabProfile", 2 },
                      { "tabWrongBook", 1 },
                      { "tabHome", 0 },
                      { "tabHome", 0 } };
        int revision = AppState::instance().revision();
        for (const auto &step : steps) {
            QVERIFY2(tapChild(f.shell(), QLatin1String(step.tab)), step.tab);
            QVERIFY2(f.shell()->currentIndex() == step.index, step.tab);
            // Each tap must raise the revision by exactly one, starting from the value after
            // start-up. The five taps take it from 1 to 6.
            QVERIFY2(AppState::instance().revision() == ++revision, step.tab);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.shell()->page(i), pages[i]);
        // The scroll position survives leaving the home tab and coming back, so the page was
        // hidden, not rebuilt.
        QCOMPARE(scroll->verticalScrollBar()->value(), 300);

        // Data changed elsewhere shows up on the next tab tap.
        f.store().addSubject(QStringLiteral("新科目"));
        // The subject written straight to the store reaches the page only through the refresh that
        // this tap starts: 30 cards plus 1 gives 31.
        QVERIFY(tapChild(f.shell(), QStringLiteral("tabHome")));
        QCOMPARE(findAllShown(f.home(), QStringLiteral("subjectCard")).size(), 31);
    }

    void failedRefreshAnnouncesNothing()
    {
        UiFixture f;
        QVERIFY(f.started());
        QSignalSpy changed(&AppState::instance(), &AppState::changed);
        // Closing the store underneath AppState makes its next query fail.
        f.store().store().close();

        // The failing refresh throws StoreError, leaves the revision at 1 and emits no changed
        // signal, so nothing listening hears of a change.
        QVERIFY_THROWS_EXCEPTION(StoreError, AppState::instance().refresh());
        QCOMPARE(AppState::instance().revision(), 1);
        QCOMPARE(changed.count(), 0);

        // A tab tap still switches the page and says what went wrong.
        QVERIFY(tapChild(f.shell(), QStringLiteral("tabProfile")));
        QCOMPARE(f.shell()->currentIndex(), 2);
        // The tab tap does not throw. It reports the error in the window's snack bar, with the
        // load-failure prefix.
        SnackBar *bar = SnackBar::current(f.app());
        QVERIFY(bar);
        QVERIFY2(bar->text().startsWith(QStringLiteral("加载失败: ")), qPrintable(bar->text()));
    }

    void refreshFeedsTheTrayStatus()
    {
        UiFixture f;
        FakeTrayStatus tray;
        // The fake keeps each StatusSummary it receives in its shown list, one entry per refresh.
        NativeFeatures::setTrayStatus(&tray);
        const qint64 dated = f.store().addSubject(QStringLiteral("民法"));
        // Only this subject gets an exam date. The other subject gets five due items but no date.
        f.store().store().updateSubjectExamDate(dated, QStringLiteral("2026-06-07"));
        makeDue(f.store(), f.store().addSubject(QStringLiteral("刑法")), 5);
        QVERIFY(f.started());

        // The due count, and only the subject with an exam date, its date as stored.
        QCOMPARE(
            tray.shown,
            (QList<StatusSummary> { { 5, { { QStringLiteral("民法"), QStringLiteral("2026-06-07") } } } }));

        QVERIFY(tapChild(f.shell(), QStringLiteral("tabHome")));
        // The tap's refresh passes a second summary to the tray, so the tray is fed on later
        // refreshes as well as the first.
        QCOMPARE(tray.shown.size(), 2);
    }

    void missingOrFailingNativeSideChangesNothing_data()
    {
        QTest::addColumn<int>("nativeSide");
        QTest::newRow("no native side") << 0;
        QTest::newRow("native side throws") << 1;
    }

    void missingOrFailingNativeSideChangesNothing()
    {
        // Row 0 registers no tray status at all. Row 1 registers a fake whose update throws.
        QFETCH(int, nativeSide);
        UiFixture f;
        FakeTrayStatus tray;
        tray.throws = true;
        if (nativeSide == 1)
            NativeFeatures::setTrayStatus(&tray);
        const qint64 id = f.store().addSubject(QStringLiteral("民法"));
        f.store().store().updateSubjectExamDate(id, QStringLiteral("2026-03-20"));
        makeDue(f.store(), id, 2);
        QVERIFY(f.started());

        // In both rows the refresh succeeds: revision 1, the two due items from makeDue, one
        // subject, and a home card that counts them.
        QCOMPARE(AppState::instance().revision(), 1);
        QCOMPARE(AppState::instance().dueCount(), 2);
        QCOMPARE(AppState::instance().subjects().size(), 1);
        QCOMPARE(labelText(f.home(), QStringLiteral("reviewCardTitle")), QStringLiteral("今日该背 2 题"));
        // A second refresh still raises the revision and shows no error snack bar, so the tray's
        // failure is not reported to the user.
        AppState::instance().refresh();
        QCOMPARE(AppState::instance().revision(), 2);
        QVERIFY(!SnackBar::current(f.app()));
    }

    void trayRequestReachesTheApp()
    {
        int opened = 0;
        QVERIFY(!TrayStatusService::openReview()); // nobody listens yet: the request is lost
        // The handler runs once for each request. Clearing it with nullptr makes requests return
        // false again without calling the lambda, which captures a local by reference.
        TrayStatusService::onOpenReview([&opened] { ++opened; });
        QVERIFY(TrayStatusService::openReview());
        QVERIFY(TrayStatusService::openReview());
        QCOMPARE(opened, 2);
        TrayStatusService::onOpenReview(nullptr);
        QVERIFY(!TrayStatusService::openReview());
        QCOMPARE(opened, 2);
    }

    void unreadableDatabaseStopsStartup_data()
    {
        QTest::addColumn<bool>("folderInPlace");
        QTest::newRow("file of garbage bytes") << false;
        QTest::newRow("folder where the file belongs") << true;
    }

    void unreadableDatabaseStopsStartup()
    {
        QFETCH(bool, folderInPlace);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The path the app opens under its data directory. Each row makes it unreadable in a
        // different way: a folder at that path, or a file whose bytes are not a database.
        const QString dbPath = dir.filePath(QStringLiteral("databases/tarn_vik.db"));
        QByteArray garbage;
        if (folderInPlace) {
            QVERIFY(QDir().mkpath(dbPath));
        } else {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("databases"))));
            // 4096 bytes from a fixed formula, so the same content can be compared after the run.
            for (int i = 0; i < 4096; ++i)
                garbage.append(char((i * 7919 + 13) % 251));
            QFile file(dbPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }

        // The app runs as a separate process because it is expected to exit on this failure.
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform needs no display. TARNVIK_DATA_DIR is removed from the inherited
        // environment, so only --data-dir names the directory.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("TARNVIK_DATA_DIR"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TARNVIK_APP_BINARY), { QStringLiteral("--data-dir"), dir.path() });
        QVERIFY(app.waitForStarted());
        // The test waits sixty seconds, then kills a hung process so it does not outlive the test.
        if (!app.waitForFinished(60000)) {
            app.kill();
            QFAIL("the app did not stop on an unreadable database");
        }
        // Expected result: a normal exit with a non-zero code, not a crash, and stderr naming both
        // the failure and the path in native separators.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        const QString err = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("无法打开数据库")), qPrintable(err));
        QVERIFY2(err.contains(QDir::toNativeSeparators(dbPath)), qPrintable(err));

        // The file is read back byte for byte, which shows the app neither overwrote nor replaced
        // it.
        if (!folderInPlace) {
            QFile file(dbPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), garbage);
        }
    }
};

TARNVIK_UI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
