/*
 * Drives the class-note screen, where each entry marks its answers with 【】. The tests check how
 * entries grow, shrink and take brackets, and how entries with a closed 【】 pair become numbered
 * questions on the paste-import screen while unmarked ones stay behind. They also cover the exam
 * strip that follows the store, and the confirmation shown when leaving unsaved notes. The helpers
 * find shown widgets by object name. Each test gets a fresh UiFixture from init() and drops it in
 * cleanup(), so no store data or navigator depth carries over between tests.
 */
#include "app.h"
#include "app_state.h"
#include "screens/class_note_screen.h"
#include "screens/text_paste_import_screen.h"
#include "ui_fixture.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {
// Picks the index-th shown entry editor in screen order. An index past the end gives nullptr
// rather than an out-of-range access, so type() can report which entry was missing.
QPlainTextEdit *entry(const QWidget *screen, int index)
{
    const QList<QWidget *> all = findAllShown(screen, QStringLiteral("entryEditor"));
    return index < all.size() ? qobject_cast<QPlainTextEdit *>(all[index]) : nullptr;
}

// Collects one string per shown widget with the given name, in the order findAllShown returns
// them. Labels give their text and plain-text editors give their contents. Widgets of any other
// type are skipped, so the result can be shorter than the match list.
QStringList texts(const QWidget *screen, const QString &name)
{
    QStringList out;
    for (QWidget *w : findAllShown(screen, name)) {
        if (auto *l = qobject_cast<QLabel *>(w))
            out.append(l->text());
        else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            out.append(e->toPlainText());
    }
    return out;
}

// Returns an empty string when no snack bar is current for the window, so a comparison fails on
// the text instead of dereferencing null.
QString snackText(QWidget *window)
{
    SnackBar *bar = SnackBar::current(window);
    return bar ? bar->text() : QString();
}
} // namespace

class TestClassNoteScreen : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() for every test and reset by cleanup(), so each test starts from a new
    // store and a navigator at its root.
    std::unique_ptr<UiFixture> f;

    // Returns nullptr when the navigator's top after opening is not a ClassNoteScreen, so callers
    // QVERIFY the result or use it directly.
    ClassNoteScreen *open()
    {
        openClassNoteScreen(f->home());
        return qobject_cast<ClassNoteScreen *>(f->nav()->top());
    }

    /// Types into entry `index` as an input method commits text.
    void type(ClassNoteScreen *screen, int index, const QString &text)
    {
        // Focuses the editor and moves the cursor to the end before inserting, so a second call on
        // the same entry appends to what is already there instead of replacing it.
        QPlainTextEdit *e = entry(screen, index);
        QVERIFY2(e, qPrintable(QStringLiteral("no entry %1").arg(index)));
        e->setFocus();
        e->moveCursor(QTextCursor::End);
        e->insertPlainText(text);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UiFixture>();
        // started() is checked here so that a fixture that failed to start stops the test before
        // any screen is opened.
        QVERIFY(f->started());
    }
    void cleanup() { f.reset(); }

    void generatesIntoThePasteScreen()
    {
        ClassNoteScreen *screen = open();
        QVERIFY(screen);
        type(screen, 0, QStringLiteral("水的沸点是【100】摄氏度"));
        type(screen, 1, QStringLiteral("没有标记的条目"));
        type(screen, 2, QStringLiteral("【北京】是首都，【上海】是最大城市"));
        QCOMPARE(screen->entryCount(), 4); // always one empty entry at the end
        QVERIFY(tapChild(screen, QStringLiteral("generateButton")));

        // The generated text reaches the paste screen as its initialText route argument, and that
        // screen then parses it into drafts.
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("TextPasteImportScreen"));
        QCOMPARE(
            f->nav()->topRouteArguments().value(QStringLiteral("initialText")).toString(),
            QStringLiteral("1、水的沸点是（　　）摄氏度\n答案：100\n\n2、（　　）是首都，（　　）是最大城市\n"
                           "答案：①北京\n②上海\n"));
        auto *paste = qobject_cast<TextPasteImportScreen *>(f->nav()->top());
        // QTRY runs the event loop until the paste screen shows both drafts, because the drafts
        // are not necessarily there right after the push.
        QTRY_COMPARE(paste->draftCount(), 2);
        QCOMPARE(texts(paste, QStringLiteral("draftAnswer")),
                 QStringList({ QStringLiteral("100"), QStringLiteral("①北京\n②上海") }));
        QVERIFY(!findShown(paste, QStringLiteral("ocrWarning")));
        // The snack bar counts the one unmarked entry that was left out of the generated text.
        QCOMPARE(snackText(f->app()), QStringLiteral("有 1 条没标【】未计入，已留在速记页"));

        // Back from the untouched paste screen without a question; the notes are all still there.
        QVERIFY(tapChild(paste, QStringLiteral("appBarBack")));
        // Popping the untouched paste screen returns to the same ClassNoteScreen instance, not a
        // rebuilt one.
        QCOMPARE(f->nav()->top(), screen);
        // mid(0, 3) drops the trailing empty entry so that only the three typed texts are
        // compared.
        QCOMPARE(texts(screen, QStringLiteral("entryEditor")).mid(0, 3),
                 QStringList({ QStringLiteral("水的沸点是【100】摄氏度"), QStringLiteral("没有标记的条目"),
                               QStringLiteral("【北京】是首都，【上海】是最大城市") }));
    }

    // Each row leaves nothing convertible. An entry with 【 but no closing 】 counts as unmarked,
    // just like plain text.
    void nothingToGenerate_data()
    {
        QTest::addColumn<QStringList>("entries");
        // An empty list types nothing, leaving only the single empty entry the screen opens with.
        QTest::newRow("one empty entry") << QStringList();
        QTest::newRow("only unmarked entries") << strings({ "甲", "乙" });
        QTest::newRow("an open bracket without a close") << strings({ "【甲" });
    }
    void nothingToGenerate()
    {
        QFETCH(QStringList, entries);
        ClassNoteScreen *screen = open();
        for (int i = 0; i < entries.size(); ++i)
            type(screen, i, entries[i]);
        // Ctrl+Enter is the same as the button.
        QTest::keyClick(entry(screen, 0), Qt::Key_Return, Qt::ControlModifier);
        // With nothing to convert, the screen stays on top and only shows the hint.
        QCOMPARE(f->nav()->top(), screen);
        QCOMPARE(snackText(f->app()), QStringLiteral("还没有可转换的条目：请把考点用【】括起来"));
    }

    // Typing into the last entry appends a fresh empty one, typing into an earlier entry does not,
    // and the add button appends one. Removing an entry renumbers the rest from 1.
    void entriesGrowAndGo()
    {
        ClassNoteScreen *screen = open();
        // The only entry's cross does nothing.
        QVERIFY(tapChild(screen, QStringLiteral("removeEntryButton")));
        QCOMPARE(screen->entryCount(), 1);
        type(screen, 0, QStringLiteral("甲"));
        QCOMPARE(screen->entryCount(), 2);
        type(screen, 0, QStringLiteral("乙")); // an earlier entry: no new one
        QCOMPARE(screen->entryCount(), 2);
        type(screen, 1, QStringLiteral("丙"));
        QCOMPARE(screen->entryCount(), 3);
        QVERIFY(tapChild(screen, QStringLiteral("addEntryButton")));
        QCOMPARE(screen->entryCount(), 4);

        // Before the removal the entries are 甲乙, 丙 and two empty ones. Removing the first leaves 丙
        // and two empty entries, and they are renumbered 1. to 3.
        tap(findAllShown(screen, QStringLiteral("removeEntryButton"))[0]);
        QCOMPARE(texts(screen, QStringLiteral("entryEditor")),
                 QStringList({ QStringLiteral("丙"), QString(), QString() }));
        QCOMPARE(texts(screen, QStringLiteral("entryNumber")),
                 QStringList({ QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.") }));

        // Enter moves to the next entry instead of breaking the line.
        QTest::keyClick(entry(screen, 0), Qt::Key_Return);
        QCOMPARE(entry(screen, 0)->toPlainText(), QStringLiteral("丙"));
        QCOMPARE(QApplication::focusWidget(), entry(screen, 1));
    }

    void insertsBrackets()
    {
        ClassNoteScreen *screen = open();
        type(screen, 0, QStringLiteral("北京是首都"));
        type(screen, 1, QStringLiteral("上海"));
        // Never focused: at the end.
        QWidget *third = findAllShown(screen, QStringLiteral("noteEntry"))[2];
        // setPlainText fills the editor without focusing it, so the bracket button acts on an
        // entry that has never had focus.
        entry(screen, 2)->setPlainText(QStringLiteral("广州"));
        QVERIFY(tapChild(third, QStringLiteral("insertBracketButton")));
        QCOMPARE(entry(screen, 2)->toPlainText(), QStringLiteral("广州【】"));

        // With the cursor after 是: between, the cursor inside the brackets, ready for the answer.
        QPlainTextEdit *first = entry(screen, 0);
        QTextCursor c = first->textCursor();
        // Position 3 lies after the three characters 北京是. The brackets go in there and the cursor
        // lands at 4, between 【 and 】, so the next insertion fills the answer.
        c.setPosition(3);
        first->setTextCursor(c);
        QVERIFY(tapChild(findAllShown(screen, QStringLiteral("noteEntry"))[0],
                         QStringLiteral("insertBracketButton")));
        QCOMPARE(first->toPlainText(), QStringLiteral("北京是【】首都"));
        QCOMPARE(first->textCursor().position(), 4);
        QVERIFY(!first->textCursor().hasSelection());
        first->insertPlainText(QStringLiteral("中国的"));
        QCOMPARE(first->toPlainText(), QStringLiteral("北京是【中国的】首都"));

        // A selection is kept; the mark goes where the selection began.
        QPlainTextEdit *second = entry(screen, 1);
        c = second->textCursor();
        c.setPosition(2);
        // The anchor stays at 2 and the cursor moves to 0, selecting 上海. The brackets go in at the
        // anchor, giving 上海【】 with the selected text kept.
        c.setPosition(0, QTextCursor::KeepAnchor);
        second->setTextCursor(c);
        QVERIFY(tapChild(findAllShown(screen, QStringLiteral("noteEntry"))[1],
                         QStringLiteral("insertBracketButton")));
        QCOMPARE(second->toPlainText(), QStringLiteral("上海【】"));
    }

    void examStripFollowsTheAppState()
    {
        StoreFixture &s = f->store();
        const QDate today = s.now().date();
        const auto dated = [&](const QString &name, int days) {
            // Adds a subject and sets its exam date to today plus days as an ISO date; a negative
            // days value gives a past date.
            s.store().updateSubjectExamDate(s.addSubject(name), today.addDays(days).toString(Qt::ISODate));
        };
        dated(QStringLiteral("十天后"), 10);
        dated(QStringLiteral("今天"), 0);
        dated(QStringLiteral("五天前"), -5);
        s.addSubject(QStringLiteral("没有日期"));
        f->refresh();
        ClassNoteScreen *screen = open();
        // The strip lists the dated subjects ordered by date, with the past one first and labelled
        // 已考完. The subject with no date is absent.
        QCOMPARE(texts(screen, QStringLiteral("examLabel")),
                 QStringList({ QStringLiteral("五天前 已考完"), QStringLiteral("今天 今天考"),
                               QStringLiteral("十天后 剩10天") }));
        dated(QStringLiteral("明天"), 1);
        dated(QStringLiteral("后天"), 2);
        f->refresh();
        // After two nearer dates are added and the app refreshes, the already open screen lists
        // four labels and 十天后, the furthest date, is no longer among them.
        QCOMPARE(texts(screen, QStringLiteral("examLabel")),
                 QStringList({ QStringLiteral("五天前 已考完"), QStringLiteral("今天 今天考"),
                               QStringLiteral("明天 剩1天"), QStringLiteral("后天 剩2天") }));
    }

    void noStripWithoutExamDates()
    {
        f->store().addSubject(QStringLiteral("没有日期"));
        f->refresh();
        ClassNoteScreen *screen = open();
        // With no subject holding an exam date, the strip is not shown at all.
        QVERIFY(!findShown(screen, QStringLiteral("examStrip")));
    }

    void leavingWithNotesAsks()
    {
        ClassNoteScreen *screen = open();
        type(screen, 0, QStringLiteral("【考点】"));
        // The back press answered with 取消 keeps the screen on top. The second back press, answered
        // with the confirm button, pops to the root.
        ModalDriver driver;
        driver.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("dialogCancel"))); });
        driver.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("dialogConfirm"))); });
        QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
        QCOMPARE(f->nav()->top(), screen);
        QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
        QVERIFY(driver.done());
        QCOMPARE(f->nav()->depth(), 1);
    }

    // The import's picker offers the subject of the nearest coming exam shown on the notes screen,
    // focused so that Enter takes it; once imported, leaving the notes asks no more, until more is
    // typed.
    void importIntoTheShownSubjectThenLeaveFreely()
    {
        StoreFixture &s = f->store();
        const qint64 past = s.addSubject(QStringLiteral("历史"));
        s.store().updateSubjectExamDate(past, QStringLiteral("2026-03-01"));
        // Moving the clock by a minute between additions gives the subjects distinct creation
        // times. 英语 gets no exam date, and 历史's date lies before 政治's.
        s.setNow(s.now().addSecs(60));
        const qint64 politics = s.addSubject(QStringLiteral("政治"));
        s.store().updateSubjectExamDate(politics, QStringLiteral("2026-03-20"));
        s.setNow(s.now().addSecs(60));
        s.addSubject(QStringLiteral("英语"));
        f->refresh();
        ClassNoteScreen *screen = open();
        // The screen reports 政治 as its shown subject, and the picker below is expected to focus
        // the entry for that same subject.
        QCOMPARE(screen->shownSubject(), std::optional<qint64>(politics));
        type(screen, 0, QStringLiteral("水的沸点是【100】摄氏度"));
        QVERIFY(tapChild(screen, QStringLiteral("generateButton")));
        auto *paste = qobject_cast<TextPasteImportScreen *>(f->nav()->top());
        QVERIFY(paste);
        QTRY_COMPARE(paste->draftCount(), 1);

        QVariant focusedSubject;
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            // The picker's focused widget carries the subjectId property that records which
            // subject Enter picked. If nothing is focused, Enter goes to the sheet itself and the
            // QVariant stays empty.
            QWidget *focused = sheet->focusWidget();
            focusedSubject = focused ? focused->property("subjectId") : QVariant();
            QTest::keyClick(focused ? focused : sheet, Qt::Key_Return);
        });
        QVERIFY(tapChild(paste, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        QCOMPARE(focusedSubject.toLongLong(), politics);
        // The single imported question is stored under 政治, the subject that Enter picked.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT subject_id FROM questions")).toLongLong(),
                 politics);
        QCOMPARE(f->nav()->top(), screen);

        // Imported: no question about losing the notes.
        {
            // This driver is given no handlers, so the back press is expected to pop straight to
            // depth 1 without any dialog.
            ModalDriver none;
            QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
            QVERIFY(none.done());
            QCOMPARE(f->nav()->depth(), 1);
        }
    }

    void typedAfterTheImportAsksAgain()
    {
        ClassNoteScreen *screen = open();
        type(screen, 0, QStringLiteral("【考点】"));
        QVERIFY(tapChild(screen, QStringLiteral("generateButton")));
        auto *paste = qobject_cast<TextPasteImportScreen *>(f->nav()->top());
        QTRY_COMPARE(paste->draftCount(), 1);
        ModalDriver driver;
        // The import goes to a new subject created from the picker, typed as 物理 in the create
        // dialog.
        driver.then([](QWidget *sheet) { QVERIFY(tapChild(sheet, QStringLiteral("pickerCreate"))); });
        driver.then([](QWidget *dialog) {
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), QStringLiteral("物理")));
            QVERIFY(tapChild(dialog, QStringLiteral("createSubjectButton")));
        });
        QVERIFY(tapChild(paste, QStringLiteral("importButton")));
        QVERIFY(driver.done());
        QCOMPARE(f->nav()->top(), screen);
        // Typing into entry 1, the trailing empty entry, makes the notes unsaved again, so the
        // next back press asks once more.
        type(screen, 1, QStringLiteral("新的【考点】"));
        ModalDriver asked;
        asked.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("dialogCancel"))); });
        QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
        QVERIFY(asked.done());
        QCOMPARE(f->nav()->top(), screen);
    }
};

TARNVIK_UI_TEST_MAIN(TestClassNoteScreen)
#include "tst_class_note_screen.moc"
