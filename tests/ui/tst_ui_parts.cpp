// The pieces screens share: a store action says what failed and refreshes only when it should, and
// a label keeps the colour it was given wherever it sits and however often it is restyled.
#include "app_state.h"
#include "store/store_error.h"
#include "store_action.h"
#include "theme/colors.h"
#include "theme/theme.h"
#include "ui_fixture.h"
#include "widgets/list_tile.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {
enum class Runner
{
    Action,
    Write,
    WriteAlwaysRefreshed,
};

bool run(Runner runner, QWidget *screen, const QString &action, const std::function<void()> &work)
{
    switch (runner) {
    case Runner::Action:
        return runStoreAction(screen, action, work);
    case Runner::Write:
        return runStoreWrite(screen, action, work);
    case Runner::WriteAlwaysRefreshed:
        return runStoreWrite(screen, action, work, RefreshAfter::Always);
    }
    return false;
}

QString snackText(const QWidget *window)
{
    const SnackBar *bar = SnackBar::current(window);
    return bar ? bar->text() : QString();
}

/// The colour a label's text is drawn in.
QColor ink(const QLabel *label)
{
    return label->palette().color(label->foregroundRole());
}
} // namespace

Q_DECLARE_METATYPE(Runner)

class TestUiParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storeActionsSayWhatFailed_data()
    {
        QTest::addColumn<Runner>("runner");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("refreshes");

        const QString failure = QStringLiteral("删除失败: disk I/O error");
        QTest::newRow("a read changes nothing to refresh")
            << Runner::Action << false << true << QString() << 0;
        QTest::newRow("a failed read") << Runner::Action << true << false << failure << 0;
        QTest::newRow("a stored write shows everywhere") << Runner::Write << false << true << QString() << 1;
        // Nothing reached the store: the views keep what they show.
        QTest::newRow("a failed write is not refreshed") << Runner::Write << true << false << failure << 0;
        // Part of it may have reached the store; the write's own failure is what the student reads.
        QTest::newRow("a partial write refreshes anyway")
            << Runner::WriteAlwaysRefreshed << true << false << failure << 1;
    }

    void storeActionsSayWhatFailed()
    {
        QFETCH(Runner, runner);
        QFETCH(bool, fails);
        UiFixture f;
        f.app()->show();
        QVERIFY(f.started());
        QWidget *screen = f.home();
        const int revision = AppState::instance().revision();

        const bool succeeded = run(runner, screen, QStringLiteral("删除"), [fails] {
            if (fails)
                throw StoreError(QStringLiteral("disk I/O error"));
        });
        QTEST(succeeded, "succeeded");
        QTEST(snackText(f.app()), "message");
        QTEST(AppState::instance().revision() - revision, "refreshes");
    }

    // Only the store's failures are the action's to report.
    void otherFailuresPassThrough()
    {
        UiFixture f;
        QVERIFY(f.started());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runStoreAction(f.home(), QStringLiteral("保存"), [] {
                                     throw std::logic_error("not a store failure");
                                 }));
        QCOMPARE(snackText(f.app()), QString());
    }

    // A label inside a button draws with the button text role, which a colour must set too; a
    // colour changed after the label was shown must outlast the next restyle.
    void labelsKeepTheirColour()
    {
        QWidget window;
        auto *col = new QVBoxLayout(&window);
        QLabel *plain
            = textLabel(QStringLiteral("正确率"), 13, QFont::Normal, Colors::TextSecondary, &window);
        col->addWidget(plain);
        auto *tile = new ListTile(QStringLiteral("选择题考试"), &window);
        tile->setSubtitle(QStringLiteral("自动判分，计入答题记录"));
        col->addWidget(tile);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(ink(plain), Colors::TextSecondary);
        const auto subtitles = tile->findChildren<QLabel *>();
        QVERIFY(std::any_of(subtitles.cbegin(), subtitles.cend(), [](const QLabel *l) {
            return l->text() == QStringLiteral("自动判分，计入答题记录") && ink(l) == Colors::TextSecondary;
        }));

        Theme::setTextColor(plain, Colors::Red);
        QCOMPARE(ink(plain), Colors::Red);
        // A style sheet set on an ancestor restyles every widget below it.
        window.setStyleSheet(QStringLiteral("QWidget#unrelated { background: white; }"));
        QCOMPARE(ink(plain), Colors::Red);
        Theme::repolish(plain);
        QCOMPARE(ink(plain), Colors::Red);
    }
};

TARNVIK_UI_TEST_MAIN(TestUiParts)
#include "tst_ui_parts.moc"
