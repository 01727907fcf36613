// The desktop side of the shell: keys, the focus ring, narrow windows and the date picker.
#include "app.h"
#include "main_shell.h"
#include "ui_fixture.h"
#include "widgets/app_dialog.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/exam_countdown.h"
#include "widgets/focus_ring.h"
#include "widgets/list_tile.h"
#include "widgets/navigator.h"
#include "widgets/subject_picker.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextLayout>
#include <QToolButton>

namespace {
// The long name is used by the narrow-window tests, where it cannot fit at 360 pixels and must be
// cut.
const QString LongName = QStringLiteral("中国特色社会主义理论体系概论与马克思主义中国化");

// Returns false when the window does not become active, so every caller wraps the call in QVERIFY.
bool activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

/// Where a key goes when the student presses it: the focused widget, else the active window.
QWidget *keyTarget()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

// Keys go through keyTarget(), so a press reaches the same widget a real key press would reach.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(keyTarget(), key, modifiers);
}

// Maps the widget's origin into the ancestor and keeps the widget's size, giving its rectangle in
// the ancestor's coordinates.
QRect rectIn(const QWidget *w, const QWidget *ancestor)
{
    return { w->mapTo(ancestor, QPoint(0, 0)), w->size() };
}

FocusRing *ringOf(const QWidget *window)
{
    // Only a direct child of the window counts, so a sheet's own ring is kept apart from the main
    // window's ring.
    return window->findChild<FocusRing *>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly);
}

/// The ring is drawn around the control, or inside its edges when there is no room around it.
bool ringMarks(const QWidget *control)
{
    const FocusRing *ring = ringOf(control->window());
    // The test fails unless the ring is shown, FocusRing::target() is this control, and the
    // control's focusVisible property is true.
    if (!ring || !ring->isVisible() || FocusRing::target() != control
        || !control->property("focusVisible").toBool())
        return false;
    // The ring is a direct child of the window, so its geometry is already in window coordinates.
    // The control is mapped into the same coordinates before the two rectangles are compared.
    const QRect c = rectIn(control, control->window());
    const QRect r = ring->geometry();
    // The first check passes for a ring drawn around the control, and the second for a ring drawn
    // inside its edges.
    return r.contains(c) || c.contains(r);
}

/// The lines a wrapped label breaks its text into at `width`, joiners removed.
QStringList wrappedLines(const QLabel *label, int width)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    // Each line gets the same width as it is created, so QTextLayout chooses the break points the
    // way a wrapped label of that width would.
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line's text has U+2060 removed, its no-break spaces turned into plain spaces, and
        // its ends trimmed, so the lines can be compared with plain strings.
        lines.append(label->text()
                         .mid(line.textStart(), line.textLength())
                         .remove(QChar(0x2060))
                         .replace(QChar(QChar::Nbsp), QLatin1Char(' '))
                         .trimmed());
    }
    layout.endLayout();
    return lines;
}

int advance(const QLabel *label, const QString &text)
{
    // Measured with the label's own font metrics, in pixels.
    return label->fontMetrics().horizontalAdvance(text);
}
} // namespace

class TestDesktopShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;

    QWidget *openManage()
    {
        openSubjectManageScreen(f->home());
        return f->nav()->top();
    }

private Q_SLOTS:
    // No init() is defined: each test builds f itself because several add subjects before starting
    // the app.
    void cleanup() { f.reset(); }

    // ---- Keys ----

    void backKeysPopAPushedScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("Alt+Left") << QStringLiteral("alt-left");
        QTest::newRow("mouse back button over a text field") << QStringLiteral("mouse-back");
    }

    void backKeysPopAPushedScreen()
    {
        QFETCH(QString, how);
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QWidget *screen = openManage();
        QCOMPARE(f->nav()->depth(), 2);
        auto *field = findShown(screen, QStringLiteral("newSubjectField"));
        // Focus sits in the new-subject text field, so each back gesture must still work while a
        // text field has focus.
        QCOMPARE(QApplication::focusWidget(), field);

        if (how == QLatin1String("esc"))
            press(Qt::Key_Escape);
        else if (how == QLatin1String("alt-left"))
            press(Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(field, Qt::BackButton);
        QCOMPARE(f->nav()->depth(), 1);
        // At the shell there is nothing left to close.
        press(Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
        QVERIFY(f->app()->isVisible());
    }

    void escapeClosesSheetsAndDialogsFirst_data()
    {
        QTest::addColumn<QString>("modal");
        QTest::newRow("sheet") << QStringLiteral("sheet");
        QTest::newRow("dialog") << QStringLiteral("dialog");
    }

    void escapeClosesSheetsAndDialogsFirst()
    {
        QFETCH(QString, modal);
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QWidget *screen = openManage();

        ModalDriver driver;
        driver.then([](QWidget *modal) {
            QVERIFY(activate(modal));
            press(Qt::Key_Escape);
        });
        // A bottom sheet dismissed by Esc returns an empty optional, and a confirm dialog
        // dismissed by Esc returns false. The screen underneath stays at depth 2 in both cases.
        if (modal == QLatin1String("sheet"))
            QVERIFY(
                !showBottomSheet(screen, { { 1, QStringLiteral("add"), {}, QStringLiteral("甲"), {}, {} } }));
        else
            QVERIFY(!showConfirmDialog(screen, QStringLiteral("删除科目"), QStringLiteral("？"),
                                       QStringLiteral("删除")));
        QVERIFY(driver.done());
        QCOMPARE(f->nav()->depth(), 2);

        // The main window must be active again before the second Esc, which then pops the screen.
        QVERIFY(activate(f->app()));
        press(Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
    }

    void sheetKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("chosen"); // -1: dismissed

        // The sheet holds 甲, 乙, a divider and 丙, with values 0, 1 and 2. Down skips the divider,
        // so two Downs reach 丙. Movement stops at either end, and End jumps to the last entry.
        QTest::newRow("Enter chooses the entry focused on opening") << QList<int> { Qt::Key_Return } << 0;
        QTest::newRow("keypad Enter") << QList<int> { Qt::Key_Enter } << 0;
        QTest::newRow("Down, Enter") << QList<int> { Qt::Key_Down, Qt::Key_Return } << 1;
        QTest::newRow("over the divider, Space")
            << QList<int> { Qt::Key_Down, Qt::Key_Down, Qt::Key_Space } << 2;
        QTest::newRow("Up at the first stays") << QList<int> { Qt::Key_Up, Qt::Key_Return } << 0;
        QTest::newRow("Down past the last stays")
            << QList<int> { Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return } << 2;
        QTest::newRow("End, Up, Enter") << QList<int> { Qt::Key_End, Qt::Key_Up, Qt::Key_Return } << 1;
        QTest::newRow("Esc") << QList<int> { Qt::Key_Down, Qt::Key_Escape } << -1;
    }

    void sheetKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));

        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            QVERIFY(activate(sheet));
            for (int key : keys) {
                // Key_Enter is sent with KeypadModifier, as a keypad Enter key is reported.
                const Qt::KeyboardModifiers mods = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
                press(Qt::Key(key), mods);
            }
        });
        // The result holds the chosen entry's value, or nothing when the sheet is dismissed.
        const std::optional<QVariant> result
            = showBottomSheet(f->home(),
                              { { 0, QStringLiteral("add"), {}, QStringLiteral("甲"), {}, {} },
                                { 1, QStringLiteral("add"), {}, QStringLiteral("乙"), {}, {} },
                                SheetEntry::divider(),
                                { 2, QStringLiteral("add"), {}, QStringLiteral("丙"), {}, {} } });
        QVERIFY(driver.done());
        if (chosen < 0)
            QVERIFY(!result);
        else
            QCOMPARE(result, std::optional<QVariant>(chosen));
    }

    // ---- Focus ----

    void focusRingAroundTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("app-bar gear") << QStringLiteral("manageSubjectsAction");
        QTest::newRow("review card") << QStringLiteral("reviewCard");
        QTest::newRow("quick action card") << QStringLiteral("quickStart");
        QTest::newRow("text button") << QStringLiteral("manageSubjectsButton");
        QTest::newRow("subject card") << QStringLiteral("subjectCard");
        QTest::newRow("tab") << QStringLiteral("tabProfile");
    }

    void focusRingAroundTheFocusedControl()
    {
        QFETCH(QString, control);
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        // Each control under test is then visible without scrolling.
        f->app()->resize(480, 900); // everything in view without scrolling
        QVERIFY(activate(f->app()));
        QWidget *w = findShown(f->app(), control);
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());

        // The Tab press puts the app into keyboard use; focus is then moved straight to the
        // control under test.
        press(Qt::Key_Tab);
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(ringMarks(w));

        // A click puts the mouse in charge: the ring goes, until the next key.
        QTest::mouseClick(findShown(f->home(), QStringLiteral("statTotalAnswered")), Qt::LeftButton);
        QVERIFY(!ringOf(f->app())->isVisible());
        QVERIFY(!w->property("focusVisible").toBool());
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(!ringOf(f->app())->isVisible());
        press(Qt::Key_Shift); // modifiers alone are no keyboard use
        QVERIFY(!ringOf(f->app())->isVisible());
        press(Qt::Key_Tab);
        QVERIFY(FocusRing::target() && ringMarks(FocusRing::target()));
    }

    void tabWalksTheHomeWithTheRingOnEachStop()
    {
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QTRY_VERIFY(findShown(f->home(), QStringLiteral("subjectCard"))->isVisible());
        QStringList stops;
        // Twenty Tab presses collect the distinct stops visited; each press also checks that the
        // ring marks the newly focused widget.
        for (int i = 0; i < 20; ++i) {
            press(Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            QVERIFY(w);
            QVERIFY2(ringMarks(w), qPrintable(w->objectName()));
            if (!stops.contains(w->objectName()))
                stops.append(w->objectName());
        }
        // The tabs are one stop, the selected tab, as in a group of radio buttons; the arrows move
        // between them.
        for (const char *name : { "manageSubjectsAction", "reviewCard", "quickClassNote", "quickImport",
                                  "quickStart", "manageSubjectsButton", "subjectCard", "tabHome" })
            QVERIFY2(stops.contains(QLatin1String(name)), name);
        // From tabHome, Right moves focus to tabWrongBook and also switches the shell to page 1.
        findShown(f->shell(), QStringLiteral("tabHome"))->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("tabWrongBook"));
        QVERIFY(ringMarks(QApplication::focusWidget()));
        QCOMPARE(f->shell()->currentIndex(), 1);
    }

    // Tab follows what the student sees: the subject cards, newest first, come before the tab bar,
    // also a card made after the screen was built.
    void homeTabOrderFollowsTheScreen()
    {
        f = std::make_unique<UiFixture>();
        StoreFixture &s = f->store();
        s.addSubject(QStringLiteral("甲"));
        // The minute steps order the subjects' creation times. 丙 is added after start and appears
        // only after the refresh, yet it still joins the tab order.
        s.setNow(s.now().addSecs(60));
        s.addSubject(QStringLiteral("乙"));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        s.setNow(s.now().addSecs(60));
        s.addSubject(QStringLiteral("丙"));
        f->refresh();
        QTRY_COMPARE(findAllShown(f->home(), QStringLiteral("subjectCard")).size(), 3);
        for (QWidget *card : findAllShown(f->home(), QStringLiteral("subjectCard")))
            QTRY_VERIFY(card->isVisible());
        findShown(f->home(), QStringLiteral("reviewCard"))->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int i = 0; i < 8; ++i) {
            press(Qt::Key_Tab);
            const QWidget *w = QApplication::focusWidget();
            // Subject cards share one object name, so each is identified by its accessibleName,
            // which holds the subject's name.
            stops.append(w->objectName() == QLatin1String("subjectCard") ? w->accessibleName()
                                                                         : w->objectName());
        }
        QCOMPARE(stops,
                 strings({ "quickClassNote", "quickImport", "quickStart", "manageSubjectsButton", "丙", "乙",
                           "甲", "tabHome" }));
    }

    void ringInsideSheetRows()
    {
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        ModalDriver driver;
        driver.then([](QWidget *sheet) {
            QVERIFY(activate(sheet));
            press(Qt::Key_Down);
            auto *row = qobject_cast<ListTile *>(QApplication::focusWidget());
            QVERIFY(row);
            QCOMPARE(row->title(), QStringLiteral("乙"));
            QVERIFY(ringMarks(row));
            // The row fills the sheet from edge to edge: the ring lies inside it.
            QVERIFY(rectIn(row, sheet).contains(ringOf(sheet)->geometry()));
            press(Qt::Key_Escape);
        });
        showBottomSheet(
            f->home(),
            { { 0, {}, {}, QStringLiteral("甲"), {}, {} }, { 1, {}, {}, QStringLiteral("乙"), {}, {} } });
        QVERIFY(driver.done());
    }

    void firstTextFieldTakesFocus_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("focused");
        QTest::newRow("subject management") << QStringLiteral("manage") << QStringLiteral("newSubjectField");
        QTest::newRow("create-subject dialog")
            << QStringLiteral("create") << QStringLiteral("createSubjectField");
        QTest::newRow("rename dialog") << QStringLiteral("rename") << QStringLiteral("renameField");
        QTest::newRow("delete dialog: the harmless button")
            << QStringLiteral("delete") << QStringLiteral("dialogCancel");
        QTest::newRow("subject picker: the first entry")
            << QStringLiteral("picker") << QStringLiteral("pickerSubject");
    }

    void firstTextFieldTakesFocus()
    {
        QFETCH(QString, flow);
        QFETCH(QString, focused);
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        if (flow == QLatin1String("manage")) {
            openManage();
            // The manage screen is a pushed screen, not a modal, so its focus is read from the
            // application directly.
            QCOMPARE(QApplication::focusWidget()->objectName(), focused);
            return;
        }
        QString seen;
        ModalDriver driver;
        driver.then([&](QWidget *modal) {
            seen = modal->focusWidget() ? modal->focusWidget()->objectName() : QStringLiteral("<none>");
            modal->close();
        });
        if (flow == QLatin1String("create")) {
            showCreateSubjectDialog(f->home());
        } else if (flow == QLatin1String("picker")) {
            showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        } else {
            // The rename and delete flows start from the buttons on the manage screen's first
            // subject entry.
            QWidget *entry = findShown(openManage(), QStringLiteral("subjectEntry"));
            tapChild(entry,
                     flow == QLatin1String("rename") ? QStringLiteral("renameButton")
                                                     : QStringLiteral("deleteButton"));
        }
        QVERIFY(driver.done());
        QCOMPARE(seen, focused);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("route");
        QTest::newRow("text button 管理")
            << QStringLiteral("manageSubjectsButton") << QStringLiteral("SubjectManageScreen");
        QTest::newRow("icon button in the title bar")
            << QStringLiteral("manageSubjectsAction") << QStringLiteral("SubjectManageScreen");
        QTest::newRow("card") << QStringLiteral("quickImport") << QStringLiteral("ImportScreen");
    }

    // Enter and the keypad's Enter press a focused button as Space does; Ctrl+Enter does not.
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, route);
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        for (const Qt::KeyboardModifiers modifiers :
             { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier) }) {
            QWidget *w = findShown(f->home(), button);
            QVERIFY(w);
            w->setFocus(Qt::TabFocusReason);
            // Nonzero modifiers mark the keypad pass, which sends Key_Enter instead of Key_Return.
            press(modifiers ? Qt::Key_Enter : Qt::Key_Return, modifiers);
            QCOMPARE(f->nav()->topRouteName(), route);
            // popToRoot returns to the home screen, so the second pass starts from the same state
            // as the first.
            f->nav()->popToRoot();
        }
        // Ctrl+Enter stays the screen's main action (cards take any Enter, as before).
        if (button != QLatin1String("quickImport")) {
            findShown(f->home(), button)->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(f->nav()->depth(), 1);
        }
    }

    void enterInDialogs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("取消, focused first") << QStringLiteral("dialogCancel") << false;
        QTest::newRow("删除") << QStringLiteral("dialogConfirm") << true;
    }

    void enterInDialogs()
    {
        QFETCH(QString, button);
        QFETCH(bool, deleted);
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QWidget *manage = openManage();
        bool closedByEnter = false;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QWidget *b = findShown(dialog, button);
            QVERIFY(b);
            b->setFocus(Qt::TabFocusReason);
            // Enter is sent straight to the focused button. If the dialog is still open
            // afterwards, it is closed so that the driver can end and the QVERIFY reports the
            // failure.
            QTest::keyClick(b, Qt::Key_Return);
            closedByEnter = !dialog->isVisible();
            if (!closedByEnter)
                dialog->close();
        });
        QVERIFY(tapChild(findShown(manage, QStringLiteral("subjectEntry")), QStringLiteral("deleteButton")));
        QVERIFY(driver.done());
        QVERIFY(closedByEnter);
        // QTRY waits until the store's subject list is empty after 删除, or confirms that it is
        // still non-empty after 取消.
        QTRY_COMPARE(f->store().store().getSubjects().isEmpty(), deleted);
    }

    // A screen opened through a sheet (a window of its own) gives focus back to the card that opened
    // the sheet: it landed on no visible control.
    void closingAScreenOpenedFromASheetReturnsFocus()
    {
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QWidget *card = findShown(f->home(), QStringLiteral("subjectCard"));
        QVERIFY(card);
        QTRY_VERIFY(card->isVisible());
        card->setFocus(Qt::TabFocusReason);
        bool ringInSheet = false;
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            // Opened from the keyboard or not, the focused entry wears the ring: Enter chooses it.
            QVERIFY(activate(sheet));
            // The cast assumes the sheet is a ModalOverlay. The click at (5, 5) lands inside its
            // panel, which is mouse use, before the ring is checked.
            QTest::mouseClick(qobject_cast<ModalOverlay *>(sheet)->panel(), Qt::LeftButton, {}, QPoint(5, 5));
            ringInSheet = FocusRing::target() && FocusRing::target()->window() == sheet;
            QVERIFY(tapChild(sheet, QStringLiteral("menuManage")));
        });
        // Return on the focused card opens the sheet.
        press(Qt::Key_Return);
        QVERIFY(driver.done());
        QVERIFY(ringInSheet);
        QCOMPARE(f->nav()->depth(), 2);
        QVERIFY(activate(f->app()));
        press(Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
        // After the pop, focus is back on the card that opened the sheet.
        QCOMPARE(QApplication::focusWidget(), card);
    }

    void popGivesFocusBack()
    {
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QWidget *gear = findShown(f->home(), QStringLiteral("manageSubjectsAction"));
        gear->setFocus(Qt::TabFocusReason);
        // Space presses the focused gear, and Esc then pops the screen it pushed, returning focus
        // to the gear.
        press(Qt::Key_Space);
        QCOMPARE(f->nav()->depth(), 2);
        press(Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
        QCOMPARE(QApplication::focusWidget(), gear);
    }

    void focusStaysOnTheSubjectAfterARedraw_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("heirRow"); // the entry whose button has focus afterwards
        QTest::newRow("renamed: its own rename button") << QStringLiteral("renameButton") << 1;
        QTest::newRow("deleted: the next entry's delete button") << QStringLiteral("deleteButton") << 1;
    }

    void focusStaysOnTheSubjectAfterARedraw()
    {
        QFETCH(QString, button);
        QFETCH(int, heirRow);
        f = std::make_unique<UiFixture>();
        for (const char *name : { "刑法", "民法", "宪法" })
            f->store().addSubject(QString::fromUtf8(name));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QWidget *screen = openManage();
        QTRY_VERIFY(findShown(screen, QStringLiteral("subjectEntry"))->isVisible());
        // The button under test belongs to the second of the three entries.
        QWidget *control = findShown(findAllShown(screen, QStringLiteral("subjectEntry")).at(1), button);
        // Tab switches the app to keyboard use before focus is set by code, so the ring is shown.
        press(Qt::Key_Tab);
        control->setFocus(Qt::TabFocusReason);

        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            // With the keyboard only: Enter saves a name; Tab leads from "取消" to "删除".
            QVERIFY(activate(dialog));
            if (button == QLatin1String("renameButton")) {
                QVERIFY(typeInto(dialog, QStringLiteral("renameField"), QStringLiteral("民法总则")));
                press(Qt::Key_Return);
            } else {
                press(Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dialogConfirm"));
                QVERIFY(ringMarks(QApplication::focusWidget()));
                press(Qt::Key_Space);
            }
        });
        // Space presses the focused button, which opens the rename or delete dialog.
        press(Qt::Key_Space);
        QVERIFY(driver.done());
        QVERIFY(activate(f->app()));
        QWidget *heir = findAllShown(screen, QStringLiteral("subjectEntry")).at(heirRow);
        // QTRY waits for the list to be redrawn. Focus must then land on the button of the same
        // name in the heir entry.
        QTRY_COMPARE(QApplication::focusWidget(), findShown(heir, button));
        QVERIFY(ringMarks(QApplication::focusWidget()));
    }

    // ---- Narrow windows ----

    void narrowWindowKeepsEveryRowInsideItsCard()
    {
        f = std::make_unique<UiFixture>();
        StoreFixture &s = f->store();
        const qint64 id = s.addSubject(LongName);
        s.store().updateSubjectExamDate(id, QStringLiteral("2027-01-15"));
        const qint64 english = s.addSubject(QStringLiteral("英语 Reading Comprehension"));
        s.store().updateSubjectExamDate(english, QStringLiteral("2026-02-03"));
        s.addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        f->app()->resize(f->app()->minimumWidth(), 640);
        // The window's minimum width is 360, the narrowest width these checks cover.
        QCOMPARE(f->app()->width(), 360);
        QWidget *screen = openManage();
        QCoreApplication::processEvents();

        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("subjectManageScroll"));
        QVERIFY(scroll);
        const QList<QWidget *> cards = findAllShown(screen, QStringLiteral("subjectEntry"));
        QCOMPARE(cards.size(), 3);
        for (QWidget *card : cards) {
            const QRect inView = rectIn(card, scroll->viewport());
            // The right edge of each card must stay left of the vertical scroll bar's width within
            // the viewport.
            QVERIFY2(inView.left() >= 0
                         && inView.right()
                             < scroll->viewport()->width() - scroll->verticalScrollBar()->width(),
                     "card under the scroll bar or past the edge");
            for (QWidget *child : card->findChildren<QWidget *>()) {
                // Only children visible within the card are checked, and each must lie inside the
                // card's rectangle.
                if (child->isVisibleTo(card))
                    QVERIFY2(card->rect().contains(rectIn(child, card)), qPrintable(child->objectName()));
            }
        }
        // The long name, added first, appears as the third card.
        auto *longName = qobject_cast<ElidedLabel *>(findShown(cards[2], QStringLiteral("subjectEntryName")));
        QVERIFY(longName);
        // Only the drawn text is cut and ends in …; text() keeps the full name, and the tooltip
        // shows it while the name is cut.
        QVERIFY(longName->isElided());
        QVERIFY(longName->shownText().endsWith(QStringLiteral("…")));
        QCOMPARE(longName->toolTip(), LongName);
        QCOMPARE(longName->text(), LongName);
        // The countdown line keeps its full width below the buttons: one line at the narrowest window.
        auto *line
            = qobject_cast<ExamCountdownLine *>(findShown(cards[2], QStringLiteral("subjectEntryExamLine")));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("距考试还有 316 天（2027-01-15）"));
        // A label shorter than two line spacings holds a single line.
        QVERIFY(line->label()->height() < 2 * line->label()->fontMetrics().lineSpacing());

        // Wide, nothing is cut.
        f->app()->resize(1100, 700);
        QCoreApplication::processEvents();
        QVERIFY(!longName->isElided());
        // Once the name fits, the tooltip is cleared.
        QVERIFY(longName->toolTip().isEmpty());
    }

    void cardsKeepTheirEdgesWhenTheListScrolls()
    {
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        f->app()->resize(400, 600);
        QWidget *screen = openManage();
        QCoreApplication::processEvents();
        QWidget *first = findShown(screen, QStringLiteral("subjectEntry"));
        const int width = first->width();
        for (int i = 0; i < 12; ++i)
            f->store().addSubject(QStringLiteral("科目 %1").arg(i));
        f->refresh();
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("subjectManageScroll"));
        // QTRY waits until the list overflows and the scroll bar gains a range. The first card's
        // width must then match the width it had before the list overflowed.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(findShown(screen, QStringLiteral("subjectEntry"))->width(), width);
    }

    void subjectPickerCutsLongNames()
    {
        f = std::make_unique<UiFixture>();
        f->store().addSubject(LongName);
        QVERIFY(f->started());
        f->app()->resize(360, 640);
        ModalDriver driver;
        driver.then([](QWidget *sheet) {
            auto *row = qobject_cast<ListTile *>(findShown(sheet, QStringLiteral("pickerSubject")));
            QVERIFY(row);
            // The row must end inside the sheet, and its cut title must lie within the row, while
            // row->title() keeps the full name.
            QVERIFY(rectIn(row, sheet).right() < sheet->width());
            auto *title = qobject_cast<ElidedLabel *>(findShown(row, QStringLiteral("listTileTitle")));
            QVERIFY(title);
            QVERIFY(title->isElided());
            QVERIFY(row->rect().contains(rectIn(title, row)));
            QCOMPARE(row->title(), LongName);
            sheet->close();
        });
        showSubjectPickerDialog(f->home(), QStringLiteral("选择科目"));
        QVERIFY(driver.done());
    }

    void countdownLineBreaks_data()
    {
        QTest::addColumn<int>("days");
        // The wrap width used is this text's advance plus one pixel: this text just fits, and
        // anything longer overflows.
        QTest::addColumn<QString>("room"); // the text that must just fit on a line
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("room for all") << 30 << QStringLiteral("距考试还有 30 天（2027-01-15）")
                                      << QStringList { QStringLiteral("距考试还有 30 天（2027-01-15）") };
        // With 距考试还有 30 天 just fitting, a plain break would fall before （. The line breaks before
        // the number instead, keeping 30 天（2027-01-15） together.
        QTest::newRow("would break before the bracket: breaks before the number instead")
            << 30 << QStringLiteral("距考试还有 30 天")
            << QStringList { QStringLiteral("距考试还有"), QStringLiteral("30 天（2027-01-15）") };
        QTest::newRow("the date part kept whole")
            << 30 << QStringLiteral("30 天（2027-01")
            << QStringList { QStringLiteral("距考试还有"), QStringLiteral("30 天（2027-01-15）") };
        QTest::newRow("passed exam") << -3 << QStringLiteral("考试已过 3 天")
                                     << QStringList { QStringLiteral("考试已过"),
                                                      QStringLiteral("3 天（2027-01-15）") };
        // 今天考试 is kept on one line together with its date, even though only 今天考试 fits the width.
        QTest::newRow("today's exam never breaks")
            << 0 << QStringLiteral("今天考试") << QStringList { QStringLiteral("今天考试（2027-01-15）") };
    }

    void countdownLineBreaks()
    {
        QFETCH(int, days);
        QFETCH(QString, room);
        ExamCountdownLine line;
        line.set(days, QStringLiteral("2027-01-15"));
        // QTEST compares the result with this row's lines column.
        QTEST(wrappedLines(line.label(), advance(line.label(), room) + 1), "lines");
    }

    // ---- Small things ----

    void scrollsToANewSubject()
    {
        f = std::make_unique<UiFixture>();
        for (int i = 0; i < 20; ++i)
            f->store().addSubject(QStringLiteral("科目 %1").arg(i));
        QVERIFY(f->started());
        f->app()->resize(480, 600);
        QWidget *screen = openManage();
        QCoreApplication::processEvents();
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("subjectManageScroll"));
        // Scrolling to the bottom first means the new subject has to be scrolled into view.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(scroll->verticalScrollBar()->value() > 0);

        QVERIFY(typeInto(screen, QStringLiteral("newSubjectField"), QStringLiteral("新科目")));
        QTest::keyClick(findShown(screen, QStringLiteral("newSubjectField")), Qt::Key_Return);
        QWidget *added = nullptr;
        for (QWidget *e : findAllShown(screen, QStringLiteral("subjectEntry"))) {
            auto *name = qobject_cast<QLabel *>(findShown(e, QStringLiteral("subjectEntryName")));
            if (name && name->text() == QStringLiteral("新科目"))
                added = e;
        }
        QVERIFY(added);
        // QTRY waits until the added entry lies wholly inside the viewport.
        QTRY_VERIFY(scroll->viewport()->rect().contains(rectIn(added, scroll->viewport())));
    }

    void subjectMenuNamesItsSubject()
    {
        f = std::make_unique<UiFixture>();
        f->store().addSubject(QStringLiteral("刑法"));
        f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());
        QString title;
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            title = labelText(sheet, QStringLiteral("sheetTitle"));
            sheet->close();
        });
        // The card at index 1 is 刑法, the subject added first, and the sheet's title names it.
        tap(findAllShown(f->home(), QStringLiteral("subjectCard")).at(1));
        QVERIFY(driver.done());
        QCOMPARE(title, QStringLiteral("刑法"));
    }

    void datePickerHeaderAndJumps()
    {
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QStringList headers;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            auto *year = qobject_cast<QToolButton *>(findShown(dialog, QStringLiteral("datePickerYear")));
            auto *month = qobject_cast<QToolButton *>(findShown(dialog, QStringLiteral("datePickerMonth")));
            auto *prev = qobject_cast<QToolButton *>(findShown(dialog, QStringLiteral("datePickerPrev")));
            auto *next = qobject_cast<QToolButton *>(findShown(dialog, QStringLiteral("datePickerNext")));
            QVERIFY(year && month && prev && next);
            auto header = [&] { headers.append(year->text() + month->text()); };
            // Both arrows must be at least 32 by 32 pixels.
            for (QToolButton *arrow : { prev, next })
                QVERIFY(arrow->width() >= 32 && arrow->height() >= 32);
            header(); // 2026年12月

            tap(next);
            header(); // 2027年1月

            tap(year);
            auto *spin = qobject_cast<QSpinBox *>(findShown(dialog, QStringLiteral("datePickerYearSpin")));
            QVERIFY(spin && spin->isVisible());
            // The year spin box covers 2025 to 2031, the years of the given date range.
            QCOMPARE(spin->minimum(), 2025);
            QCOMPARE(spin->maximum(), 2031);
            spin->setValue(2029);
            // Return in the spin box jumps to the chosen year, hides the spin box and leaves the
            // dialog open.
            QTest::keyClick(spin, Qt::Key_Return);
            QVERIFY(!spin->isVisible());
            QVERIFY(dialog->isVisible());
            header(); // 2029年1月

            auto *months = dialog->findChild<QMenu *>(QStringLiteral("datePickerMonthList"));
            QVERIFY(months);
            QCOMPARE(months->actions().size(), 12);
            // Action 5 is the sixth month, so the header moves to 6月.
            months->actions().at(5)->trigger();
            header(); // 2029年6月

            // At the ends of the range the arrows stop.
            tap(year);
            spin->setValue(2025);
            QTest::keyClick(spin, Qt::Key_Return);
            months->actions().at(0)->trigger();
            header(); // 2025年1月
            // At 2025年1月, the first month of the range, only the forward arrow stays enabled.
            QVERIFY(!prev->isEnabled());
            QVERIFY(next->isEnabled());
            tap(year);
            spin->setValue(2031);
            QTest::keyClick(spin, Qt::Key_Return);
            header(); // 2031年1月 (the last month in range)
            // 2031年1月 holds the range's upper bound, so the forward arrow is disabled there.
            QVERIFY(!next->isEnabled());
            QVERIFY(tapChild(dialog, QStringLiteral("datePickerOk")));
        });
        const std::optional<QDate> picked
            = showDatePickerDialog(f->home(), QDate(2026, 12, 5), QDate(2025, 1, 1), QDate(2031, 1, 1));
        QVERIFY(driver.done());
        QCOMPARE(headers,
                 (QStringList { QStringLiteral("2026年12月"), QStringLiteral("2027年1月"),
                                QStringLiteral("2029年1月"), QStringLiteral("2029年6月"),
                                QStringLiteral("2025年1月"), QStringLiteral("2031年1月") }));
        // The day picked follows the pages shown, within the range.
        QCOMPARE(picked, std::optional<QDate>(QDate(2031, 1, 1)));
    }
};

TARNVIK_UI_TEST_MAIN(TestDesktopShell)
#include "tst_desktop_shell.moc"
