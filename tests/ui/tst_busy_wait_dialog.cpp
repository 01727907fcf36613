// A write that finds the data held by another program: the window says it waits, and 取消 stops
// the write with the busy message instead of freezing the app.
#include "store/store_error.h"
#include "ui_fixture.h"
#include "widgets/busy_wait_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

class TestBusyWaitDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheWaitAndCancels()
    {
        UiFixture f;
        f.app()->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.app()));
        BusyWaitDialog waiter;
        DatabaseService &store = f.store().store();
        store.setBusyWaiter(&waiter);
        const auto unset = qScopeGuard([&] { store.setBusyWaiter(nullptr); });

        const QString connection = QStringLiteral("another program");
        const auto remove = qScopeGuard([&] { QSqlDatabase::removeDatabase(connection); });
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        other.setDatabaseName(f.store().dbPath());
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));

        // Looked at from inside the wait, which runs the event loop while the write is held up.
        QString shown;
        bool storeRefusedInside = false;
        QTimer look;
        look.setInterval(100);
        connect(&look, &QTimer::timeout, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != QStringLiteral("busyWaitDialog"))
                return;
            look.stop();
            if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("busyWaitText")))
                shown = text->text();
            try {
                store.getSubjects();
            } catch (const StoreError &e) {
                storeRefusedInside = e.isBusy();
            }
            dialog->findChild<QPushButton *>(QStringLiteral("busyWaitCancel"))->click();
        });
        look.start();
        QElapsedTimer clock;
        clock.start();
        try {
            store.insertSubject(QStringLiteral("化学"));
            QFAIL("the write went on under another program's lock");
        } catch (const StoreError &e) {
            QVERIFY(e.isBusy());
        }
        QCOMPARE(shown, QStringLiteral("正在等待另一个程序完成…"));
        QVERIFY(storeRefusedInside);
        // Cancelled long before the ten seconds a write used to wait.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // Once the other program is done, writes go through again.
        QVERIFY(hold.exec(QStringLiteral("COMMIT")));
        hold.finish();
        other.close();
        store.insertSubject(QStringLiteral("化学"));
    }
};

QTEST_MAIN(TestBusyWaitDialog)
#include "tst_busy_wait_dialog.moc"
