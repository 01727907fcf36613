/*
 * Drives the subject management screen the way a student would and checks the stored subjects, the
 * screen's entries and the home screen after each action. Each test builds a UiFixture with the
 * clock fixed at 9:00 on 2026-03-05 and opens the screen from the home screen's button.
 * `ModalDriver` queues one callback per modal dialog, in the order the dialogs appear; `done()`
 * reports whether every queued callback ran. Results are read back three ways: from the store,
 * from the screen's `subjectEntry` widgets found by their `subjectId` property, and from the home
 * screen's subject cards after `homeAfterReturn()`. `cleanup` drops the fixture after every test,
 * so no state carries from one test into the next.
 */
#include "app.h"
#include "app_state.h"
#include "ui_fixture.h"
#include "widgets/chip.h"
#include "widgets/exam_countdown.h"
#include "widgets/icon_label.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/subject_picker.h"

#include <QCalendarWidget>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>

namespace {
// Fixed clock for every test in this file, so expected texts can hold concrete dates: the
// created-on line reads 2026-03-05, and exam dates count days from this morning.
const QDateTime Today9 = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

// Names in the order `getSubjects()` returns them; `add` compares this whole list, and `remove`
// sorts it before comparing.
QStringList storedNames(StoreFixture &store)
{
    QStringList names;
    for (const Subject &s : store.store().getSubjects())
        names.append(s.name);
    return names;
}

// Returns the subject's stored exam date, or a marker string when no subject has this id. The
// marker keeps a missing subject from comparing equal to `std::nullopt`, which the tests use to
// mean "no date set".
std::optional<QString> storedExamDate(StoreFixture &store, qint64 id)
{
    for (const Subject &s : store.store().getSubjects()) {
        if (s.id == id)
            return s.examDate;
    }
    return QStringLiteral("<no subject>");
}
/// The third line of a subject entry, as the student reads it.
QString examLineText(const QWidget *entry)
{
    auto *line = qobject_cast<ExamCountdownLine *>(findShown(entry, QStringLiteral("subjectEntryExamLine")));
    // A marker string in place of a null pointer lets `QCOMPARE` show what was missing instead of
    // crashing.
    return line ? line->text() : QStringLiteral("<no exam line>");
}
} // namespace

class TestSubjectManageScreen : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by `openScreen()` in each test and released in `cleanup()`; holds the app, its store
    // and its navigator.
    std::unique_ptr<UiFixture> f;
    // Borrowed pointer to the management screen, valid only while `f` lives; `cleanup` clears it
    // together with the fixture.
    QWidget *screen = nullptr;

    // Tests call this themselves rather than through `init`, so they can seed the store before the
    // screen is shown.
    void openScreen() { f = std::make_unique<UiFixture>(Today9); }

    // Opens the management screen from the home screen, as a student does.
    bool showScreen()
    {
        // Fails when the app does not start or the manage button cannot be tapped; the second
        // check is skipped if the first fails.
        if (!f->started() || !tapChild(f->home(), QStringLiteral("manageSubjectsButton")))
            return false;
        // The screen must now be the navigator's top page; checking its object name makes sure the
        // button pushed this screen and not some other page.
        screen = f->nav()->top();
        return screen && screen->objectName() == QLatin1String("subjectManageScreen");
    }

    // The home screen does no work while covered; it catches up once the student is back on it.
    QWidget *homeAfterReturn()
    {
        // Popping back to the root is what triggers the home screen's catch-up, so the cards are
        // counted after the pop and not before.
        f->nav()->popToRoot();
        return f->home();
    }

    QWidget *entry(qint64 id) const
    {
        // Null when no entry carries this `subjectId`; `remove` and `entriesUpdateInPlace` rely on
        // that to detect a removed entry.
        return findWithProperty(screen, QStringLiteral("subjectEntry"), "subjectId", id);
    }

private Q_SLOTS:
    void cleanup()
    {
        screen = nullptr;
        // Releases the whole app between tests; `screen` was cleared first because it points into
        // widgets this releases.
        f.reset();
    }

    void add_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("fieldAfter");
        // Each row gives the text typed, whether Return or the add button submits it, the names
        // expected in the store, and what the field must hold afterwards. A stored name clears the
        // field; a blank one leaves it as typed, spaces included.
        QTest::newRow("button") << "民法" << false << strings({ "民法" }) << "";
        QTest::newRow("enter key") << "民法" << true << strings({ "民法" }) << "";
        QTest::newRow("trimmed") << "  民法  " << false << strings({ "民法" }) << "";
        QTest::newRow("spaces only do nothing") << "   " << false << QStringList() << "   ";
        QTest::newRow("empty does nothing") << "" << true << QStringList() << "";
    }

    void add()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QStringList, stored);
        openScreen();
        QVERIFY(showScreen());
        // Before anything is added, the screen shows its empty-list label.
        QCOMPARE(labelText(screen, QStringLiteral("subjectsEmptyLabel")),
                 QStringLiteral("暂无科目，请先添加"));

        QVERIFY(typeInto(screen, QStringLiteral("newSubjectField"), typed));
        if (enter)
            QTest::keyClick(findShown(screen, QStringLiteral("newSubjectField")), Qt::Key_Return);
        else
            QVERIFY(tapChild(screen, QStringLiteral("addSubjectButton")));

        // The `trimmed` row shows that surrounding spaces are dropped before storing: "  民法  " is
        // stored as "民法".
        QCOMPARE(storedNames(f->store()), stored);
        QTEST(qobject_cast<QLineEdit *>(findShown(screen, QStringLiteral("newSubjectField")))->text(),
              "fieldAfter");
        const QList<QWidget *> entries = findAllShown(screen, QStringLiteral("subjectEntry"));
        QCOMPARE(entries.size(), stored.size());
        // The empty label appears exactly when the store holds no subject.
        QCOMPARE(findShown(screen, QStringLiteral("subjectsEmptyLabel")) != nullptr, stored.isEmpty());
        if (!stored.isEmpty()) {
            QCOMPARE(labelText(entries[0], QStringLiteral("subjectEntryName")), stored[0]);
            // The created-on line uses the date of the fixed clock.
            QCOMPARE(labelText(entries[0], QStringLiteral("subjectEntryCreated")),
                     QStringLiteral("创建于 2026-03-05"));
        }
        // The home screen follows without a tab switch.
        QCOMPARE(findAllShown(homeAfterReturn(), QStringLiteral("subjectCard")).size(), stored.size());
    }

    // A change updates the entries in place: the entries of other subjects are the same widgets, so
    // nothing is rebuilt and focus stays where it was; the buttons act on the subject as shown now.
    void entriesUpdateInPlace()
    {
        openScreen();
        StoreFixture &s = f->store();
        // Moving the clock a minute between adds gives each subject a distinct creation time, so
        // the display order is fixed.
        const qint64 civil = s.addSubject(QStringLiteral("民法"));
        s.setNow(s.now().addSecs(60));
        const qint64 criminal = s.addSubject(QStringLiteral("刑法"));
        QVERIFY(showScreen());
        // `QPointer`s go null if their widget is deleted, so a rebuilt entry fails the identity
        // checks below instead of leaving a dangling pointer.
        QPointer<QWidget> civilEntry = entry(civil);
        QPointer<QWidget> criminalEntry = entry(criminal);
        QVERIFY(civilEntry && criminalEntry);
        QWidget *focused = findShown(criminalEntry, QStringLiteral("renameButton"));
        focused->setFocus(Qt::TabFocusReason);

        // The rename and the new subject are made straight in the store, then `refresh()` brings
        // the screen up to date, as a change made elsewhere in the app would.
        s.store().updateSubjectName(civil, QStringLiteral("民法学"));
        s.setNow(s.now().addSecs(60));
        const qint64 history = s.addSubject(QStringLiteral("历史"));
        f->refresh();
        QCOMPARE(entry(civil), civilEntry.data());
        QCOMPARE(entry(criminal), criminalEntry.data());
        QCOMPARE(labelText(civilEntry, QStringLiteral("subjectEntryName")), QStringLiteral("民法学"));
        // Focus stayed on the other subject's rename button through the refresh.
        QCOMPARE(QApplication::focusWidget(), focused);
        QStringList shown;
        QLayout *rows = screen->findChild<QWidget *>(QStringLiteral("subjectManageList"))->layout();
        for (int i = 0; i < rows->count(); ++i)
            shown.append(labelText(rows->itemAt(i)->widget(), QStringLiteral("subjectEntryName")));
        // Rows run newest first: 历史 (created at +120 s), 刑法 (+60 s), 民法学 (the first subject, now
        // renamed).
        QCOMPARE(shown, strings({ "历史", "刑法", "民法学" }));

        // The rename dialog starts from the name shown now, not from the one the entry was made with.
        QString preset;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            preset = qobject_cast<QLineEdit *>(findShown(dialog, QStringLiteral("renameField")))->text();
            dialog->close();
        });
        QVERIFY(tapChild(civilEntry, QStringLiteral("renameButton")));
        QVERIFY(driver.done());
        QCOMPARE(preset, QStringLiteral("民法学"));

        // Deleting also goes through the store, and after the refresh only that entry is gone
        // while the others remain the same widgets.
        s.store().deleteSubject(history);
        f->refresh();
        QVERIFY(!entry(history));
        QCOMPARE(entry(civil), civilEntry.data());
    }

    void sameNameTwice()
    {
        openScreen();
        QVERIFY(showScreen());
        // The same name is submitted twice; the store keeps both, and each gets its own entry.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(typeInto(screen, QStringLiteral("newSubjectField"), QStringLiteral("民法")));
            QVERIFY(tapChild(screen, QStringLiteral("addSubjectButton")));
        }
        QCOMPARE(storedNames(f->store()), (QStringList { QStringLiteral("民法"), QStringLiteral("民法") }));
        QCOMPARE(findAllShown(screen, QStringLiteral("subjectEntry")).size(), 2);
    }

    void failedAddKeepsTheName()
    {
        openScreen();
        QVERIFY(showScreen());
        // Closing the underlying store makes the add fail, which exercises the error path.
        f->store().store().close();
        QVERIFY(typeInto(screen, QStringLiteral("newSubjectField"), QStringLiteral("民法")));
        QVERIFY(tapChild(screen, QStringLiteral("addSubjectButton")));

        SnackBar *bar = SnackBar::current(f->app());
        QVERIFY(bar);
        // The snack bar's text begins with the add-failed prefix and goes on with the error; the
        // full text is printed if the check fails.
        QVERIFY2(bar->text().startsWith(QStringLiteral("添加失败: ")), qPrintable(bar->text()));
        // The typed name stays in the field, so the student can retry without retyping.
        QCOMPARE(qobject_cast<QLineEdit *>(findShown(screen, QStringLiteral("newSubjectField")))->text(),
                 QStringLiteral("民法"));
    }

    void examLine_data()
    {
        QTest::addColumn<QString>("examDate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("teal");
        // Day counts come from the fixed 2026-03-05: 2026-03-08 is 3 days ahead, and 2026-02-03 is
        // 28 days to 2026-03-03 plus 2 more, so 30 days past. The icon turns teal whenever any
        // date string is stored, even one that cannot be counted.
        QTest::newRow("no date") << QString() << "考试时间未设置" << false;
        QTest::newRow("in 3 days") << "2026-03-08"
                                   << "距考试还有 3 天（2026-03-08）" << true;
        QTest::newRow("tomorrow") << "2026-03-06"
                                  << "明天考试（2026-03-06）" << true;
        QTest::newRow("today") << "2026-03-05"
                               << "今天考试（2026-03-05）" << true;
        QTest::newRow("passed") << "2026-02-03"
                                << "考试已过 30 天（2026-02-03）" << true;
        // A stored date too short to count still shows as stored.
        QTest::newRow("short date") << "2026-3-8"
                                    << "考试时间未设置（2026-3-8）" << true;
    }

    void examLine()
    {
        QFETCH(QString, examDate);
        QFETCH(bool, teal);
        openScreen();
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        // A null `examDate` means the date is never written, which is distinct from writing an
        // empty string.
        if (!examDate.isNull())
            f->store().store().updateSubjectExamDate(id, examDate);
        QVERIFY(showScreen());

        QWidget *row = entry(id);
        QVERIFY(row);
        QTEST(examLineText(row), "text");
        auto *icon = qobject_cast<IconLabel *>(findShown(row, QStringLiteral("subjectEntryExamIcon")));
        QVERIFY(icon);
        // `teal` is true exactly when the icon has this colour.
        QCOMPARE(icon->color() == QColor(0x00, 0x96, 0x88), teal);
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        // Each row gives the text typed, how the dialog is left (a button's object name, "enter",
        // or empty for a tap outside), and the name expected afterwards. Only a save with
        // non-blank text changes the name; blank text keeps the old one.
        QTest::newRow("saved, trimmed") << "  刑法 "
                                        << "dialogSave"
                                        << "刑法";
        QTest::newRow("saved empty keeps the name") << "   "
                                                    << "dialogSave"
                                                    << "民法";
        QTest::newRow("cancelled") << "刑法"
                                   << "dialogCancel"
                                   << "民法";
        QTest::newRow("dismissed beside the dialog") << "刑法"
                                                     << ""
                                                     << "民法";
        QTest::newRow("enter saves") << "商法"
                                     << "enter"
                                     << "商法";
    }

    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        openScreen();
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(showScreen());

        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("renameSubjectDialog"));
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("重命名科目"));
            auto *field = qobject_cast<QLineEdit *>(findShown(dialog, QStringLiteral("renameField")));
            QVERIFY(field);
            // The field starts filled with the current name.
            QCOMPARE(field->text(), QStringLiteral("民法"));
            QVERIFY(typeInto(dialog, QStringLiteral("renameField"), typed));
            if (answer.isEmpty())
                tapOutside(dialog);
            else if (answer == QLatin1String("enter"))
                QTest::keyClick(field, Qt::Key_Return);
            else
                QVERIFY(tapChild(dialog, answer));
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("renameButton")));
        QVERIFY(driver.done());

        QFETCH(QString, name);
        // The result must agree in three places: the store, the screen's entry and the home card.
        QCOMPARE(storedNames(f->store()), QStringList { name });
        QCOMPARE(labelText(entry(id), QStringLiteral("subjectEntryName")), name);
        QCOMPARE(
            labelText(findWithProperty(homeAfterReturn(), QStringLiteral("subjectCard"), "subjectId", id),
                      QStringLiteral("subjectCardName")),
            name);
    }

    void pickDate_data()
    {
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QString>("stored");
        // An invalid `QDate` marks the row where the picker is dismissed without a choice, and
        // nothing is stored for it.
        QTest::newRow("7 June") << QDate(2026, 6, 7) << "2026-06-07";
        QTest::newRow("12 November") << QDate(2026, 11, 12) << "2026-11-12";
        QTest::newRow("dismissed") << QDate() << "";
    }

    void pickDate()
    {
        QFETCH(QDate, picked);
        QFETCH(QString, stored);
        openScreen();
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(showScreen());

        // Without a date the picker opens at once, on today, within last year to five years on.
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("datePickerDialog"));
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                     QStringLiteral("选择「民法」的考试日期"));
            auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
            QVERIFY(calendar);
            QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 5));
            // From today, 2026-03-05, the range runs from 1 January 2025 to 1 January 2031.
            QCOMPARE(calendar->minimumDate(), QDate(2025, 1, 1));
            QCOMPARE(calendar->maximumDate(), QDate(2031, 1, 1));
            if (!picked.isValid()) {
                tapOutside(dialog);
                return;
            }
            calendar->setSelectedDate(picked);
            QVERIFY(tapChild(dialog, QStringLiteral("datePickerOk")));
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("examDateButton")));
        QVERIFY(driver.done());

        if (stored.isEmpty()) {
            QCOMPARE(storedExamDate(f->store(), id), std::nullopt);
            QCOMPARE(examLineText(entry(id)), QStringLiteral("考试时间未设置"));
            return;
        }
        // A picked date is stored as yyyy-MM-dd.
        QCOMPARE(storedExamDate(f->store(), id), std::optional<QString>(stored));
        // The exam line ends with the stored date in full-width brackets, and the home card gains
        // its countdown chip.
        QVERIFY(examLineText(entry(id)).endsWith(QStringLiteral("（%1）").arg(stored)));
        QWidget *card = findWithProperty(homeAfterReturn(), QStringLiteral("subjectCard"), "subjectId", id);
        QVERIFY(findShown(card, QStringLiteral("examCountdownChip")));
    }

    void existingDate_data()
    {
        QTest::addColumn<QString>("examDate");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QDate>("pickerStart");
        QTest::addColumn<QString>("after");
        // Each row gives the stored date, the button tapped in the existing-date dialog (empty
        // means a tap outside), the date the picker should open on (invalid when no picker opens),
        // and the date stored afterwards. The picker's start falls back to today for an unreadable
        // date and is clamped to the range's last day, 2031-01-01, for a later one.
        QTest::newRow("clear") << "2026-03-08"
                               << "examDateClear" << QDate() << "";
        QTest::newRow("cancel") << "2026-03-08"
                                << "dialogCancel" << QDate() << "2026-03-08";
        QTest::newRow("dismissed") << "2026-03-08"
                                   << "" << QDate() << "2026-03-08";
        QTest::newRow("edit starts on the stored date")
            << "2026-03-08"
            << "examDateEdit" << QDate(2026, 3, 8) << "2026-04-01";
        QTest::newRow("edit of an unreadable date starts today")
            << "2026-13-45"
            << "examDateEdit" << QDate(2026, 3, 5) << "2026-04-01";
        QTest::newRow("edit of a far date starts on the last one")
            << "2040-01-01"
            << "examDateEdit" << QDate(2031, 1, 1) << "2026-04-01";
    }

    void existingDate()
    {
        QFETCH(QString, examDate);
        QFETCH(QString, answer);
        QFETCH(QDate, pickerStart);
        QFETCH(QString, after);
        openScreen();
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        f->store().store().updateSubjectExamDate(id, examDate);
        QVERIFY(showScreen());

        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("examDateDialog"));
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("「民法」考试时间"));
            // Only this date gives a known count: 3 days after 2026-03-05.
            if (examDate == QLatin1String("2026-03-08"))
                QCOMPARE(labelText(dialog, QStringLiteral("dialogMessage")),
                         QStringLiteral("当前：2026-03-08（距考试还有 3 天）"));
            if (answer.isEmpty())
                tapOutside(dialog);
            else
                QVERIFY(tapChild(dialog, answer));
        });
        // A second step is queued only for the edit rows, because only the edit button goes on to
        // open the date picker.
        if (pickerStart.isValid()) {
            driver.then([&](QWidget *dialog) {
                auto *calendar = dialog->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
                QVERIFY(calendar);
                QCOMPARE(calendar->selectedDate(), pickerStart);
                calendar->setSelectedDate(QDate(2026, 4, 1));
                QVERIFY(tapChild(dialog, QStringLiteral("datePickerOk")));
            });
        }
        QVERIFY(tapChild(entry(id), QStringLiteral("examDateButton")));
        QVERIFY(driver.done());

        // An empty `after` means the date was cleared, so the store must report no date.
        const std::optional<QString> expected
            = after.isEmpty() ? std::nullopt : std::optional<QString>(after);
        QCOMPARE(storedExamDate(f->store(), id), expected);
        if (after.isEmpty()) {
            QCOMPARE(examLineText(entry(id)), QStringLiteral("考试时间未设置"));
        }
        QWidget *card = findWithProperty(homeAfterReturn(), QStringLiteral("subjectCard"), "subjectId", id);
        QVERIFY(card);
        // The countdown chip shows exactly when a date remains.
        QCOMPARE(findShown(card, QStringLiteral("examCountdownChip")) != nullptr, !after.isEmpty());
    }

    // A name holding "%1" must show as typed in every message (a chained arg() would expand it).
    void namesWithPlaceholders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("%1") << QStringLiteral("%1");
        QTest::newRow("%2") << QStringLiteral("%2");
        QTest::newRow("%L1") << QStringLiteral("%L1");
        QTest::newRow("several") << QStringLiteral("a%1b%2");
    }
    void namesWithPlaceholders()
    {
        QFETCH(QString, name);
        openScreen();
        const qint64 id = f->store().addSubject(name);
        QVERIFY(showScreen());
        // Home shows the name verbatim.
        QCOMPARE(labelText(findWithProperty(f->home(), QStringLiteral("subjectCard"), "subjectId", id),
                           QStringLiteral("subjectCardName")),
                 name);

        ModalDriver picker;
        picker.then([&](QWidget *dialog) {
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                     QStringLiteral("选择「") + name + QStringLiteral("」的考试日期"));
            // No date was set, so this tap opens the picker, and OK stores today. That makes the
            // next tap on the same button open the existing-date dialog.
            QVERIFY(tapChild(dialog, QStringLiteral("datePickerOk")));
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("examDateButton")));
        QVERIFY(picker.done());

        ModalDriver existing;
        existing.then([&](QWidget *dialog) {
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                     QStringLiteral("「") + name + QStringLiteral("」考试时间"));
            tapOutside(dialog);
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("examDateButton")));
        QVERIFY(existing.done());

        ModalDriver confirm;
        confirm.then([&](QWidget *dialog) {
            QCOMPARE(
                labelText(dialog, QStringLiteral("dialogMessage")),
                QStringLiteral("确定删除「") + name
                    + QStringLiteral("」吗？\n该科目下的所有题目、答题记录和错题都会被删除，且无法恢复。"));
            tapOutside(dialog);
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("deleteButton")));
        QVERIFY(confirm.done());

        // One question is added first, because sharing refuses a subject with no questions; the
        // suggested file name then carries the count, 1.
        f->store().addEssay(id);
        ModalDriver save;
        save.then([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                     name + QStringLiteral("-1题.qorvel"));
            // Rejecting the dialog means nothing is written.
            dialog->reject();
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("shareButton")));
        QVERIFY(save.done());
    }

    void remove_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        // Only an explicit confirm deletes; cancelling and tapping outside both keep the subject.
        QTest::newRow("confirmed") << "dialogConfirm" << true;
        QTest::newRow("cancelled") << "dialogCancel" << false;
        QTest::newRow("dismissed") << "" << false;
    }

    void remove()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        openScreen();
        const qint64 keep = f->store().addSubject(QStringLiteral("刑法"));
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        f->store().addEssay(id);
        // Each subject gets one question, so the count below shows that deleting removes only the
        // deleted subject's question: 1 is left after a delete, 2 otherwise.
        f->store().addEssay(keep);
        QVERIFY(showScreen());

        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("删除科目"));
            QCOMPARE(labelText(dialog, QStringLiteral("dialogMessage")),
                     QStringLiteral(
                         "确定删除「民法」吗？\n该科目下的所有题目、答题记录和错题都会被删除，且无法恢复。"));
            // The confirm button carries the danger style.
            QCOMPARE(findShown(dialog, QStringLiteral("dialogConfirm"))->property("variant").toString(),
                     QStringLiteral("danger"));
            if (answer.isEmpty())
                tapOutside(dialog);
            else
                QVERIFY(tapChild(dialog, answer));
        });
        QVERIFY(tapChild(entry(id), QStringLiteral("deleteButton")));
        QVERIFY(driver.done());

        QStringList names = storedNames(f->store());
        // Both lists are sorted, so the check does not depend on the order the store returns.
        names.sort();
        QStringList expected = { QStringLiteral("刑法") };
        if (!deleted)
            expected.append(QStringLiteral("民法"));
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(),
                 deleted ? 1 : 2);
        QCOMPARE(entry(id) == nullptr, deleted);

        // The picker lists what is left.
        QStringList listed;
        ModalDriver picker;
        picker.then([&](QWidget *sheet) {
            for (QWidget *w : findAllShown(sheet, QStringLiteral("pickerSubject")))
                listed.append(w->property("subjectId").toString());
            tapOutside(sheet);
        });
        // The picker is opened straight from the screen, to see that it no longer offers a deleted
        // subject.
        showSubjectPickerDialog(screen, QStringLiteral("选择科目"));
        QVERIFY(picker.done());
        QCOMPARE(listed.contains(QString::number(id)), !deleted);
        QCOMPARE(findWithProperty(homeAfterReturn(), QStringLiteral("subjectCard"), "subjectId", id)
                     == nullptr,
                 deleted);
    }

    void shareOfAnEmptySubjectIsRefused()
    {
        openScreen();
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(showScreen());
        QVERIFY(tapChild(entry(id), QStringLiteral("shareButton")));
        SnackBar *bar = SnackBar::current(f->app());
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("该科目还没有题目，先录几道再分享吧"));
        // The navigator's top is still this screen: the refusal opened nothing and only showed a
        // snack bar.
        QCOMPARE(f->nav()->top(), screen);
    }
};

TARNVIK_UI_TEST_MAIN(TestSubjectManageScreen)
#include "tst_subject_manage_screen.moc"
