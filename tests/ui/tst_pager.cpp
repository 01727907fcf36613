// The pager every question-by-question screen uses: pages built on demand, keys, swipes, slides.
#include "ui_fixture.h"
#include "widgets/motion.h"
#include "widgets/pager.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestPager : public QObject
{
    Q_OBJECT

    QList<int> built;
    // Each built index goes into `built`, so tests can count constructions; the label text is the
    // index, and the object name "page" lets findChildren count the pages still alive.
    Pager::Factory factory()
    {
        return [this](int i) {
            built.append(i);
            auto *label = new QLabel(QString::number(i));
            label->setObjectName(QStringLiteral("page"));
            return label;
        };
    }
    static QString shown(const Pager &pager)
    {
        auto *label = qobject_cast<QLabel *>(pager.currentPage());
        return label && label->isVisible() ? label->text() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void init() { built.clear(); }
    // Motion is turned off after every test, so the animation slideRunsAndSettles enables does not
    // reach the next test.
    void cleanup() { Motion::setEnabled(false); }

    void keysMoveAndFewPagesAreKept()
    {
        Pager pager;
        pager.resize(300, 200);
        pager.show();
        QSignalSpy changed(&pager, &Pager::currentChanged);
        // With 2000 pages only page 0 is built, which shows that pages are made on demand.
        pager.reset(2000, factory());
        QCOMPARE(shown(pager), QStringLiteral("0"));
        QCOMPARE(built, QList<int> { 0 });

        // (key, modifiers, expected page): the ends do not wrap.
        const struct
        {
            int key;
            Qt::KeyboardModifiers mods;
            const char *page;
        } steps[] = {
            { Qt::Key_PageUp, {}, "0" },
            { Qt::Key_PageDown, {}, "1" },
            { Qt::Key_Right, Qt::ControlModifier, "2" },
            { Qt::Key_Right, {}, "2" },
            { Qt::Key_Left, Qt::ControlModifier, "1" },
            { Qt::Key_PageDown, {}, "2" },
        };
        for (const auto &step : steps) {
            QTest::keyClick(&pager, Qt::Key(step.key), step.mods);
            QVERIFY2(shown(pager) == QLatin1String(step.page), step.page);
        }
        // PageUp at page 0 and plain Right change nothing, so they emit no signal.
        QCOMPARE(changed.size(), 5); // page 0 on reset, then 1, 2, 1, 2

        // Starting at page 2, 50 steps land on page 52.
        for (int i = 0; i < 50; ++i)
            pager.next();
        QCOMPARE(pager.currentIndex(), 52);
        // Dropped pages go through deferred deletion; flushing it lets the count see only kept
        // pages, kKeep on each side plus the current one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pager.findChildren<QLabel *>(QStringLiteral("page")).size() <= 2 * Pager::kKeep + 1);

        // At the last page next() does nothing, so page 1999 stays shown.
        pager.setCurrentIndex(1999);
        pager.next();
        QCOMPARE(shown(pager), QStringLiteral("1999"));
    }

    void rebuildKeepsThePlace()
    {
        Pager pager;
        pager.resize(300, 200);
        pager.show();
        pager.reset(5, factory());
        pager.setCurrentIndex(3);
        // The page is built again in place, so `built` holds 3 twice while page 3 stays current.
        pager.rebuild(3);
        QCOMPARE(shown(pager), QStringLiteral("3"));
        QCOMPARE(built.count(3), 2);
        pager.reset(0, factory());
        QCOMPARE(pager.currentPage(), nullptr);
    }

    void swipeTurnsThePage_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        // On a 300-pixel pager a quarter is 75 pixels: 120 turns the page, 40 falls short and
        // snaps back.
        QTest::newRow("left past a quarter: next") << -120 << 1 << 2;
        QTest::newRow("right past a quarter: previous") << 120 << 1 << 0;
        QTest::newRow("short drag snaps back") << -40 << 1 << 1;
        QTest::newRow("no page before the first") << 200 << 0 << 0;
    }
    void swipeTurnsThePage()
    {
        QFETCH(int, dx);
        QFETCH(int, start);
        Pager pager;
        pager.resize(300, 200);
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        pager.reset(3, factory());
        pager.setCurrentIndex(start);
        const QPoint from(150, 100);
        QTest::mousePress(&pager, Qt::LeftButton, {}, from);
        // The drag arrives in quarters, e.g. dx -120 gives -30, -60, -90 and -120, with the left
        // button held throughout.
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx * step / 4, 0)),
                             pager.mapToGlobal(QPointF(from + QPoint(dx * step / 4, 0))), Qt::NoButton,
                             Qt::LeftButton, {});
            QCoreApplication::sendEvent(&pager, &move);
        }
        QTest::mouseRelease(&pager, Qt::LeftButton, {}, from + QPoint(dx, 0));
        QTEST(pager.currentIndex(), "expected");
        // Whether it turned or snapped back, the current page must come to rest at the origin.
        QTRY_COMPARE(pager.currentPage()->pos(), QPoint(0, 0));
    }

    void slideRunsAndSettles()
    {
        Motion::setEnabled(true);
        Pager pager;
        pager.resize(300, 200);
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        pager.reset(4, factory());
        pager.next();
        // A next() during a running slide still counts, so the index reaches 2.
        pager.next(); // before the first slide ended
        QCOMPARE(pager.currentIndex(), 2);
        QTRY_COMPARE(pager.currentPage()->pos(), QPoint(0, 0));
        // The page slid past must end up hidden or dropped once the slide settles.
        QTRY_VERIFY(!pager.page(1) || !pager.page(1)->isVisible());
    }
};

TARNVIK_UI_TEST_MAIN(TestPager)
#include "tst_pager.moc"
