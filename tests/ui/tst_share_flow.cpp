/*
 * Runs the subject-sharing, share-file import, backup export and restore, and safety-copy flows
 * end to end through the real widgets. init gives each test slot a fresh temporary folder and a
 * fresh UiFixture on a fixed clock, and cleanup drops both, fixture first. A test queues one
 * handler on a ModalDriver for each modal it expects, then starts the flow through ShareFlow, a
 * profile tile, a drop event or a second process. It checks driver.done() before reading the snack
 * bar, the store's question count and subject names, and the safety-copy folder.
 */
#include "app.h"
#include "app_session.h"
#include "app_state.h"
#include "main_shell.h"
#include "main_window.h"
#include "platform/app_paths.h"
#include "platform/json_io.h"
#include "screens/share_import_dialog.h"
#include "services/backup_file.h"
#include "services/notification_service.h"
#include "services/opened_file.h"
#include "services/safety_copy.h"
#include "services/share_file.h"
#include "services/share_import.h"
#include "share_flow.h"
#include "single_instance.h"
#include "ui_fixture.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
// Fixed clock handed to every UiFixture, so the timestamped backup name suggested in
// restoreFromProfileAndUndoIt is predictable; safetyCopiesKeepTheNewestTen steps forward from it
// one second at a time.
const QDateTime Now = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

// Returns an empty string when no snack bar is shown, so comparing against an expected message
// fails the test rather than dereferencing null.
QString snackText(QWidget *window)
{
    SnackBar *bar = SnackBar::current(window);
    return bar ? bar->text() : QString();
}

// An unopenable file reads as an empty array, which is why exportIntoReadOnlyFolderKeepsTheOldFile
// first checks that the old contents are non-empty before comparing against them.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and the full byte count is written, so a short write counts as
// failure; WriteOnly truncates any existing file first.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// Picks `path` in the file dialog a flow opens.
ModalDriver::Step choose(const QString &path, QString *suggested = nullptr)
{
    // The step captures path by value and suggested by pointer, so the QString behind suggested
    // must outlive the driver. selectedFiles() is read before selectFile(), so it yields the name
    // the flow itself proposed.
    return [path, suggested](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Any modal that is not a file dialog fails the step, and its object name in the message
        // tells which dialog turned up instead.
        QVERIFY2(dialog, qPrintable(modal->objectName()));
        if (suggested)
            *suggested = dialog->selectedFiles().value(0);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

/// Says yes to the file dialog's question before it replaces a file.
void confirmReplace(QWidget *question)
{
    // Clicking Yes lets the overwrite go ahead, so in the read-only test it is the write itself
    // that fails, not the question.
    auto *box = qobject_cast<QMessageBox *>(question);
    QVERIFY2(box, qPrintable(question->objectName()));
    box->button(QMessageBox::Yes)->click();
}

// When message is given, gathers the text of every shown dialogMessage label, then every
// restoreSafety label, joined by newlines, before tapping closes the dialog; the restore tests
// compare this joined text with the body lines plus ShareFlow::safetyLine.
ModalDriver::Step press(const QString &button, QString *message = nullptr)
{
    return [button, message](QWidget *dialog) {
        if (message) {
            QStringList lines;
            for (const char *name : { "dialogMessage", "restoreSafety" }) {
                for (QWidget *w : findAllShown(dialog, QLatin1String(name)))
                    lines.append(qobject_cast<QLabel *>(w)->text());
            }
            *message = lines.join(u'\n');
        }
        // A missing button fails the step, and the button name is printed to say which.
        QVERIFY2(tapChild(dialog, button), qPrintable(button));
    };
}

// Prepending reverses the order that getSubjects returns, and the expected lists in the tests are
// written in this reversed order.
QStringList subjectNames(StoreFixture &store)
{
    QStringList names;
    for (const Subject &s : store.store().getSubjects())
        names.prepend(s.name);
    return names;
}

// Counts question rows across all subjects straight from the database, independent of AppState's
// cached subjects.
int questionCount(StoreFixture &store)
{
    return store.scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt();
}
} // namespace

class TestShareFlow : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init for each slot, and replaced mid-test in importIntoAFreshBank to get an empty
    // data folder.
    std::unique_ptr<UiFixture> f;
    // Holds the files tests export, share or drop; every outPath lives under it.
    std::unique_ptr<QTemporaryDir> dir;

    StoreFixture &store() { return f->store(); }
    QString outPath(const QString &name) const { return dir->filePath(name); }

    /// A subject with two essays and a choice question.
    qint64 seedSubject(const QString &name = QStringLiteral("政治"))
    {
        // Three questions per call, which is where the 3 in share names and import counts comes
        // from; seeding twice gives the 6 seen after a restore.
        const qint64 id = store().addSubject(name);
        store().addEssay(id, QStringLiteral("什么是矛盾？"), QStringLiteral("对立统一"));
        store().addEssay(id, QStringLiteral("什么是实践？"), QStringLiteral("改造世界"));
        store().addChoice(id, QStringLiteral("选一个"));
        return id;
    }

    /// Writes the subject's share file through the share flow; its path.
    QString share(const QString &name, qint64 id, const QString &file)
    {
        // If the driver's step never ran, an empty path comes back, and callers check it with
        // isEmpty.
        ModalDriver driver;
        driver.then(choose(outPath(file)));
        ShareFlow::shareSubject(f->home(), name, id);
        return driver.done() ? outPath(file) : QString();
    }

private Q_SLOTS:
    void init()
    {
        // The folder is created before the fixture, and cleanup resets the fixture before removing
        // the folder it may have written into.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        f = std::make_unique<UiFixture>(Now);
        QVERIFY(f->started());
    }

    void cleanup()
    {
        f.reset();
        dir.reset();
    }

    void shareThenImportIntoNewAndExisting()
    {
        const qint64 id = seedSubject();
        QString suggested;
        {
            ModalDriver driver;
            driver.then(choose(outPath(QStringLiteral("mine.qorvel")), &suggested));
            ShareFlow::shareSubject(f->home(), QStringLiteral("政治"), id);
            QVERIFY(driver.done());
        }
        // The proposed name is built from the subject name and its question count, and it sits in
        // ShareFlow::documentsFolder.
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("政治-3题.qorvel"));
        QCOMPARE(QFileInfo(suggested).absolutePath(),
                 QFileInfo(ShareFlow::documentsFolder()).absoluteFilePath());
        const QString path = outPath(QStringLiteral("mine.qorvel"));
        QCOMPARE(opened_file::openFile(path).share.questions.size(), 3);
        // Sharing also puts the share text for this name and count on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), share_file::shareText(QStringLiteral("政治"), 3));
        QVERIFY(snackText(f->app()).contains(QDir::toNativeSeparators(path)));
        QVERIFY(snackText(f->app()).contains(QStringLiteral("分享文字已复制")));
        // The snack bar after a share carries an action button besides its text.
        QVERIFY(findShown(f->app(), QStringLiteral("snackBarAction")));

        // The same file back into the subject it came from: all repeats, nothing stored.
        QString count;
        {
            ModalDriver driver;
            driver.then([&](QWidget *dialog) {
                // The count label is read before confirming, while the target is still the
                // existing subject with the same name.
                count = labelText(dialog, QStringLiteral("shareImportCount"));
                QVERIFY(findShown(dialog, QStringLiteral("shareImportSafety")));
                QVERIFY(tapChild(dialog, QStringLiteral("shareImportConfirm")));
            });
            ShareFlow::importFromFile(f->home(), path);
            QVERIFY(driver.done());
        }
        // All three file questions match stored ones, so new is 0 and repeats are 3.
        QCOMPARE(count, QStringLiteral("共 3 道题，其中 0 道新题、3 道与已有重复"));
        QCOMPARE(snackText(f->app()), QStringLiteral("都是重复题目，没有需要导入的（共 3 道重复）"));
        // Confirming a file with only repeats stores nothing: the count stays at the seeded 3.
        QCOMPARE(questionCount(store()), 3);
        // Importing into a subject with questions left a copy of everything before.
        QCOMPARE(SafetyCopy::copies(SafetyCopy::folder()).size(), 1);

        // One new question in the file: only it is added.
        const QByteArray bytes = readAll(path);
        // Changing one essay's text makes it the single new question, while the other two still
        // match as repeats.
        QVERIFY(writeAll(path, QByteArray(bytes).replace("\"什么是实践？\"", "\"什么是认识？\"")));
        {
            ModalDriver driver;
            driver.then([&](QWidget *dialog) {
                count = labelText(dialog, QStringLiteral("shareImportCount"));
                QVERIFY(tapChild(dialog, QStringLiteral("shareImportConfirm")));
            });
            ShareFlow::importFromFile(f->home(), path);
            QVERIFY(driver.done());
        }
        QCOMPARE(count, QStringLiteral("共 3 道题，其中 1 道新题、2 道与已有重复"));
        QCOMPARE(snackText(f->app()), QStringLiteral("导入成功！「政治」新增 1 道，跳过重复 2 道"));
        // Only the one new question is added: 3 + 1 = 4.
        QCOMPARE(questionCount(store()), 4);

        // As a new subject: the name gets "(2)" and the counts no longer compare with the stored ones.
        const int revision = AppState::instance().revision();
        {
            ModalDriver driver;
            driver.then([&](QWidget *dialog) {
                auto *asNew
                    = qobject_cast<QRadioButton *>(findShown(dialog, QStringLiteral("shareImportAsNew")));
                QVERIFY(asNew);
                asNew->click();
                count = labelText(dialog, QStringLiteral("shareImportCount"));
                // No copy is made for a new subject, so the line saying so goes.
                QVERIFY(!findShown(dialog, QStringLiteral("shareImportSafety")));
                QVERIFY(tapChild(dialog, QStringLiteral("shareImportConfirm")));
            });
            ShareFlow::importFromFile(f->home(), path);
            QVERIFY(driver.done());
        }
        QCOMPARE(count, QStringLiteral("共 3 道题，其中 3 道新题、0 道与已有重复"));
        QCOMPARE(snackText(f->app()), QStringLiteral("导入成功！「政治(2)」新增 3 道"));
        QCOMPARE(subjectNames(store()), (QStringList { QStringLiteral("政治"), QStringLiteral("政治(2)") }));
        // The import must bump AppState's revision and refresh its subject list to the two stored
        // subjects.
        QVERIFY(AppState::instance().revision() > revision);
        QCOMPARE(AppState::instance().subjects().size(), 2);
        // No copy for a subject that did not exist.
        QCOMPARE(SafetyCopy::copies(SafetyCopy::folder()).size(), 2);
    }

    // In another data folder (a classmate's), the file makes a new subject.
    void importIntoAFreshBank()
    {
        // The share file is written from the first fixture's bank and survives the fixture reset,
        // because it lives in dir.
        const QString path = share(QStringLiteral("政治"), seedSubject(), QStringLiteral("classmate.qorvel"));
        QVERIFY(!path.isEmpty());
        // The old fixture is dropped before the new one starts, so the second fixture opens an
        // empty bank.
        f.reset();
        f = std::make_unique<UiFixture>(Now);
        QVERIFY(f->started());
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            // With no subject of that name, the dialog says it will create one and counts every
            // question as new.
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("导入「政治」"));
            QCOMPARE(labelText(dialog, QStringLiteral("shareImportNewSubject")),
                     QStringLiteral("将新建科目「政治」"));
            QCOMPARE(labelText(dialog, QStringLiteral("shareImportCount")),
                     QStringLiteral("共 3 道题，其中 3 道新题、0 道与已有重复"));
            QVERIFY(tapChild(dialog, QStringLiteral("shareImportConfirm")));
        });
        ShareFlow::importFromFile(f->home(), path);
        QVERIFY(driver.done());
        QCOMPARE(snackText(f->app()), QStringLiteral("导入成功！「政治」新增 3 道"));
        QCOMPARE(questionCount(store()), 3);
        // No safety copy is written when the target subject did not exist before.
        QVERIFY(SafetyCopy::copies(SafetyCopy::folder()).isEmpty());
    }

    void countsAreWorkedOutOnOpenAndOnTargetChange()
    {
        const qint64 id = seedSubject();
        const QString path = share(QStringLiteral("政治"), id, QStringLiteral("counts.qorvel"));
        const OpenedFile opened = opened_file::openFile(path);
        // The dialog is built directly from the parsed share and the existing same-named subject,
        // so recounts() can be checked without running the flow.
        auto *dialog = new ShareImportDialog(
            f->app(), opened.share, share_import::findSubjectByName(store().store(), QStringLiteral("政治")),
            SafetyCopy::nextPath());
        // Counts are worked out once at construction: all 3 questions repeat the seeded subject.
        QCOMPARE(dialog->recounts(), 1);
        QCOMPARE(dialog->duplicateCount(), 3);
        dialog->show();
        // Repaints and event processing must not recount; the count stays at 1 afterwards.
        for (int i = 0; i < 3; ++i) {
            dialog->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(dialog->recounts(), 1);
        qobject_cast<QRadioButton *>(findShown(dialog, QStringLiteral("shareImportAsNew")))->click();
        // Changing the target to a new subject recounts exactly once, and nothing can repeat in a
        // new subject.
        QCOMPARE(dialog->recounts(), 2);
        QCOMPARE(dialog->duplicateCount(), 0);
        // A tap beside it keeps it open.
        tapOutside(dialog);
        QVERIFY(dialog->isVisible());
        dialog->close();
        // Closed and deleted here, before cleanup resets the fixture it hangs from.
        delete dialog;
    }

    void openedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // asks says whether a confirm dialog is expected; storeFails installs a trigger that
        // rejects inserts; message is the expected start of the snack text.
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("questionsAfter");

        const QString corrupt = QStringLiteral("文件损坏或格式不对，导入失败");
        // A marker alone was restored as an empty backup and emptied the bank.
        QTest::newRow("backup marker only") << QByteArray(R"({"app":"tarn_vik"})") << false << false
                                            << QStringLiteral("文件格式不对，不是本应用的备份") << 3;
        // A null questions list is rejected just like a missing one, not read as an empty backup.
        QTest::newRow("backup with null questions")
            << QByteArray(R"({"app":"tarn_vik","questions":null})") << false << false
            << QStringLiteral("文件格式不对，不是本应用的备份") << 3;
        // Share files whose fields have the wrong JSON type, as here and in the next row, get the
        // generic damaged-file message.
        QTest::newRow("wrong type of content")
            << QByteArray(R"({"app":"tarnvik_share","subject":"政治","questions":[{"content":3}]})") << false
            << false << corrupt << 3;
        QTest::newRow("options as a list")
            << QByteArray(R"({"app":"tarnvik_share","questions":[{"content":"q","options":["甲"]}]})")
            << false << false << corrupt << 3;
        // Text that is not JSON at all also gets the damaged-file message.
        QTest::newRow("not JSON") << QByteArray("1、什么是矛盾？") << false << false << corrupt << 3;
        // A file from another app is rejected with its own message, even when its questions list
        // is valid.
        QTest::newRow("another app") << QByteArray(R"({"app":"other","questions":[]})") << false << false
                                     << QStringLiteral("不是Solvane的分享文件，无法导入") << 3;
        // A good file and a failing store: the store's failure, not a damaged file.
        QTest::newRow("store failure")
            << QByteArray(R"({"app":"tarnvik_share","subject":"新科","questions":[{"content":"新题"}]})")
            << true << true << QStringLiteral("导入失败: disk full") << 3;
        // Keys once took the type as written: a file without types found no repeats on re-import.
        QTest::newRow("unknown and absent types re-imported")
            << QByteArray(R"({"app":"tarnvik_share","subject":"政治","questions":[
                 {"type":"fill_blank","content":"什么是矛盾？"},{"content":"什么是实践？"}]})")
            << true << false << QStringLiteral("都是重复题目，没有需要导入的（共 2 道重复）") << 3;
    }

    void openedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asks);
        QFETCH(bool, storeFails);
        QFETCH(QString, message);
        QFETCH(int, questionsAfter);

        // Every row starts from the seeded 3 questions and expects the count unchanged, whether
        // the file is rejected, all repeats or blocked by the store.
        seedSubject();
        const QString path = outPath(QStringLiteral("opened.qorvel"));
        QVERIFY(writeAll(path, bytes));
        if (storeFails) {
            // A TEMP trigger exists only on this connection and aborts every insert into questions
            // with that text, which the failure message is expected to start with.
            QSqlQuery trigger(store().store().db());
            QVERIFY(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON questions "
                                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
        }
        ModalDriver driver;
        // Only rows that reach the confirm dialog queue a step; the others expect the flow to end
        // with a snack message and no modal.
        if (asks)
            driver.then(press(QStringLiteral("shareImportConfirm")));
        ShareFlow::importFromFile(f->home(), path);
        QVERIFY(driver.done());
        // The store's own text may go on after its message.
        QVERIFY2(snackText(f->app()).startsWith(message), qPrintable(snackText(f->app())));
        QCOMPARE(questionCount(store()), questionsAfter);
        // No row may leave a new subject behind, including the store-failure row, whose file names
        // a subject not in the bank.
        QCOMPARE(subjectNames(store()), QStringList { QStringLiteral("政治") });
    }

    void restoreFromProfileAndUndoIt()
    {
        seedSubject();
        const QString backup = outPath(QStringLiteral("backup.qorvel"));
        // Tab 2 is the page holding the export and restore backup tiles.
        f->shell()->selectTab(2);
        QWidget *profile = f->shell()->page(2);
        QString suggested;
        {
            ModalDriver driver;
            driver.then(choose(backup, &suggested));
            QVERIFY(tapChild(profile, QStringLiteral("exportBackupTile")));
            QVERIFY(driver.done());
        }
        // The suggested backup name is built from the fixture clock, down to the minute.
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Solvane备份_2026-03-05_0900.qorvel"));
        QCOMPARE(snackText(f->app()), QStringLiteral("已导出到 ") + QDir::toNativeSeparators(backup));

        // Later data, then the restore: the safety copy holds the later data.
        seedSubject(QStringLiteral("历史"));
        QString message;
        {
            ModalDriver driver;
            // The steps run in order: pick the backup file, then confirm the restore and capture
            // its text.
            driver.then(choose(backup)).then(press(QStringLiteral("dialogConfirm"), &message));
            QVERIFY(tapChild(profile, QStringLiteral("restoreBackupTile")));
            QVERIFY(driver.done());
        }
        // Exactly one safety copy exists, written before the restore replaced the data that
        // included the later subject.
        const QStringList copies = SafetyCopy::copies(SafetyCopy::folder());
        QCOMPARE(copies.size(), 1);
        // The captured text is the backup's question count, the warning, then the safety line
        // naming this copy.
        QCOMPARE(message,
                 QStringLiteral("备份中有 3 道题。\n恢复会清空当前全部数据并替换为备份内容，确定继续吗？\n")
                     + ShareFlow::safetyLine(copies.first()));
        QCOMPARE(snackText(f->app()), QStringLiteral("恢复完成"));
        // The restore leaves only the exported subject, in both the store and AppState.
        QCOMPARE(subjectNames(store()), QStringList { QStringLiteral("政治") });
        QCOMPARE(AppState::instance().subjects().size(), 1);

        // Undo: the safety copy opened from outside brings the later data back.
        {
            ModalDriver driver;
            driver.then(press(QStringLiteral("dialogConfirm"), &message));
            // Opening the safety copy as a file goes through the import path, which recognises it
            // as a whole-bank backup.
            ShareFlow::importFromFile(f->home(), copies.first());
            QVERIFY(driver.done());
        }
        // 6 questions: the copy held both seeded subjects at 3 each.
        QVERIFY(
            message.startsWith(QStringLiteral("这是整库备份文件，包含 6 道题。\n\n恢复会清空当前全部数据")));
        QCOMPARE(snackText(f->app()), QStringLiteral("备份恢复完成 ✅"));
        QCOMPARE(subjectNames(store()), (QStringList { QStringLiteral("政治"), QStringLiteral("历史") }));
        // Restoring from the copy wrote a copy of its own, making 2.
        QCOMPARE(SafetyCopy::copies(SafetyCopy::folder()).size(), 2);

        // Cancelling changes nothing and writes no copy.
        {
            ModalDriver driver;
            // Cancel is tapped after the file is chosen, so neither the store nor the safety-copy
            // folder may change.
            driver.then(choose(backup)).then(press(QStringLiteral("dialogCancel")));
            QVERIFY(tapChild(profile, QStringLiteral("restoreBackupTile")));
            QVERIFY(driver.done());
        }
        QCOMPARE(subjectNames(store()).size(), 2);
        QCOMPARE(SafetyCopy::copies(SafetyCopy::folder()).size(), 2);
    }

    void safetyCopyThatCannotBeWrittenStopsTheRestore()
    {
        seedSubject();
        const QString backup = outPath(QStringLiteral("empty-backup.json"));
        // A valid backup with no questions; the restore is expected to stop before emptying
        // anything.
        QVERIFY(writeAll(backup, R"({"app":"tarn_vik","questions":[]})"));
        // A file where the folder should be.
        QVERIFY(writeAll(SafetyCopy::folder(), "not a folder"));
        ModalDriver driver;
        driver.then(press(QStringLiteral("dialogConfirm")));
        ShareFlow::importFromFile(f->home(), backup);
        QVERIFY(driver.done());
        QVERIFY2(snackText(f->app()).startsWith(QStringLiteral("恢复失败: ")),
                 qPrintable(snackText(f->app())));
        // The restore stops when its safety copy fails, so the seeded 3 questions remain.
        QCOMPARE(questionCount(store()), 3);
    }

    void safetyCopiesKeepTheNewestTen()
    {
        seedSubject();
        const QString folder = SafetyCopy::folder();
        QVERIFY(QDir().mkpath(folder));
        // A foreign file in the folder checks that pruning touches only safety copies.
        QVERIFY(writeAll(folder + QStringLiteral("/mine.txt"), "kept"));
        QStringList written;
        for (int i = 0; i < 12; ++i) {
            // Each copy is written with the clock one second later than the previous one.
            store().setNow(Now.addSecs(i));
            written.append(SafetyCopy::nextPath());
            SafetyCopy::write(store().store(), written.last());
        }
        const QStringList kept = SafetyCopy::copies(folder);
        // 12 written, SafetyCopy::kKept kept, newest first.
        QCOMPARE(kept.size(), SafetyCopy::kKept);
        QCOMPARE(kept.first(), written.last());
        // The two written first are the ones pruned.
        QVERIFY(!kept.contains(written.first()) && !kept.contains(written.at(1)));
        QVERIFY(QFile::exists(folder + QStringLiteral("/mine.txt")));
        // The kept copy holds the seeded 3 questions.
        QCOMPARE(backup_file::readBackupFile(kept.first()).questionCount, 3);
    }

    void exportIntoReadOnlyFolderKeepsTheOldFile()
    {
        seedSubject();
        // A folder nobody may write to, holding an older file of the same name.
        const QString target = outPath(QStringLiteral("locked/old.qorvel"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QVERIFY(writeAll(target, "old backup"));
        const QString folder = QFileInfo(target).absolutePath();
        // The owner keeps read and search rights but loses write, so the old file stays readable
        // while a new one cannot be written.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Write rights are given back on every exit path, so QTemporaryDir can delete the folder.
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // The rights check is skipped by a user whom permissions do not bind, so the test would
        // prove nothing.
        if (QFileInfo(folder).isWritable())
            QSKIP("folder rights do not bind this user (root)");
        const QByteArray before = readAll(target);
        QVERIFY(!before.isEmpty());

        f->shell()->selectTab(2);
        {
            ModalDriver driver;
            // Picking the existing file triggers the replace question, which is answered yes.
            driver.then(choose(target)).then(confirmReplace);
            QVERIFY(tapChild(f->shell()->page(2), QStringLiteral("exportBackupTile")));
            QVERIFY(driver.done());
        }
        QVERIFY2(snackText(f->app()).startsWith(QStringLiteral("导出失败: ")),
                 qPrintable(snackText(f->app())));
        // A failed export must leave the old file byte for byte as it was.
        QCOMPARE(readAll(target), before);

        // The share file goes the same way.
        {
            ModalDriver driver;
            driver.then(choose(target)).then(confirmReplace);
            ShareFlow::shareSubject(f->home(), QStringLiteral("政治"),
                                    *AppState::instance().subjects().first().id);
            QVERIFY(driver.done());
        }
        QVERIFY2(snackText(f->app()).startsWith(QStringLiteral("分享失败: ")),
                 qPrintable(snackText(f->app())));
        QCOMPARE(readAll(target), before);
    }

    void sharedNamesStayInTheChosenFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("parent folder") << QStringLiteral("../../x");
        QTest::newRow("dots alone") << QStringLiteral("..");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc") + QChar(0x7f);
        // U+6570 takes three bytes in UTF-8, so 300 of them make 900 bytes, well over the 255-byte
        // limit.
        QTest::newRow("300 characters") << QString(300, QChar(0x6570));
    }

    void sharedNamesStayInTheChosenFolder()
    {
        QFETCH(QString, name);
        const qint64 id = store().addSubject(name);
        // One essay, so the share file has content.
        store().addEssay(id);
        QString suggested;
        ModalDriver driver;
        driver.then([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            suggested = dialog->selectedFiles().value(0);
            // Saved where it was proposed, inside the folder chosen.
            dialog->selectFile(outPath(QFileInfo(suggested).fileName()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ShareFlow::shareSubject(f->home(), name, id);
        QVERIFY(driver.done());
        const QFileInfo proposed(suggested);
        QCOMPARE(proposed.absolutePath(), QFileInfo(ShareFlow::documentsFolder()).absoluteFilePath());
        // The proposed name must fit in 255 UTF-8 bytes, the usual file-name limit.
        QVERIFY(proposed.fileName().toUtf8().size() < 255);
        // One file, named exactly as proposed, shows that separators or dots in the subject name
        // did not move the file out of the chosen folder.
        const QStringList files = QDir(dir->path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first(), proposed.fileName());
        // Only the file name is cleaned; the subject name stored in the file is kept as given.
        QCOMPARE(opened_file::openFile(outPath(files.first())).share.subjectName, name);
    }

    void droppedOnTheWindow()
    {
        seedSubject();
        const QString path = outPath(QStringLiteral("dropped.json"));
        QVERIFY(
            writeAll(path, R"({"app":"tarnvik_share","subject":"地理","questions":[{"content":"经纬度"}]})"));
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path) });
        QWidget *target = f->home();
        const QPoint at = target->rect().center();
        // The drag-enter must be accepted, or a drop would not follow in a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        ModalDriver driver;
        driver.then(press(QStringLiteral("shareImportConfirm")));
        // Polled with QTRY, since the import dialog is expected to open only once the event loop
        // runs after the drop.
        QTRY_VERIFY(driver.done());
        QCOMPARE(snackText(f->app()), QStringLiteral("导入成功！「地理」新增 1 道"));

        // Other files are not taken.
        QMimeData text;
        text.setUrls({ QUrl::fromLocalFile(outPath(QStringLiteral("notes.docx"))) });
        // Dropped files of other types are refused by the check the window runs before accepting a
        // drag.
        QVERIFY(!MainWindow::openableFile(&text));
    }

    void fileArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // Just the program name gives no file, which fileArgument reports as an empty optional.
        QTest::newRow("none") << QStringList { QStringLiteral("tarnvik") } << QString();
        QTest::newRow("relative share file")
            << QStringList { QStringLiteral("tarnvik"), QStringLiteral("政治-3题.qorvel") }
            << QStringLiteral("/w/政治-3题.qorvel");
        QTest::newRow("upper-case JSON")
            << QStringList { QStringLiteral("tarnvik"), QStringLiteral("/a/B.JSON") }
            << QStringLiteral("/a/B.JSON");
        // The value after --data-dir is taken as a folder, so the .json after it is not picked up.
        QTest::newRow("data folder is not a file")
            << QStringList { QStringLiteral("tarnvik"), QStringLiteral("--data-dir"),
                             QStringLiteral("x.json"), QStringLiteral("y.qorvel") }
            << QStringLiteral("/w/y.qorvel");
        // Options and unsupported extensions are skipped; "../b.qorvel" from "/w" resolves to
        // "/b.qorvel".
        QTest::newRow("options and other files are skipped")
            << QStringList { QStringLiteral("tarnvik"), QStringLiteral("--review"), QStringLiteral("a.pdf"),
                             QStringLiteral("../b.qorvel") }
            << QStringLiteral("/b.qorvel");
    }

    void fileArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        // value_or maps "no file" to the empty string used by the "none" row.
        QCOMPARE(DesktopOpenedFiles::fileArgument(arguments, QStringLiteral("/w")).value_or(QString()), file);
    }

    // A double-clicked backup while the app runs: the second launch hands it over and ends.
    void backupOpenedBySecondLaunch()
    {
        seedSubject();
        const QString backup = outPath(QStringLiteral("from-outside.qorvel"));
        // The backup holds only the first subject's 3 questions; the second subject, added after
        // it, brings the bank to 6.
        backup_file::exportBackup(store().store(), backup);
        seedSubject(QStringLiteral("历史"));

        // The running app, as main() sets it up.
        SingleInstance instance(SingleInstance::keyFor(AppPaths::dataDir()));
        // Nothing is listening yet, so sending must fail within 200 ms.
        QVERIFY(!instance.sendToRunning({}, {}, 200));
        QVERIFY(instance.listen());
        NotificationService::setAsked(); // no question about reminders in the way
        AppSession::Options options;
        options.arguments = QStringList { QStringLiteral("tarnvik") };
        options.workingDir = dir->path();
        options.reminders.storePath = outPath(QStringLiteral("reminders.json"));
        options.reminders.tray = false;
        // The session sits on the main window and is tied to the instance, so files handed over by
        // a second launch reach the import flow.
        AppSession session(f->app(), &instance, options);
        session.start();

        QString message;
        ModalDriver driver;
        driver.then(press(QStringLiteral("dialogConfirm"), &message));
        QProcess second;
        second.setWorkingDirectory(dir->path());
        // The second process runs the app binary on the same data folder, with a file name
        // relative to its working folder.
        second.start(QStringLiteral(TARNVIK_APP_BINARY),
                     { QStringLiteral("--data-dir"), AppPaths::dataDir(), QFileInfo(backup).fileName() });
        // The second launch must hand the file over and exit normally with code 0 rather than open
        // its own window.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(driver.done(), 10000);
        // The hand-over reaches the same whole-bank restore question as a file opened directly.
        QVERIFY(message.startsWith(QStringLiteral("这是整库备份文件，包含 3 道题。")));
        QCOMPARE(snackText(f->app()), QStringLiteral("备份恢复完成 ✅"));
        QCOMPARE(subjectNames(store()), QStringList { QStringLiteral("政治") });
        const QStringList copies = SafetyCopy::copies(SafetyCopy::folder());
        QCOMPARE(copies.size(), 1);
        QVERIFY(message.endsWith(ShareFlow::safetyLine(copies.first())));
        // The safety copy holds the 6 questions that were there before the restore.
        QCOMPARE(backup_file::readBackupFile(copies.first()).questionCount, 6);
        // Clears the open-file callback so it does not outlive this test's session.
        opened_file::setOnOpenFile(nullptr);
    }
};

TARNVIK_UI_TEST_MAIN(TestShareFlow)
#include "tst_share_flow.moc"
