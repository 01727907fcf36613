// The first window on a small screen, and the geometry remembered across runs. The program runs on
// one virtual screen of 1280×800 pixels at 150 % scaling: 853×533 in the app's own units.
#include "app.h"
#include "main_window.h"
#include "platform/preferences.h"
#include "ui_fixture.h"
#include "window_geometry.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryFile>

// Registers QMargins with the meta-type system so that fit_data can use it as a column type;
// QTest::addColumn needs a registered type.
Q_DECLARE_METATYPE(QMargins)

namespace {
// The primary screen's usable area in the app's own units. On the screen set up in main() this is
// 853×533.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Maps the widget's top-left corner to global coordinates and keeps its size, so the result can be
// tested against the screen rectangle.
QRect globalRect(const QWidget *w)
{
    return { w->mapToGlobal(QPoint(0, 0)), w->size() };
}
} // namespace

class TestWindowGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The virtual screen is set up in main(); make sure it took.
        QCOMPARE(available().size(), QSize(853, 533));
        // 1.5 is logicalDpi 144 over logicalBaseDpi 96 from the screen config. 1280×800 divided by
        // 1.5 gives the 853×533 checked just above.
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    }

    void fit_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("fitted");

        const QRect laptop(0, 0, 853, 533);
        // Left, top, right and bottom frame widths; the 36 is the title bar.
        const QMargins frame(4, 36, 4, 4);
        QTest::newRow("fits as it is")
            << QRect(100, 80, 480, 400) << laptop << QSize(360, 300) << frame << QRect(100, 80, 480, 400);
        // There is room for 533 − 36 − 4 = 493 client pixels. The minimum height of 560 yields to
        // that room, and the top becomes 36 so the title bar starts at 0. The x of 186 already
        // fits.
        QTest::newRow("default height on a low screen shrinks, title bar stays on it")
            << QRect(186, -163, 480, 860) << laptop << QSize(360, 560) << frame << QRect(186, 36, 480, 493);
        // 700 + 480 + 4 overshoots 853, so x becomes 853 − 4 − 480 = 369.
        QTest::newRow("past the right edge moves left")
            << QRect(700, 100, 480, 400) << laptop << QSize(360, 300) << frame << QRect(369, 100, 480, 400);
        // Wholly off the screen, the window is pulled back to the bottom-right corner with its
        // frame inside: x = 853 − 4 − 500 = 349, y = 533 − 4 − 400 = 129.
        QTest::newRow("on a monitor that is gone comes back")
            << QRect(2400, 900, 500, 400) << laptop << QSize(360, 300) << frame << QRect(349, 129, 500, 400);
        // Only the size changes. At 10,50 a 360×300 window plus its frame still lies inside
        // 853×533.
        QTest::newRow("too small grows to the minimum")
            << QRect(10, 50, 100, 100) << laptop << QSize(360, 300) << frame << QRect(10, 50, 360, 300);
        // The room is 500 − 36 − 4 = 460 high, so the minimum of 560 gives way. x moves from 0 to
        // 4 so the left frame edge lands on the screen.
        QTest::newRow("minimum larger than the screen gives way")
            << QRect(0, 0, 480, 860) << QRect(0, 0, 1000, 500) << QSize(360, 560) << frame
            << QRect(4, 36, 480, 460);
        // With no frame, x is clamped to the screen's left edge at 1920. A height of 860 fits
        // inside 1024, so it is kept.
        QTest::newRow("screen not at the origin")
            << QRect(0, 0, 480, 860) << QRect(1920, 0, 1280, 1024) << QSize(360, 560) << QMargins()
            << QRect(1920, 0, 480, 860);
    }

    void fit()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, screen);
        QFETCH(QSize, minimum);
        QFETCH(QMargins, frame);
        QTEST(WindowGeometry::fit(wanted, screen, minimum, frame), "fitted");
    }

    void firstWindowFitsTheScreen()
    {
        UiFixture f;
        // Waiting for exposure and then running queued events lets the window's geometry settle
        // before frameGeometry is read.
        QVERIFY(QTest::qWaitForWindowExposed(f.app()));
        QCoreApplication::processEvents();
        const QRect screen = available();
        // On failure, the message prints the frame as x,y wxh.
        QVERIFY2(screen.contains(f.app()->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(QString::number(f.app()->frameGeometry().x()),
                                     QString::number(f.app()->frameGeometry().y()),
                                     QString::number(f.app()->frameGeometry().width()),
                                     QString::number(f.app()->frameGeometry().height()))));
        // 480 is the default width, the same width fit_data uses for its default-height row.
        QCOMPARE(f.app()->width(), 480);
        // The tab bar, and with it the other tabs, can be reached.
        QWidget *tabs = findShown(f.app(), QStringLiteral("bottomNav"));
        QVERIFY(tabs);
        QVERIFY(screen.contains(globalRect(tabs)));
        QVERIFY(f.app()->minimumHeight() <= f.app()->height());
    }

    void geometryRemembered()
    {
        UiFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.app()));
        // The screen leaves no height to spare: the window can only be narrower, and elsewhere.
        const QRect chosen(60, 36, 400, 493);
        f.app()->setGeometry(chosen);
        QCoreApplication::processEvents();
        f.app()->close();
        // Closing the window stores its client geometry, not its frame, as "x,y,w,h".
        QCOMPARE(Preferences::getString(WindowGeometry::GeometryKey), QStringLiteral("60,36,400,493"));

        // A new MainWindow reads the stored value while it is being constructed, before it is ever
        // shown.
        MainWindow next;
        QCOMPARE(next.geometry(), chosen);
    }

    void rememberedGeometryFittedToTodaysScreen()
    {
        UiFixture f;
        // Written on a large monitor that is no longer attached.
        Preferences::setValue(WindowGeometry::GeometryKey, QStringLiteral("2500,1300,900,1400"));
        MainWindow next;
        // The window is never shown, so its frame is estimated by adding
        // WindowGeometry::EstimatedFrame to the client rectangle.
        const QRect frame = next.geometry().marginsAdded(WindowGeometry::EstimatedFrame);
        QVERIFY(available().contains(frame));
        // The stored width of 900 is clamped to the screen width less 8 for the frame's two sides.
        QCOMPARE(next.width(), 853 - 8);
    }

    void unreadableGeometryIgnored()
    {
        UiFixture f;
        // The value holds two words instead of four numbers, so the default 480 width is expected.
        Preferences::setValue(WindowGeometry::GeometryKey, QStringLiteral("left,top"));
        MainWindow next;
        QCOMPARE(next.width(), 480);
        QVERIFY(available().contains(next.geometry()));
    }
};

int main(int argc, char **argv)
{
    // One low screen with 150 % scaling, as on the laptop where the tab bar fell off the screen.
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/tarnvik-screen-XXXXXX.json"));
    // Exit code 2 when the temporary config cannot be created; no test runs.
    if (!config.open())
        return 2;
    config.write(R"({"windowFrameMargins": false, "screens": [{"name": "laptop", "x": 0, "y": 0,
        "width": 1280, "height": 800, "logicalDpi": 144, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    // This must be set before QApplication is constructed, because the platform plugin and its
    // screens are chosen at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());

    QApplication app(argc, argv);
    // geometryRemembered closes the main window; without this, closing it would quit the event
    // loop.
    QApplication::setQuitOnLastWindowClosed(false);
    UiFixture::prepareApplication(app);
    TestWindowGeometry tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_window_geometry.moc"
