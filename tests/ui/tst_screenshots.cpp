/*
 * Drives the running app through each screen with seeded data and saves one PNG per state, to be
 * looked at by eye. Each slot builds a UiFixture, in most slots through makeApp, and fills its
 * store through StoreFixture before calling started(). It then moves through the screens by taps,
 * key presses and direct calls on the screens. save() grabs a whole window, and modalShot() grabs
 * a dialog that blocks while it is open. cleanup() drops the fixture after every slot, and
 * initTestCase() skips the whole class when no output directory is given. Some slots also check
 * state with QCOMPARE or QVERIFY, so a screen that is not in the expected state fails the slot
 * instead of yielding a misleading picture.
 */
#include "app.h"
#include "app_state.h"
#include "fake_speech.h"
#include "main_shell.h"
#include "native_fakes.h"
#include "platform/clock.h"
#include "platform/native_features.h"
#include "platform/preferences.h"
#include "screens/answer_screen.h"
#include "screens/import_screen.h"
#include "screens/question_edit_screen.h"
#include "screens/question_list_screen.h"
#include "screens/result_screen.h"
#include "screens/voice_quiz_screen.h"
#include "screens/wrong_detail_screen.h"
#include "screens/wrong_list_screen.h"
#include "services/backup_file.h"
#include "services/share_file.h"
#include "share_flow.h"
#include "store/exam_schedule.h"
#include "text/blank_generator.h"
#include "theme/metrics.h"
#include "ui_fixture.h"
#include "widgets/exam_size_sheet.h"
#include "widgets/flow_text_view.h"
#include "widgets/navigator.h"
#include "widgets/pager.h"
#include "widgets/snack_bar.h"
#include "widgets/subject_picker.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

/// Renders each screen with sample data into $TARNVIK_SCREENSHOT_DIR, for looking at the design.
class TestScreenshots : public QObject
{
    Q_OBJECT

private:
    // The directory every save() writes into. It is set once in initTestCase() and shared by all
    // slots.
    QDir out;
    // The app under test, with its store and clock. Each slot rebuilds it, recitationScreens and
    // statisticsScreens twice, and cleanup() destroys it, so no screen, store or navigation state
    // carries from one slot into the next.
    std::unique_ptr<UiFixture> f;

    // Writes w as name + ".png" in out. A failure is reported with the shot's name. QVERIFY2
    // returns only from save() itself, so the calling slot goes on to its next shot.
    void save(QWidget *w, const QString &name)
    {
        // Let layouts settle and new rows show, as they would before the next frame.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The synthetic clicks leave a pointer behind; a still picture shows no hover.
        for (QWidget *child : w->findChildren<QWidget *>()) {
            // Each child still flagged as under the pointer loses the flag, and update() queues a
            // repaint, so the grab below draws it in its plain state.
            if (child->testAttribute(Qt::WA_UnderMouse)) {
                child->setAttribute(Qt::WA_UnderMouse, false);
                child->update();
            }
        }
        // grab() renders the widget and its children into a pixmap. save() on it returns false
        // when the file cannot be written, for example into a read-only directory.
        QVERIFY2(w->grab().save(out.filePath(name + QStringLiteral(".png"))), qPrintable(name));
    }

    // A bank that looks used: subjects with and without exam dates, practice, and reviews due.
    void fill()
    {
        // Every write is stamped by the fixture's clock. at() moves that clock forward one minute
        // per subject, so the five subjects get distinct creation times and any list ordered by
        // time is stable across runs.
        StoreFixture &s = f->store();
        const QDateTime start = s.now();
        auto at = [&](int minutes) { s.setNow(start.addSecs(60 * minutes)); };
        at(0);
        const qint64 politics = s.addSubject(QStringLiteral("马克思主义基本原理"));
        s.store().updateSubjectExamDate(politics, QStringLiteral("2026-03-28"));
        at(1);
        const qint64 law = s.addSubject(QStringLiteral("民法"));
        s.store().updateSubjectExamDate(law, QStringLiteral("2026-03-10"));
        at(2);
        const qint64 english = s.addSubject(QStringLiteral("英语 Reading"));
        s.store().updateSubjectExamDate(english, QStringLiteral("2026-03-06"));
        at(3);
        const qint64 history = s.addSubject(QStringLiteral("中国近现代史纲要"));
        // This exam date lies before the day the fixture usually starts on, so one subject carries
        // an exam that has already passed.
        s.store().updateSubjectExamDate(history, QStringLiteral("2026-02-20"));
        at(4);
        // The fifth subject gets no exam date, no questions and no results.
        s.addSubject(QStringLiteral("高等数学"));
        // Each dated subject gets one saved exam of five new choice questions. i % 3 != 0 marks i
        // = 0 and i = 3 wrong, so every result is 3 of 5 right, with answer A for the right ones
        // and B for the wrong ones.
        for (qint64 id : { politics, law, english, history }) {
            GradeResult exam;
            for (int i = 0; i < 5; ++i) {
                GradedAnswer a;
                a.question.id = s.addChoice(id, QStringLiteral("选择题 %1").arg(i));
                a.isCorrect = i % 3 != 0;
                a.userAnswer = a.isCorrect ? QStringLiteral("A") : QStringLiteral("B");
                exam.answers.append(a);
            }
            s.store().saveExamResult(id, exam);
        }
        // Three essays in the law subject, each recorded as one passed review at the start time,
        // before the clock is moved on.
        for (int i = 0; i < 3; ++i)
            s.store().recordReview(s.addEssay(law, QStringLiteral("问答 %1").arg(i)), { .passed = true });
        // A day later the three recited questions are due.
        s.setNow(start.addDays(1).addSecs(3600));
    }

    // Captures a dialog that open() raises. The callback handed to the driver receives the modal.
    // It lets prepare type or press keys, flushes events, saves the picture, then closes the modal
    // so the flow that opened it can continue. done() is checked afterwards with the shot's name,
    // so a modal that never appeared fails here.
    void modalShot(const QString &name, const std::function<void()> &open,
                   const std::function<void(QWidget *)> &prepare = {})
    {
        ModalDriver driver;
        // The lambda captures name, prepare and this by reference. It must run before modalShot()
        // returns, while they are still alive.
        driver.then([&](QWidget *modal) {
            if (prepare)
                prepare(modal);
            // One event pass after prepare, so typed text or a moved selection is painted before
            // save() grabs.
            QCoreApplication::processEvents();
            save(modal, name);
            modal->close();
        });
        open();
        QVERIFY2(driver.done(), qPrintable(name));
    }

    // Pushes the subject management screen from home and returns the navigator's new top, which is
    // that screen.
    QWidget *manageScreen()
    {
        openSubjectManageScreen(f->home());
        return f->nav()->top();
    }

    // The window at the default size: the offscreen screen is smaller, and the first window fits it.
    void makeApp(const QDateTime &now = QDateTime(QDate(2026, 3, 5), QTime(9, 0)))
    {
        // A fresh fixture whose clock starts at now. The default is nine in the morning of the day
        // most slots share.
        f = std::make_unique<UiFixture>(now);
        // Cleared so that the later resizes to 360 wide and to Metrics::WindowMinWidth are not
        // held back by the window's own minimum size.
        f->app()->setMinimumSize(0, 0);
        f->app()->resize(480, 860);
    }

private Q_SLOTS:
    // An unset or empty TARNVIK_SCREENSHOT_DIR skips the whole class, because QSKIP in
    // initTestCase() skips every slot. Ordinary test runs therefore write no files.
    void initTestCase()
    {
        const QString dir = qEnvironmentVariable("TARNVIK_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("TARNVIK_SCREENSHOT_DIR is not set");
        // mkpath() creates any missing parent directories and also succeeds when the directory
        // already exists.
        QVERIFY(QDir().mkpath(dir));
        out = QDir(dir);
    }

    // Runs after every slot, including a failed or skipped one. It destroys the fixture and with
    // it the window and the store.
    void cleanup() { f.reset(); }

    void emptyScreens()
    {
        // No subjects and no questions: home, the management screen, the create dialog and an
        // empty picker.
        makeApp();
        // Before the first refresh lands: the quiet loading note, no zeros.
        QVERIFY(f->app()->grab().save(out.filePath(QStringLiteral("01a_home_screen_loading.png"))));
        // The loading shot above is grabbed before started() and without save(). save()'s event
        // passes could let the first refresh land before the grab.
        QVERIFY(f->started());
        save(f->app(), QStringLiteral("01_home_screen_empty"));
        save(manageScreen(), QStringLiteral("07_subject_manage_screen_empty"));
        // Back to home, so that both dialogs open over the home screen rather than over the
        // management screen.
        f->nav()->popToRoot();
        modalShot(QStringLiteral("06_create_subject_dialog"), [&] { showCreateSubjectDialog(f->home()); });
        modalShot(QStringLiteral("05b_subject_picker_empty"),
                  [&] { showSubjectPickerDialog(f->home(), QStringLiteral("选择科目")); });
    }

    void filledScreens()
    {
        makeApp();
        fill();
        QVERIFY(f->started());
        save(f->app(), QStringLiteral("02_home_screen"));
        // Using the scroll content's full height as the target scrolls to the bottom.
        // ensureVisible(0, 0) afterwards restores the top for the modal shots that follow.
        auto *scroll = f->home()->findChild<QScrollArea *>(QStringLiteral("homeScroll"));
        scroll->ensureVisible(0, scroll->widget()->height());
        save(f->app(), QStringLiteral("02b_home_screen_scrolled"));
        scroll->ensureVisible(0, 0);

        // The first subject card shown on home. Tapping it raises the subject menu as a modal.
        QWidget *card = findShown(f->home(), QStringLiteral("subjectCard"));
        modalShot(QStringLiteral("03_subject_menu"), [&] { tap(card); });
        // tapChild's result is not checked here. If no quickStart button is shown, no modal opens,
        // and the driver's done() check fails with the shot's name.
        modalShot(QStringLiteral("04_start_sheet"),
                  [&] { tapChild(f->home(), QStringLiteral("quickStart")); });
        modalShot(QStringLiteral("05_subject_picker"),
                  [&] { showSubjectPickerDialog(f->home(), QStringLiteral("导入 12 道题到哪个科目？")); });

        QWidget *manage = manageScreen();
        save(f->app(), QStringLiteral("08_subject_manage_screen"));
        // fill() adds five subjects, so five entries are expected. The count guards the fixed
        // index 3 used below.
        const QList<QWidget *> entries = findAllShown(manage, QStringLiteral("subjectEntry"));
        QCOMPARE(entries.size(), 5);
        QWidget *first = entries[0]; // newest, without an exam date
        // The exam-date dialog is shot from entry 3 and the date picker from entry 0. The two
        // differ in whether an exam date is already set.
        QWidget *dated = entries[3];
        modalShot(QStringLiteral("09_rename_dialog"),
                  [&] { tapChild(first, QStringLiteral("renameButton")); });
        modalShot(QStringLiteral("10_exam_date_dialog"),
                  [&] { tapChild(dated, QStringLiteral("examDateButton")); });
        modalShot(QStringLiteral("11_date_picker"),
                  [&] { tapChild(first, QStringLiteral("examDateButton")); });
        modalShot(QStringLiteral("12_delete_dialog"),
                  [&] { tapChild(first, QStringLiteral("deleteButton")); });
        // No modal is awaited for sharing. The whole window is saved right after the tap, for the
        // message it shows.
        tapChild(first, QStringLiteral("shareButton"));
        save(f->app(), QStringLiteral("13_snack_bar"));

        // Back to home before each pushed screen, so every shot shows a single screen over the
        // shell.
        f->nav()->popToRoot();
        openReviewListScreen(f->home());
        save(f->app(), QStringLiteral("14_review_list_screen_short"));
        f->nav()->popToRoot();
        // Tabs are switched by tapping the shell's named buttons. Home is selected again before
        // the resizes.
        tapChild(f->shell(), QStringLiteral("tabWrongBook"));
        save(f->app(), QStringLiteral("15_tab_wrong_book"));
        tapChild(f->shell(), QStringLiteral("tabProfile"));
        save(f->app(), QStringLiteral("16_tab_profile"));
        tapChild(f->shell(), QStringLiteral("tabHome"));

        // processEvents() after each resize lets the layouts follow the new width before save(),
        // which runs its own passes as well.
        f->app()->resize(1100, 760);
        QCoreApplication::processEvents();
        save(f->app(), QStringLiteral("17_home_screen_wide"));
        f->app()->resize(360, 640);
        QCoreApplication::processEvents();
        save(f->app(), QStringLiteral("18_home_screen_narrow"));
        // The exam-aware schedule on: the sprint on the cards of exams within a week.
        Preferences::setValue(ExamSchedule::EnabledKey, true);
        // The preference is set first, and refresh() rebuilds home from it. A leftover snack bar
        // is hidden so it does not cover the sprint button.
        f->refresh();
        if (QWidget *message = f->app()->findChild<QWidget *>(QStringLiteral("snackBar")))
            message->hide();
        // The slot stops if no sprint button is shown, since the two sprint shots would then show
        // nothing of it.
        QWidget *sprint = findShown(f->home(), QStringLiteral("examSprintButton"));
        QVERIFY(sprint);
        // Scrolled into view at the narrow width, and again after widening, because the button's
        // offset in the scroll area changes with the layout.
        scroll->ensureWidgetVisible(sprint);
        save(f->app(), QStringLiteral("18b_home_screen_exam_sprint_narrow"));
        f->app()->resize(480, 860);
        QCoreApplication::processEvents();
        scroll->ensureWidgetVisible(sprint);
        save(f->app(), QStringLiteral("18c_home_screen_exam_sprint"));
        // Turned off and refreshed so that the remaining shots show the ordinary schedule. The
        // window then goes back to 360 by 640.
        Preferences::setValue(ExamSchedule::EnabledKey, false);
        f->refresh();
        f->app()->resize(360, 640);
        QCoreApplication::processEvents();

        // The narrowest window, long names, a long list, and the keyboard's focus ring.
        f->store().addSubject(QStringLiteral("中国特色社会主义理论体系概论与马克思主义中国化"));
        // A subject with a very long name, added after start. refresh() makes home and the
        // management screen pick it up.
        f->refresh();
        manage = manageScreen();
        save(f->app(), QStringLiteral("19_subject_manage_screen_narrow"));
        // Key events reach the focused widget only in an active window. Three Tabs, sent to the
        // focused widget or to the window when nothing has focus, bring the focus ring onto a
        // visible control.
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->app(),
                            Qt::Key_Tab);
        save(f->app(), QStringLiteral("20_focus_ring_narrow"));
        // The picker at the narrow width, with Down pressed in the sheet to show a highlighted
        // row.
        modalShot(
            QStringLiteral("21_subject_picker_narrow"),
            [&] { showSubjectPickerDialog(f->home(), QStringLiteral("导入 12 道题到哪个科目？")); },
            [](QWidget *sheet) { QTest::keyClick(sheet, Qt::Key_Down); });
        f->nav()->popToRoot();
        // The first subject card shown after the long-named subject was added, for the narrow
        // subject menu.
        QWidget *longCard = findShown(f->home(), QStringLiteral("subjectCard"));
        modalShot(QStringLiteral("22_subject_menu_narrow"), [&] { tap(longCard); });
        // Back to the wide window. manage is reassigned here, but only the whole window is saved.
        f->app()->resize(1100, 760);
        manage = manageScreen();
        save(f->app(), QStringLiteral("23_subject_manage_screen_wide"));
    }

    void importScreens()
    {
        // The fixture is made directly rather than through makeApp(). The window therefore keeps
        // the fixture's own size and minimum until the resize further down.
        f = std::make_unique<UiFixture>(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        fill();
        QVERIFY(f->started());
        openImportScreen(f->home());
        save(f->app(), QStringLiteral("30_import_screen_hub"));

        // A PDF being read: the progress dialog over the hub.
        auto promise = std::make_shared<QPromise<DocumentText>>();
        // The fake answers the document request with the future of a promise the test holds, so
        // progress and completion are driven from here. The shared_ptr keeps the promise alive
        // inside the copied lambda.
        FakeDocuments documents;
        documents.answer = [promise](const QString &) {
            promise->start();
            return promise->future();
        };
        // Installed before importDocument() so the import reaches this fake. It is reset to
        // nullptr below because documents is destroyed at the end of this slot.
        NativeFeatures::setDocuments(&documents);
        auto *hub = qobject_cast<ImportScreen *>(f->nav()->top());
        hub->importDocument(QStringLiteral("/tmp/题库.pdf"));
        // A range of 0 to 40 and a value of 3, with matching text, is what the progress dialog
        // shows in the picture.
        promise->setProgressRange(0, 40);
        promise->setProgressValueAndText(3, QStringLiteral("第 3/40 页"));
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // qWait() runs the event loop for 20 ms, so the progress reaches the dialog before it is
        // grabbed.
        QTest::qWait(20);
        save(dialog, QStringLiteral("31_import_screen_pdf_progress"));
        // Cancel, then poll until no modal is left. finish() afterwards completes the future, so
        // nothing keeps waiting on it.
        QVERIFY(tapChild(dialog, QStringLiteral("pdfProgressCancel")));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        promise->finish();
        NativeFeatures::setDocuments(nullptr);

        // Three numbered items in paste format: a choice with four options and an answer line, an
        // essay whose answer spans two lines, and an essay with a one-line answer.
        const QString bank = QStringLiteral(
            "1、下列关于细胞结构的说法中，正确的是\nA. 细胞膜具有选择透过性\nB. 线粒体是有氧呼吸的主要场所\n"
            "C. 核糖体没有膜结构\nD. 中心体只存在于动物细胞中\n答案：A\n"
            "2、简述光合作用的过程\n答：光反应在类囊体薄膜上进行\n暗反应在叶绿体基质中进行\n"
            "3、民法的基本原则有哪些？\n答案：平等、自愿、公平、诚信、守法与公序良俗、绿色");
        // An empty paste first, then the sample bank. Each paste screen is popped before the next
        // one opens, so the navigator never holds two at once.
        openTextPasteImportScreen(f->home(), QString(), false);
        save(f->app(), QStringLiteral("32_import_screen_paste_empty"));
        f->nav()->pop();
        openTextPasteImportScreen(f->home(), bank, false);
        save(f->app(), QStringLiteral("33_import_screen_paste_drafts"));
        auto *scroll = f->nav()->top()->findChild<QScrollArea *>(QStringLiteral("pasteImportScroll"));
        scroll->ensureVisible(0, scroll->widget()->height());
        save(f->app(), QStringLiteral("34_import_screen_paste_drafts_scrolled"));
        f->nav()->pop();
        // The same text with the last argument set to true, saved as the OCR-warning shot and then
        // narrowed.
        openTextPasteImportScreen(f->home(), bank, true);
        save(f->app(), QStringLiteral("35_import_screen_paste_ocr_warning"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("36_import_screen_paste_narrow"));
        // Back to the metrics' default window size before the class-note shots.
        f->app()->resize(Metrics::WindowWidth, Metrics::WindowHeight);
        f->nav()->popToRoot();

        openClassNoteScreen(f->home());
        QWidget *notes = f->nav()->top();
        // Four entries: three with 【】 marks and one without. The loop below indexes findAllShown()
        // by i, so the screen must show at least four entryEditor widgets.
        const QStringList entries
            = { QStringLiteral("水的沸点是【100】摄氏度"),
                QStringLiteral("【北京】是首都，【上海】是最大城市"), QStringLiteral("没有标记的条目"),
                QStringLiteral("民法的基本原则包括【平等】、【自愿】、【公平】、【诚信】、"
                               "【守法与公序良俗】和【绿色】原则") };
        for (int i = 0; i < entries.size(); ++i) {
            auto *e = qobject_cast<QPlainTextEdit *>(findAllShown(notes, QStringLiteral("entryEditor"))[i]);
            e->setPlainText(entries[i]);
        }
        save(f->app(), QStringLiteral("37_class_note_screen"));
        // Going back from notes that hold text raises a leave dialog, which is shot and then
        // closed without choosing.
        modalShot(QStringLiteral("38_class_note_screen_leave_dialog"),
                  [&] { tapChild(notes, QStringLiteral("appBarBack")); });
        f->nav()->popToRoot();
    }

    // The practice exam, its result and empty states, the wrong book and an entry's detail.
    void practiceScreens()
    {
        makeApp();
        fill();
        StoreFixture &s = f->store();
        // A new subject whose five choices and one essay feed the exam, the result and the wrong
        // book.
        const qint64 civil = s.addSubject(QStringLiteral("民法总则"));
        // Option keys come from the index, so 0 gives A and 3 gives D. The fourth question has
        // three options, A to C.
        const auto choice = [&](const QString &content, const QStringList &options, const QString &answer) {
            OptionMap map;
            for (int i = 0; i < options.size(); ++i)
                map.insert(QString(QChar(u'A' + i)), options[i]);
            return makeChoice(civil, content, map, answer);
        };
        s.store().insertQuestions({
            choice(QStringLiteral("自然人的民事权利能力始于何时？"),
                   { QStringLiteral("受孕时"), QStringLiteral("出生时"), QStringLiteral("年满八周岁时"),
                     QStringLiteral("年满十八周岁时") },
                   QStringLiteral("B")),
            choice(QStringLiteral(
                       "下列关于诉讼时效的说法，正确的是（ ）。当事人对诉讼时效利益的预先放弃是否有效？"),
                   { QStringLiteral("诉讼时效期间可以由当事人约定延长"),
                     QStringLiteral("当事人对诉讼时效利益的预先放弃无效"),
                     QStringLiteral("人民法院可以主动适用诉讼时效的规定"),
                     QStringLiteral("诉讼时效期间一般为一年") },
                   QStringLiteral("B")),
            choice(QStringLiteral("八周岁以上的未成年人是（ ）。"),
                   { QStringLiteral("完全民事行为能力人"), QStringLiteral("限制民事行为能力人"),
                     QStringLiteral("无民事行为能力人"), QStringLiteral("视情况而定") },
                   QStringLiteral("B")),
            choice(
                QStringLiteral("法人的民事权利能力和民事行为能力，从何时产生？"),
                { QStringLiteral("法人成立时"), QStringLiteral("法人登记时"), QStringLiteral("章程通过时") },
                QStringLiteral("A")),
            choice(QStringLiteral("民事法律行为可以采用的形式不包括（ ）。"),
                   { QStringLiteral("书面形式"), QStringLiteral("口头形式"), QStringLiteral("其他形式"),
                     QStringLiteral("强制形式") },
                   QStringLiteral("D")),
        });
        // One essay with a partial review recorded: match rate 65, 3 of 5 points hit, and a short
        // typed answer.
        const qint64 essay
            = s.addEssay(civil, QStringLiteral("简述诚实信用原则的含义"),
                         QStringLiteral("民事主体从事民事活动，应当遵循诚信原则，秉持诚实，恪守承诺。"));
        s.store().recordReview(essay,
                               { .matchRate = 65,
                                 .pointHits = 3,
                                 .pointTotal = 5,
                                 .userAnswer = QStringLiteral("应当诚实守信") });
        // Three subjects for the exam's empty states: one with no questions, one with only essays,
        // and one with choices whose answer is empty plus one essay.
        const qint64 empty = s.addSubject(QStringLiteral("刑法分论"));
        const qint64 essaysOnly = s.addSubject(QStringLiteral("中国近现代史纲要"));
        s.addEssay(essaysOnly);
        s.addEssay(essaysOnly);
        const qint64 missing = s.addSubject(QStringLiteral("英语阅读"));
        s.store().insertQuestions(
            { makeChoice(missing, QStringLiteral("What is the main idea?"),
                         { { QStringLiteral("A"), QStringLiteral("x") } }, QString()),
              makeChoice(missing, QStringLiteral("Which is true?"),
                         { { QStringLiteral("A"), QStringLiteral("y") } }, QString()) });
        s.addEssay(missing);
        // Keys below go to the focused widget, which needs the window to be active.
        QVERIFY(f->started());
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));

        // Finds a subject by id in the loaded app state. An id that is not found yields a default
        // Subject.
        const auto subject = [&](qint64 id) {
            for (const Subject &x : AppState::instance().subjects()) {
                if (x.id == id)
                    return x;
            }
            return Subject();
        };
        // Opens the exam and waits for it to load. A timeout only warns, so the screen is still
        // returned and its shot still saved.
        const auto openExam = [&](qint64 id) {
            openAnswerScreen(f->home(), subject(id));
            auto *screen = qobject_cast<AnswerScreen *>(f->nav()->top());
            if (!QTest::qWaitFor([screen] { return screen->isLoaded(); }))
                qWarning("the exam did not load");
            return screen;
        };
        // Each press first makes the app window active again, since a modal shot in between takes
        // activation. The key then goes to the focused widget, or to the window when nothing has
        // focus.
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
            QApplication::setActiveWindow(f->app());
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->app(), key, mods);
        };

        // An exam on its second question, one option chosen, the next focused from the keyboard.
        AnswerScreen *exam = openExam(civil);
        // B answers the first question, PageDown moves to the second, A answers it, and two Downs
        // move the keyboard focus for the shot.
        press(Qt::Key_B);
        press(Qt::Key_PageDown);
        press(Qt::Key_A);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        save(f->app(), QStringLiteral("40_answer_screen"));
        // The last question. There the submit dialog is opened by its button, and modalShot()
        // closes it without confirming.
        exam->moveTo(4);
        modalShot(QStringLiteral("41_answer_screen_submit_dialog"),
                  [&] { tapChild(exam, QStringLiteral("submitButton")); });
        // Right, wrong, unanswered, right, wrong: a result with both kinds.
        const auto choose = [&](int question, bool right, const QString &correct) {
            // On the given question, taps the first option tile whose key equals correct when
            // right is true, or differs from it when right is false. For example, choose(4, false,
            // "D") taps the first tile that is not D.
            exam->moveTo(question);
            QWidget *page = exam->findChild<Pager *>(QStringLiteral("answerPager"))->currentPage();
            for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("optionTile"))) {
                if ((w->property("optionKey") == correct) == right) {
                    tap(w);
                    return;
                }
            }
        };
        // Questions 0 and 3 are answered right and 1 and 4 wrong, leaving 2 untouched.
        choose(0, true, QStringLiteral("B"));
        choose(1, false, QStringLiteral("B"));
        choose(3, true, QStringLiteral("A"));
        choose(4, false, QStringLiteral("D"));
        // Submit is triggered from the unanswered question by Ctrl+Enter. The driver taps the
        // confirm dialog's confirm button.
        exam->moveTo(2);
        ModalDriver confirm;
        confirm.then([](QWidget *dialog) { tapChild(dialog, QStringLiteral("confirmSubmitButton")); });
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(confirm.done());
        // The result must be on top before its shot is taken. popToRoot() then leaves it.
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ResultScreen"));
        save(f->app(), QStringLiteral("45_result_screen"));
        f->nav()->popToRoot();

        // The three empty subjects, each shot whatever isLoaded() reported.
        openExam(empty);
        save(f->app(), QStringLiteral("42_answer_screen_empty_subject"));
        f->nav()->popToRoot();
        openExam(essaysOnly);
        save(f->app(), QStringLiteral("43_answer_screen_essays_only"));
        f->nav()->popToRoot();
        openExam(missing);
        save(f->app(), QStringLiteral("44_answer_screen_missing_answers"));
        f->nav()->popToRoot();

        tapChild(f->shell(), QStringLiteral("tabWrongBook"));
        save(f->app(), QStringLiteral("46_wrong_list_screen"));
        // Shell page 1 is the wrong book, cast so that its chips can be reached.
        auto *book = qobject_cast<WrongListScreen *>(f->shell()->page(1));
        // Each chip carries its subject id as a property. Only the chip of the civil subject is
        // tapped.
        for (QWidget *c : findAllShown(book, QStringLiteral("subjectChip"))) {
            if (c->property("subjectId").toLongLong() == civil)
                tap(c);
        }
        // The pending status filter is set, then the list is focused and Down picks a row for the
        // filtered shot. Return opens that row's detail.
        tapChild(book, QStringLiteral("statusChipPending"));
        book->findChild<QWidget *>(QStringLiteral("wrongList"))->setFocus();
        press(Qt::Key_Down);
        save(f->app(), QStringLiteral("47_wrong_list_screen_filtered"));
        press(Qt::Key_Return);
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("WrongDetailScreen"));
        save(f->app(), QStringLiteral("48_wrong_detail_screen"));
        f->nav()->popToRoot();
        // Both filters are set back to all before the narrow shot of the full book.
        tapChild(book, QStringLiteral("subjectChipAll"));
        tapChild(book, QStringLiteral("statusChipAll"));
        f->app()->resize(360, 640);
        QCoreApplication::processEvents();
        save(f->app(), QStringLiteral("49_wrong_list_screen_narrow"));
    }

    // Recitation: today's list, a run in blank mode with slots filled and the fill-in dialog open,
    // then keyboard mode before and after submitting.
    void recitationScreens()
    {
        makeApp();
        StoreFixture &s = f->store();
        // Four essays in one subject, with answers of varied length and structure.
        const qint64 law = s.addSubject(QStringLiteral("民法"));
        const QList<std::pair<QString, QString>> items = {
            { QStringLiteral("简述民法的基本原则。"),
              QStringLiteral(
                  "1.平等原则：民事主体在民事活动中的法律地位一律平等。\n2.自愿原则：民事主体按照自己的意思"
                  "设立、变更、终止民事法律关系。\n3.公平原则：合理确定各方的权利和义务。\n4.诚信原则："
                  "秉持诚实，恪守承诺。") },
            { QStringLiteral("什么是民事法律行为？"),
              QStringLiteral("民事法律行为是民事主体通过意思表示设立、变更、终止民事法律关系的行为。") },
            { QStringLiteral("自然人的民事权利能力始于（ ），终于（ ）。"), QStringLiteral("出生，死亡。") },
            { QStringLiteral("试述诉讼时效期间届满的法律后果，以及义务人自愿履行后能否以诉讼时效期间届满为由"
                             "抗辩并请求返还。"),
              QStringLiteral("义务人可以提出不履行义务的抗辩；自愿履行的，不得请求返还。") },
        };
        // Only item 0 gets an explanation, through saveQuestionEdit(), which keeps its content and
        // answer and passes nullopt for the other fields.
        for (int i = 0; i < items.size(); ++i) {
            const qint64 id = s.addEssay(law, items[i].first, items[i].second);
            // The first answer's explanation shows once it is rated and under the typed result.
            if (i == 0)
                s.store().saveQuestionEdit(
                    id,
                    QuestionEdit { items[i].first, items[i].second, std::nullopt,
                                   QStringLiteral("记忆口诀：平等自愿公平诚信，守法公序良俗绿色。前四项是"
                                                  "民法典第四条至第七条的内容，考试常考其含义与适用，"
                                                  "答题时先写原则名称，再写一句含义。"),
                                   std::nullopt });
            // passed is false only for item 1, and item 2 gets a second passed review. The clock
            // then moves three days on before start.
            s.store().recordReview(id, { .passed = i != 1 });
            if (i == 2)
                s.store().recordReview(id, { .passed = true });
        }
        s.setNow(s.now().addDays(3));
        QVERIFY(f->started());

        QVERIFY(tapChild(f->home(), QStringLiteral("reviewCard")));
        save(f->app(), QStringLiteral("50_review_list_screen"));
        // A resize without processEvents() is enough here, because save() runs its own event
        // passes before grabbing.
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("50b_review_list_screen_narrow"));
        f->app()->resize(480, 860);
        // Start-all opens the run whose blank paragraphs are read below. Those paragraphs need at
        // least four blocks, one for each slot the lambdas open.
        QVERIFY(tapChild(f->nav()->top(), QStringLiteral("startAllButton")));
        auto *quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        QVERIFY(quiz);
        auto page = [&] { return quiz->findChild<Pager *>()->currentPage(); };
        auto *view = qobject_cast<FlowTextView *>(findShown(page(), QStringLiteral("blankParagraphs")));
        QVERIFY(view && view->blockCount() >= 4);
        // The first slot of a paragraph.
        auto slotIn = [&](int paragraph) {
            // Returns the first run of the paragraph whose slot is not negative. A paragraph
            // without a slot yields a default FlowRun.
            for (const FlowRun &run : view->runs(paragraph)) {
                if (run.slot >= 0)
                    return run;
            }
            return FlowRun();
        };
        // Clicks the centre of that slot's rectangle, which raises the fill-in dialog.
        auto open = [&](int paragraph) {
            QTest::mouseClick(view, Qt::LeftButton, {}, view->slotRect(slotIn(paragraph).slot).center());
        };
        // One slot right, one wrong, one looked up; the rest untouched.
        auto answer = [&](int paragraph, const QString &typed, const QString &button) {
            // Types into blankField and taps the given button inside the driver, so the tap closes
            // the dialog before done() is checked.
            ModalDriver driver;
            driver.then([&](QWidget *dialog) {
                typeInto(dialog, QStringLiteral("blankField"), typed);
                tapChild(dialog, button);
            });
            open(paragraph);
            QVERIFY(driver.done());
        };
        // The first answer's blank tokens, rebuilt with the quiz's hint level and a seed taken
        // from the current clock. They give the text that the first slot expects.
        const QList<BlankParagraph> tokens = BlankGenerator::blankTokensFor(
            items[0].second, quiz->hintLevel(),
            BlankGenerator::blankSeed(Clock::now().toMSecsSinceEpoch(), 0, 0));
        // Paragraph 0 gets its right text. Paragraph 1 gets one repeated character as long as the
        // slot's text, so it is wrong but the same length. Paragraph 2 is left empty and peeked.
        answer(0, tokens[0].at(slotIn(0).slot & 0xFFFF).text, QStringLiteral("blankConfirm"));
        answer(1, QString(slotIn(1).text.size(), QChar(0x4E00)), QStringLiteral("blankConfirm"));
        answer(2, QString(), QStringLiteral("blankPeek"));
        save(f->app(), QStringLiteral("51_voice_quiz_screen_blank_filled"));
        // The dialog on paragraph 3 is shot open with partial text typed, then closed without
        // confirming.
        modalShot(
            QStringLiteral("52_voice_quiz_screen_blank_dialog"), [&] { open(3); },
            [](QWidget *dialog) {
                typeInto(dialog, QStringLiteral("blankField"), QStringLiteral("秉持诚实"));
            });
        // Rated as remembered, then scrolled to the bottom of the page, which is itself a
        // QScrollArea, so the rating shows.
        tapChild(page(), QStringLiteral("rememberedButton"));
        auto *scroll = qobject_cast<QScrollArea *>(page());
        scroll->ensureVisible(0, scroll->widget()->height());
        save(f->app(), QStringLiteral("53_voice_quiz_screen_blank_rated"));

        // Switching the mode puts a new screen on top, so quiz is fetched again before its page is
        // read.
        tapChild(page(), QStringLiteral("switchToKeyboard"));
        quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        auto *input = qobject_cast<QPlainTextEdit *>(findShown(page(), QStringLiteral("answerInput")));
        QVERIFY(input);
        // A shortened answer that leaves out parts of the stored one, so the result shows both
        // matched and missing text.
        input->insertPlainText(
            QStringLiteral("1.平等原则：民事主体的法律地位平等。\n2.自愿原则：按照自己的意思设立民事"
                           "法律关系。\n3.诚信原则"));
        save(f->app(), QStringLiteral("54_voice_quiz_screen_keyboard"));
        // Ctrl+Enter submits. The result is then saved, scrolled, narrowed, and finally counted
        // through overrideButton.
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        save(f->app(), QStringLiteral("55_voice_quiz_screen_result"));
        scroll = qobject_cast<QScrollArea *>(page());
        scroll->ensureVisible(0, scroll->widget()->height());
        save(f->app(), QStringLiteral("55b_voice_quiz_screen_result_scrolled"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("55c_voice_quiz_screen_result_narrow"));
        f->app()->resize(480, 860);
        QVERIFY(tapChild(page(), QStringLiteral("overrideButton")));
        save(f->app(), QStringLiteral("55d_voice_quiz_screen_result_counted"));

        // A keyboard run and a voice run over the first subject. retryAnswer is tapped before the
        // empty keyboard shot.
        f->nav()->popToRoot();
        openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Keyboard);
        tapChild(page(), QStringLiteral("retryAnswer"));
        save(f->app(), QStringLiteral("54b_voice_quiz_screen_keyboard_empty"));
        f->nav()->popToRoot();
        openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Voice);
        save(f->app(), QStringLiteral("57_voice_quiz_screen_voice"));

        // Nothing due, and a subject with no question to recite.
        f.reset();
        // A second fixture with one subject holding only a choice question, for the empty review
        // list and an empty recitation run.
        makeApp();
        const qint64 empty = f->store().addSubject(QStringLiteral("高等数学"));
        f->store().addChoice(empty);
        QVERIFY(f->started());
        openReviewListScreen(f->home());
        save(f->app(), QStringLiteral("56_review_list_screen_empty"));
        f->nav()->popToRoot();
        openVoiceQuizScreen(f->home(), f->store().store().getSubjects().first(), QuizMode::Blank);
        save(f->app(), QStringLiteral("58_voice_quiz_screen_empty"));
    }

    // A bank pasted from a web page, read structurally at once; the ordinary reading with the offer
    // to read it again; a paper whose drafts need checking; each at the window's minimum width too.
    void smartImportScreens()
    {
        // No data beyond what each paste brings. Each screen is saved at the default width and
        // then at the minimum width.
        makeApp();
        QVERIFY(f->started());
        // Sample banks are read from the directory that TARNVIK_BANKS_DIR names at compile time. A
        // missing file fails the slot here.
        QFile bank(QDir(QStringLiteral(TARNVIK_BANKS_DIR)).filePath(QStringLiteral("network_web.txt")));
        QVERIFY(bank.open(QIODevice::ReadOnly));
        openTextPasteImportScreen(f->home(), QString::fromUtf8(bank.readAll()), false);
        QWidget *screen = f->nav()->top();
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("pasteImportScroll"));
        // Zero margins bring the tolerant bar flush to the edge of the scroll area.
        scroll->ensureWidgetVisible(findShown(screen, QStringLiteral("tolerantBar")), 0, 0);
        save(f->app(), QStringLiteral("39_import_screen_paste_tolerant_applied"));
        f->app()->resize(Metrics::WindowMinWidth, 640);
        save(f->app(), QStringLiteral("39b_import_screen_paste_tolerant_applied_narrow"));
        // plainButton switches to the ordinary reading. The bar then shows the offer, and is
        // scrolled into view again for the next shot.
        QVERIFY(tapChild(screen, QStringLiteral("plainButton")));
        scroll->ensureWidgetVisible(findShown(screen, QStringLiteral("tolerantBar")), 0, 0);
        save(f->app(), QStringLiteral("39c_import_screen_paste_tolerant_offer_narrow"));

        // A paper with its key. An answer line is inserted just before one option, so a draft
        // there conflicts with the key.
        QFile paper(
            QDir(QStringLiteral(TARNVIK_BANKS_DIR)).filePath(QStringLiteral("biology_paper_key.txt")));
        QVERIFY(paper.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(paper.readAll());
        text.replace(QStringLiteral("A．草履虫"),
                     QStringLiteral("答案：B\nA．草履虫")); // a slip the key contradicts
        // The previous paste screen is popped before each new one, as in importScreens.
        f->nav()->pop();
        openTextPasteImportScreen(f->home(), text, false);
        screen = f->nav()->top();
        // The window is widened back only after the paper's screen has opened.
        f->app()->resize(480, 860);
        save(f->app(), QStringLiteral("39d_import_screen_paste_paper_to_check"));
        f->nav()->pop();
        // Text that holds only an answer key: five choice answers given as a range, then four
        // true/false marks.
        openTextPasteImportScreen(f->home(),
                                  QStringLiteral("参考答案\n一、1-5 ACACA\n二、6．√ 7．× 8．√ 9．×"), false);
        save(f->app(), QStringLiteral("39e_import_screen_paste_answer_page"));
    }

    // A subject's questions: all, the formal ones, the staging area, the selection mode, a swipe,
    // the narrowest window, a subject without questions, and the editor.
    void questionListScreens()
    {
        makeApp();
        StoreFixture &s = f->store();
        // Ten questions in one subject: choices with and without an answer, and essays with and
        // without one.
        const qint64 civil = s.addSubject(QStringLiteral("民法总则"));
        const OptionMap options { { QStringLiteral("A"), QStringLiteral("受孕时") },
                                  { QStringLiteral("B"), QStringLiteral("出生时") } };
        s.store().insertQuestions({
            makeChoice(civil, QStringLiteral("自然人的民事权利能力始于何时？"), options, QStringLiteral("B")),
            makeEssay(civil, QStringLiteral("简述诚实信用原则的含义"),
                      QStringLiteral("民事主体从事民事活动，应当遵循诚信原则，秉持诚实，恪守承诺。")),
            makeEssay(civil, QStringLiteral("什么是民事法律行为？")),
            makeChoice(civil,
                       QStringLiteral(
                           "下列关于诉讼时效的说法，正确的是（ ）。\n当事人对诉讼时效利益的预先放弃是否有效？"
                           "人民法院可否主动适用诉讼时效的规定？"),
                       options, QString()),
            makeEssay(civil, QStringLiteral("民法的基本原则有哪些？"),
                      QStringLiteral("平等、自愿、公平、诚信、守法与公序良俗、绿色")),
            makeEssay(civil, QStringLiteral("限制民事行为能力人实施的纯获利益的民事法律行为效力如何？")),
            makeChoice(civil, QStringLiteral("八周岁以上的未成年人是（ ）。"), options, QStringLiteral("B")),
            makeEssay(
                civil, QStringLiteral("简述表见代理的构成要件"),
                QStringLiteral("1. 无权代理；2. 相对人有理由相信行为人有代理权；3. 相对人善意且无过失。")),
            makeEssay(civil, QStringLiteral("监护人的职责有哪些？")),
            makeEssay(civil, QStringLiteral("法人的民事权利能力从何时产生？"), QStringLiteral("法人成立时")),
        });
        // A second subject with no questions, for the empty list.
        const qint64 empty = s.addSubject(QStringLiteral("刑法分论"));
        QVERIFY(f->started());
        const auto subject = [&](qint64 id) {
            for (const Subject &x : AppState::instance().subjects()) {
                if (x.id == id)
                    return x;
            }
            return Subject();
        };
        openQuestionListScreen(f->home(), subject(civil));
        auto *list = qobject_cast<QuestionListScreen *>(f->nav()->top());
        QVERIFY(list);
        save(f->app(), QStringLiteral("60_question_list_screen"));
        // Filters 1 and 2 are saved as the formal and staging shots. 0 brings back all questions
        // before the swipe.
        list->setFilter(1);
        save(f->app(), QStringLiteral("61_question_list_screen_filtered"));
        list->setFilter(2);
        save(f->app(), QStringLiteral("62_question_list_screen_staging"));
        list->setFilter(0);

        // Half-way through a swipe on the second entry.
        QWidget *viewport = list->listView()->viewport();
        // The centre of row 1. Seven moves, 20 px apart, drag the pointer up to 140 px to the
        // left, and the shot is taken while the button is still held.
        const QPoint at = list->listView()->visualRect(list->model()->index(1)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        for (int dx = 20; dx <= 140; dx += 20)
            QTest::mouseMove(viewport, at - QPoint(dx, 0));
        save(f->app(), QStringLiteral("63_question_list_screen_swipe"));
        // Released only 20 px from the start, after the shot has been taken.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at - QPoint(20, 0));

        // In selection mode, clicks on rows 0 and 2 pick them for the selection shot.
        list->setSelectionMode(true);
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
            QTest::mouseClick(viewport, Qt::LeftButton, modifiers,
                              list->listView()->visualRect(list->model()->index(row)).center());
        };
        click(0);
        click(2);
        save(f->app(), QStringLiteral("64_question_list_screen_selection"));

        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("65_question_list_screen_selection_narrow"));
        // Selection mode off and the filter reset before the narrow shot of the plain list.
        list->setSelectionMode(false);
        list->setFilter(0);
        save(f->app(), QStringLiteral("66_question_list_screen_narrow"));
        f->app()->resize(480, 860);
        f->nav()->popToRoot();

        openQuestionListScreen(f->home(), subject(empty));
        save(f->app(), QStringLiteral("67_question_list_screen_empty"));
        f->nav()->popToRoot();

        // A fresh list screen. A click on row 1 must open the editor route.
        openQuestionListScreen(f->home(), subject(civil));
        list = qobject_cast<QuestionListScreen *>(f->nav()->top());
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {},
                          list->listView()->visualRect(list->model()->index(1)).center());
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("QuestionEditScreen"));
        save(f->app(), QStringLiteral("68_question_edit_screen"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("69_question_edit_screen_narrow"));
    }

    // A bank with explanations and a multi-select question: the exam ticking it, the result and the
    // wrong book with the explanation folded and unfolded, and the editor with options.
    void explanationScreens()
    {
        makeApp();
        StoreFixture &s = f->store();
        const qint64 geo = s.addSubject(QStringLiteral("中国地理"));
        // A multi-select question with answer ACD and a single-choice question with answer B, both
        // carrying explanations.
        Question multi = makeChoice(geo, QStringLiteral("下列城市中，属于直辖市的有（ ）。"),
                                    { { QStringLiteral("A"), QStringLiteral("北京") },
                                      { QStringLiteral("B"), QStringLiteral("杭州") },
                                      { QStringLiteral("C"), QStringLiteral("上海") },
                                      { QStringLiteral("D"), QStringLiteral("重庆") } },
                                    QStringLiteral("ACD"));
        multi.explanation = QStringLiteral(
            "我国的直辖市有北京、天津、上海、重庆四个。杭州是浙江省的省会，不是直辖市。"
            "直辖市由中央直接管辖，行政地位与省、自治区相同；记忆时可以按设立时间排列：北京、天津、上海在"
            "1949 年后即为直辖市，重庆于 1997 年设立。");
        Question single = makeChoice(geo, QStringLiteral("我国面积最大的省级行政区是（ ）。"),
                                     { { QStringLiteral("A"), QStringLiteral("西藏自治区") },
                                       { QStringLiteral("B"), QStringLiteral("新疆维吾尔自治区") },
                                       { QStringLiteral("C"), QStringLiteral("内蒙古自治区") } },
                                     QStringLiteral("B"));
        single.explanation = QStringLiteral("新疆约 166 万平方千米，约占全国陆地面积的六分之一。");
        s.store().insertQuestions({ multi, single });
        QVERIFY(f->started());
        // The window is only made active here, without waiting for it.
        QApplication::setActiveWindow(f->app());
        // The subject is found by id in app state. It stays default if the id is absent.
        Subject subject;
        for (const Subject &x : AppState::instance().subjects()) {
            if (x.id == geo)
                subject = x;
        }

        openAnswerScreen(f->home(), subject);
        auto *exam = qobject_cast<AnswerScreen *>(f->nav()->top());
        QVERIFY(QTest::qWaitFor([exam] { return exam->isLoaded(); }));
        QWidget *page = exam->findChild<Pager *>(QStringLiteral("answerPager"))->currentPage();
        // A and B are ticked on the first question. A is in ACD and B is not, so the choice mixes
        // a right and a wrong option.
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("optionTile"))) {
            const QString key = w->property("optionKey").toString();
            if (key == QLatin1String("A") || key == QLatin1String("B"))
                tap(w);
        }
        save(f->app(), QStringLiteral("40b_answer_screen_multi_select"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("40c_answer_screen_multi_select_narrow"));
        f->app()->resize(480, 860);
        // The second question gets B before submitting.
        exam->moveTo(1);
        page = exam->findChild<Pager *>(QStringLiteral("answerPager"))->currentPage();
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("optionTile"))) {
            if (w->property("optionKey") == QStringLiteral("B"))
                tap(w);
        }
        // QVERIFY checks that a ResultScreen is on top right after the tap.
        QVERIFY(tapChild(exam, QStringLiteral("submitButton")));
        auto *result = qobject_cast<ResultScreen *>(f->nav()->top());
        QVERIFY(result);
        save(f->app(), QStringLiteral("45b_result_screen_explanation"));
        // Index 0 unfolds the first question's explanation.
        result->toggleExplanation(0);
        save(f->app(), QStringLiteral("45c_result_screen_explanation_expanded"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("45d_result_screen_explanation_narrow"));
        f->app()->resize(480, 860);
        f->nav()->popToRoot();

        // The wrong book must hold at least one item. Its first item is shown in a detail screen
        // pushed straight onto the navigator.
        const QList<WrongQuestionItem> wrong = s.store().getWrongQuestions();
        QVERIFY(!wrong.isEmpty());
        auto *detail = new WrongDetailScreen(wrong.first());
        f->nav()->push(detail, QStringLiteral("WrongDetailScreen"));
        save(f->app(), QStringLiteral("48b_wrong_detail_screen_explanation"));
        // The toggle is tapped only when it is shown. The unfolded shot is saved either way.
        if (QWidget *toggle = findShown(detail, QStringLiteral("explanationToggle")))
            tap(toggle);
        save(f->app(), QStringLiteral("48c_wrong_detail_screen_explanation_expanded"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("48d_wrong_detail_screen_explanation_narrow"));
        f->app()->resize(480, 860);
        f->nav()->popToRoot();

        // The subject's first question in the editor, with one option added.
        auto *editor = new QuestionEditScreen(s.store().getQuestionsBySubject(geo).first());
        f->nav()->push(editor, QStringLiteral("QuestionEditScreen"));
        editor->addOption();
        save(f->app(), QStringLiteral("68b_question_edit_screen_options"));
        f->app()->resize(360, 640);
        save(f->app(), QStringLiteral("68c_question_edit_screen_options_narrow"));
        f->app()->resize(480, 860);
        f->nav()->popToRoot();
        // A question with only its subject set, for the new-question editor.
        Question blank;
        blank.subjectId = geo;
        f->nav()->push(new QuestionEditScreen(blank), QStringLiteral("QuestionEditScreen"));
        save(f->app(), QStringLiteral("68d_question_edit_screen_new"));
        f->nav()->popToRoot();
    }

    void voiceModeScreens()
    {
        makeApp();
        // The fake engine and recogniser are installed so that reading aloud and recognition are
        // driven from the test. Both are removed at the end of the slot.
        FakeSpeechEngine::install();
        FakeSpeechRecognizer stt;
        SpeechRecognizer::setInstance(&stt);
        StoreFixture &s = f->store();
        const qint64 politics = s.addSubject(QStringLiteral("马克思主义基本原理"));
        s.addEssay(politics, QStringLiteral("党的思想路线的核心是什么？请结合（ ）的含义简要说明。"),
                   QStringLiteral("实事求是。一切从实际出发，理论联系实际，在实践中检验真理和发展真理。"));
        s.addEssay(politics, QStringLiteral("简述矛盾的普遍性与特殊性的关系。"),
                   QStringLiteral("共性与个性、绝对与相对的关系。"));
        QVERIFY(f->started());
        // Continuous mode is set before the screen opens, and the quiz must already be speaking.
        Preferences::setValue(QStringLiteral("quiz_continuous"), true);
        openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Voice);
        auto *quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        QVERIFY(quiz && quiz->speaking());
        f->app()->resize(480, 860);
        save(f->app(), QStringLiteral("59_voice_quiz_screen_voice_mode_reading"));
        f->app()->resize(Metrics::WindowMinWidth, 640);
        save(f->app(), QStringLiteral("59d_voice_quiz_screen_voice_mode_reading_narrow"));
        f->app()->resize(480, 860);

        // The talk bar is held down and a partial result is fed, for the listening shots.
        QWidget *bar = quiz->findChild<QWidget *>(QStringLiteral("talkBar"));
        QTest::mousePress(bar, Qt::LeftButton);
        stt.partial(QStringLiteral("实事求是，一切从实际出发，理论联系实际"));
        save(f->app(), QStringLiteral("59b_voice_quiz_screen_voice_mode_listening"));
        f->app()->resize(Metrics::WindowMinWidth, 640);
        save(f->app(), QStringLiteral("59e_voice_quiz_screen_voice_mode_listening_narrow"));
        f->app()->resize(480, 860);

        // Continuous mode off, so that the result stays on its page.
        tapChild(quiz, QStringLiteral("continuousToggle"));
        // The toggle's snack bar is hidden so it does not cover the result.
        if (QWidget *message = f->app()->findChild<QWidget *>(QStringLiteral("snackBar")))
            message->hide();
        // Release, then a final result that differs from the stored answer in a few characters.
        QTest::mouseRelease(bar, Qt::LeftButton);
        stt.finalResult(QStringLiteral("实是求事，一切从实际出发，理论连系实际，在实践中检验真理。"));
        save(f->app(), QStringLiteral("59c_voice_quiz_screen_voice_mode_result"));
        f->app()->resize(Metrics::WindowMinWidth, 640);
        save(f->app(), QStringLiteral("59f_voice_quiz_screen_voice_mode_result_narrow"));
        f->app()->resize(480, 860);

        // The speed dialog is shot as a modal. langToggle may raise a notice, which is saved and
        // closed only if a modal appears.
        modalShot(QStringLiteral("59g_voice_quiz_screen_voice_mode_speed"),
                  [&] { tapChild(quiz, QStringLiteral("speedButton")); });
        tapChild(quiz, QStringLiteral("langToggle"));
        QCoreApplication::processEvents();
        if (QWidget *notice = QApplication::activeModalWidget()) {
            save(notice, QStringLiteral("59h_voice_quiz_screen_voice_mode_language"));
            notice->close();
        }

        // The typed modes read aloud from the title bar, here while reading the question.
        f->nav()->popToRoot();
        // Keyboard mode with readAloudButton tapped, for the title bar while reading.
        openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Keyboard);
        QVERIFY(tapChild(f->nav()->top(), QStringLiteral("readAloudButton")));
        save(f->app(), QStringLiteral("59i_voice_quiz_screen_keyboard_reading"));
        f->app()->resize(Metrics::WindowMinWidth, 640);
        save(f->app(), QStringLiteral("59j_voice_quiz_screen_keyboard_reading_narrow"));
        f->app()->resize(480, 860);

        f->nav()->popToRoot();
        // The instance is cleared before stt, a local, is destroyed at the end of the slot.
        SpeechRecognizer::setInstance(nullptr);
        FakeSpeechEngine::uninstall();
    }

    void shareScreens()
    {
        makeApp();
        fill();
        QVERIFY(f->started());
        // Shell tab and page 2 are the profile.
        f->shell()->selectTab(2);
        QWidget *profile = f->shell()->page(2);
        save(f->app(), QStringLiteral("70_profile_screen"));
        auto *scroll = profile->findChild<QScrollArea *>(QStringLiteral("profileScroll"));
        // The scroll bar set to its maximum shows the end of the profile.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(f->app(), QStringLiteral("71_profile_screen_end"));
        modalShot(QStringLiteral("72_profile_screen_time_picker"),
                  [&] { tapChild(profile, QStringLiteral("notifTimeTile")); });

        openContactScreen(f->home());
        save(f->app(), QStringLiteral("73_contact_screen"));
        f->nav()->popToRoot();

        // A classmate's file for a subject of the same name, and one for a new subject.
        QTemporaryDir files;
        // The subject at index 3 of getSubjects(). Its export gives the same-name file, and a copy
        // of it is kept under another name.
        const Subject law = f->store().store().getSubjects().at(3);
        const QString same
            = share_file::exportSubject(f->store().store(), *law.id, law.name, files.path()).path;
        // copy()'s result is not checked.
        QFile::copy(same, files.filePath(QStringLiteral("other.qorvel")));
        const QString other = files.filePath(QStringLiteral("new.qorvel"));
        {
            // A block of its own, so the file is closed and flushed before the import reads it.
            // The JSON names a subject and two questions.
            QFile f2(other);
            QVERIFY(f2.open(QIODevice::WriteOnly));
            f2.write(
                R"({"app":"tarnvik_share","subject":"刑法","questions":[{"content":"犯罪构成"},{"content":"正当防卫"}]})");
        }
        // Three imports, from a file of the same subject, of a new subject and of a backup. Each
        // opens a dialog that is shot and closed.
        modalShot(QStringLiteral("74_share_import_dialog"),
                  [&] { ShareFlow::importFromFile(f->home(), same); });
        modalShot(QStringLiteral("75_share_import_dialog_new_subject"),
                  [&] { ShareFlow::importFromFile(f->home(), other); });
        const QString backup = files.filePath(QStringLiteral("backup.qorvel"));
        backup_file::exportBackup(f->store().store(), backup);
        modalShot(QStringLiteral("76_profile_screen_restore_dialog"),
                  [&] { ShareFlow::importFromFile(f->home(), backup); });
        // The share dialog is closed without choosing anything. done() confirms that it appeared.
        ModalDriver cancel;
        cancel.then([](QWidget *dialog) { dialog->close(); });
        ShareFlow::shareSubject(f->home(), law.name, *law.id);
        QVERIFY(cancel.done());
        // A message with an action and an empty callback, shown by hand for its shot and hidden
        // afterwards.
        SnackBar::showMessage(
            f->app(),
            QStringLiteral(
                "已保存到 /home/student/Documents/民法-3题.qorvel，分享文字已复制，发文件时粘贴即可"),
            QStringLiteral("打开文件夹"), [] {}, 8000);
        save(f->app(), QStringLiteral("77_share_import_dialog_saved_message"));
        SnackBar::current(f->app())->hide();

        // The narrowest window.
        f->app()->resize(Metrics::WindowMinWidth, 640);
        // processEvents() lets the narrow layout settle, and tab 2 is selected again before the
        // profile shot.
        QCoreApplication::processEvents();
        f->shell()->selectTab(2);
        save(f->app(), QStringLiteral("78_profile_screen_narrow"));
        openContactScreen(f->home());
        save(f->app(), QStringLiteral("79_contact_screen_narrow"));
        f->nav()->popToRoot();
        // Home is selected before the narrow import dialog is shot.
        f->shell()->selectTab(0);
        modalShot(QStringLiteral("79b_share_import_dialog_narrow"),
                  [&] { ShareFlow::importFromFile(f->home(), same); });
    }

    // What a desktop without a notification service, a tray or a recogniser shows, and the views of
    // a typed formula and of the blank levels on a two-clause answer.
    // The statistics after two weeks of study with a day off: calendar, forecast and each subject.
    void statisticsScreens()
    {
        // An evening start time, so today's studying already lies in the past.
        makeApp(QDateTime(QDate(2026, 3, 5), QTime(20, 30)));
        StoreFixture &s = f->store();
        const qint64 politics = s.addSubject(QStringLiteral("马克思主义基本原理"));
        s.store().updateSubjectExamDate(politics, QStringLiteral("2026-03-28"));
        const qint64 law = s.addSubject(QStringLiteral("民法"));
        s.store().updateSubjectExamDate(law, QStringLiteral("2026-03-10"));
        s.addSubject(QStringLiteral("高等数学"));
        // 24 essays. Items where i % 3 is 0 go to law, which makes 8 for law (0, 3, …, 21) and 16
        // for politics.
        QList<qint64> items;
        for (int i = 0; i < 24; ++i)
            items.append(s.addEssay(i % 3 ? politics : law, QStringLiteral("问答 %1").arg(i)));
        const QDate today(2026, 3, 5);
        // Reviews from 20 days back to today, skipping 9 and 15 days back. Each day's reviews
        // start at 19:00, one minute apart.
        for (int back = 20; back >= 0; --back) {
            if (back == 9 || back == 15)
                continue; // days off
            const QDateTime evening(today.addDays(-back), QTime(19, 0));
            // The day's count is 4 + (back * 7) % 9, so back 20 gives 140 % 9 = 5, that is 9
            // reviews, and back 0 gives 4. A review fails when (back + i) % 4 is 0. The item is
            // (back * 5 + i) % 24, so back 20, i 0 picks item 100 % 24 = 4.
            for (int i = 0; i < 4 + (back * 7) % 9; ++i) {
                s.setNow(evening.addSecs(60 * i));
                ReviewOutcome outcome;
                outcome.passed = (back + i) % 4 != 0;
                s.store().recordReview(items.at((back * 5 + i) % items.size()), outcome);
            }
        }
        // Six politics exams of ten new choices each, two days apart from 12 days back to 2 days
        // back. The right count is 5 + k, except that k = 3 gives 6, so the results are 5, 6, 7,
        // 6, 9 and 10.
        for (int k = 0; k < 6; ++k) {
            GradeResult exam;
            for (int i = 0; i < 10; ++i) {
                GradedAnswer a;
                a.question.id = s.addChoice(politics, QStringLiteral("选择题 %1").arg(i));
                a.isCorrect = i < 5 + k - (k == 3 ? 2 : 0);
                exam.answers.append(a);
            }
            s.setNow(QDateTime(today.addDays(-12 + 2 * k), QTime(10, 0)));
            s.store().saveExamResult(politics, exam);
        }
        // The clock is set to eight in the morning of the same day before start.
        s.setNow(QDateTime(today, QTime(8, 0)));
        QVERIFY(f->started());
        f->shell()->selectTab(2);
        // statisticsTile on the profile tab opens the statistics screen.
        QVERIFY(tapChild(f->shell()->page(2), QStringLiteral("statisticsTile")));
        QWidget *screen = f->nav()->top();
        save(f->app(), QStringLiteral("80_statistics_screen"));
        // The keyboard on the calendar: a week back from today, its numbers under it.
        auto *calendar = screen->findChild<QWidget *>(QStringLiteral("studyCalendar"));
        // Focus is given with TabFocusReason, as if reached by Tab, so the focus ring is drawn.
        // Left then moves the calendar's selection.
        calendar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(calendar, Qt::Key_Left);
        save(f->app(), QStringLiteral("81_statistics_screen_calendar_focus"));
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("statisticsScroll"));
        // Half of the scroll maximum, for the subjects part.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        save(f->app(), QStringLiteral("82_statistics_screen_subjects"));
        auto *subjects = screen->findChild<QComboBox *>(QStringLiteral("subjectFilter"));
        subjects->setFocus();
        // End picks the combo's last item, and the comparison pins it to the politics subject.
        QTest::keyClick(subjects, Qt::Key_End); // the oldest subject, politics
        QCOMPARE(subjects->currentText(), QStringLiteral("马克思主义基本原理"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(f->app(), QStringLiteral("83_statistics_screen_one_subject"));
        // At the narrow width, scrolled to the top and then to the end.
        f->app()->resize(Metrics::WindowMinWidth, 640);
        scroll->verticalScrollBar()->setValue(0);
        save(f->app(), QStringLiteral("84_statistics_screen_narrow"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(f->app(), QStringLiteral("85_statistics_screen_narrow_end"));
        // A new student: nothing studied, nothing due.
        f.reset();
        // A new fixture with no data, for the empty statistics.
        makeApp();
        QVERIFY(f->started());
        openStatisticsScreen(f->home());
        save(f->app(), QStringLiteral("86_statistics_screen_empty"));
    }

    // A big bank: the subject picker narrowed by pinyin initials, and the exam asking how many.
    void bigBankScreens()
    {
        makeApp();
        StoreFixture &s = f->store();
        // Fourteen subjects without questions, enough for the search to narrow.
        for (const char *name : { "高等数学", "线性代数", "概率论与数理统计", "大学英语", "英语六级词汇",
                                  "马克思主义基本原理", "中国近现代史纲要", "思想道德与法治", "数据结构",
                                  "计算机网络", "操作系统", "计算机组成原理", "数学分析", "生物化学" })
            s.addSubject(QString::fromUtf8(name));
        QVERIFY(f->started());
        modalShot(
            QStringLiteral("05c_subject_picker_search"),
            [&] { showSubjectPickerDialog(f->home(), QStringLiteral("导入到哪个科目？")); },
            [](QWidget *sheet) {
                auto *search = sheet->findChild<QLineEdit *>(QStringLiteral("pickerSearch"));
                QVERIFY(search);
                // keyClicks() sends one character at a time, so the search narrows as it would
                // while typing.
                QTest::keyClicks(search, QStringLiteral("sx"));
            });
        modalShot(
            QStringLiteral("05d_subject_picker_no_match"),
            [&] { showSubjectPickerDialog(f->home(), QStringLiteral("导入到哪个科目？")); },
            [](QWidget *sheet) {
                // A search that matches nothing.
                QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("pickerSearch")),
                                 QStringLiteral("zzz"));
            });
        // Shot as a modal, with 500 passed as the second argument to askExamSize().
        modalShot(QStringLiteral("05e_exam_size_sheet"), [&] { askExamSize(f->home(), 500); });
    }

    void desktopScreens()
    {
        makeApp();
        StoreFixture &s = f->store();
        // One subject with two essays. The first answer holds superscript characters.
        const qint64 math = s.addSubject(QStringLiteral("数学"));
        s.addEssay(math, QStringLiteral("勾股定理"), QStringLiteral("a²+b²=c²，直角三角形成立"));
        s.addEssay(math, QStringLiteral("三角形内角和"), QStringLiteral("三个内角之和，等于一百八十度"));
        QVERIFY(f->started());

        f->shell()->selectTab(2);
        // The test notification tile. QTRY_VERIFY polls until a snack bar appears, and the bar is
        // hidden after its shot.
        QVERIFY(tapChild(f->shell()->page(2), QStringLiteral("notifTestTile")));
        QTRY_VERIFY(SnackBar::current(f->app()));
        save(f->app(), QStringLiteral("90_profile_test_notification_unavailable"));
        SnackBar::current(f->app())->hide();
        // The wrong book tab for its title shot, then back to home.
        f->shell()->selectTab(1);
        save(f->app(), QStringLiteral("91_wrong_book_title"));
        f->shell()->selectTab(0);

        // Import hub, paste, class notes and question list, each popped before the next opens.
        openImportScreen(f->home());
        save(f->app(), QStringLiteral("92_import_hub_desktop_steps"));
        f->nav()->popToRoot();
        openTextPasteImportScreen(f->home(), QString(), false);
        save(f->app(), QStringLiteral("93_paste_import_desktop_usage"));
        f->nav()->popToRoot();
        openClassNoteScreen(f->home());
        save(f->app(), QStringLiteral("94_class_notes_handwriting_hint"));
        f->nav()->popToRoot();
        openQuestionListScreen(f->home(), s.store().getSubjects().first());
        save(f->app(), QStringLiteral("95_question_list_delete_hint"));
        f->nav()->popToRoot();

        // A typed answer with symbols: every character of both texts is shown.
        openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Keyboard);
        // The answer typed here leaves out one symbol and part of the text, so the result shows
        // both texts side by side.
        auto *quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        QVERIFY(quiz);
        auto page = [&] { return quiz->findChild<Pager *>()->currentPage(); };
        auto *input = qobject_cast<QPlainTextEdit *>(findShown(page(), QStringLiteral("answerInput")));
        QVERIFY(input);
        input->insertPlainText(QStringLiteral("a+b=c，直角三角形"));
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        save(f->app(), QStringLiteral("96_typed_result_keeps_symbols"));
        f->nav()->popToRoot();

        // The levels 全遮, 首句提示 and 挖空多 on a two-clause answer.
        for (const auto &[level, name] :
             { std::pair { 0, "97a_blank_level_all" }, std::pair { 1, "97b_blank_level_first_sentence" },
               std::pair { 2, "97c_blank_level_many" } }) {
            // blank_hint_level is set to 0, 1 and 2 before each open. Pager index 1 shows the
            // run's second page.
            Preferences::setValue(QStringLiteral("blank_hint_level"), level);
            openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Blank);
            quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
            quiz->findChild<Pager *>()->setCurrentIndex(1);
            save(f->app(), QString::fromLatin1(name));
            f->nav()->popToRoot();
        }

        // The voice mode without a recogniser.
        openVoiceQuizScreen(f->home(), s.store().getSubjects().first(), QuizMode::Voice);
        // No recogniser is installed in this slot. The talk bar is tapped only if it is shown.
        if (QWidget *bar = findShown(f->nav()->top(), QStringLiteral("talkBar")))
            tap(bar);
        save(f->app(), QStringLiteral("98_voice_mode_unavailable"));
        f->nav()->popToRoot();
    }
};

TARNVIK_UI_TEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
