// The practice exam driven as a student drives it: options tapped or typed, questions turned,
// submitted through the dialog; then the result screen, the stored record and the wrong book.
#include "app.h"
#include "app_state.h"
#include "screens/answer_screen.h"
#include "screens/result_screen.h"
#include "screens/wrong_detail_screen.h"
#include "store/sql.h"
#include "ui_fixture.h"
#include "widgets/empty_state.h"
#include "widgets/explanation_view.h"
#include "widgets/focus_ring.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/pager.h"
#include "widgets/snack_bar.h"
#include "widgets/stat_card.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Linear search over all stored subjects by id; an unknown id gives a default-constructed Subject
// instead of an error, so the mistake surfaces only once the exam is opened with it.
Subject subjectOf(StoreFixture &store, qint64 id)
{
    for (const Subject &s : store.store().getSubjects()) {
        if (s.id == id)
            return s;
    }
    return {};
}

/// Opens the exam over the shell and waits for it to load.
AnswerScreen *openExam(UiFixture &f, qint64 subjectId)
{
    // openAnswerScreen pushes the exam over the home shell, and the new screen is read back from
    // the top of the navigator; if something else is on top the cast yields null and nothing is
    // waited for.
    openAnswerScreen(f.home(), subjectOf(f.store(), subjectId));
    auto *screen = qobject_cast<AnswerScreen *>(f.nav()->top());
    // qWaitFor polls until the screen reports loaded or its default timeout runs out; a screen
    // that never loads gives null, so the caller's QVERIFY fails instead of the test hanging.
    if (screen && !QTest::qWaitFor([screen] { return screen->isLoaded(); }))
        return nullptr;
    return screen;
}

QList<OptionTile *> shownTiles(AnswerScreen *screen)
{
    // Only the pager's current page is searched, so tiles on neighbouring pages that the pager
    // keeps alive are never matched; a missing pager or page gives an empty list, which the
    // callers report as no option.
    auto *pager = screen->findChild<Pager *>(QStringLiteral("answerPager"));
    return pager && pager->currentPage() ? pager->currentPage()->findChildren<OptionTile *>()
                                         : QList<OptionTile *>();
}

OptionTile *tileFor(AnswerScreen *screen, const QString &key)
{
    for (OptionTile *t : shownTiles(screen)) {
        // Tiles are matched by the stored option key in the optionKey property, not by the letter
        // shown, because the exam shuffles options and stored C may appear under another label.
        if (t->property("optionKey").toString() == key)
            return t;
    }
    return nullptr;
}

/// The stored letter of the option marked selected on the shown question, or "-".
QString selectedKey(AnswerScreen *screen)
{
    // Starts at "-" for nothing marked; a second selected tile turns the result into "<several>",
    // e.g. tiles for A and C both selected give "<several>" rather than either key.
    QString key = QStringLiteral("-");
    for (OptionTile *t : shownTiles(screen)) {
        if (t->isSelected())
            key = key == QLatin1String("-") ? t->property("optionKey").toString()
                                            : QStringLiteral("<several>");
    }
    return key;
}

/// A key as the student types it: to the focused widget, through the window's shortcuts.
void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    // A window manager gives the activation back to the window when a dialog closes; the offscreen
    // platform leaves it on the closed dialog.
    QWidget *active = QApplication::activeWindow();
    // When no visible window is active, every visible top-level named mainWindow is made active
    // again, so the key reaches the app instead of a dialog that has already closed.
    if (!active || !active->isVisible()) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String("mainWindow")) {
                QApplication::setActiveWindow(w);
            }
        }
    }
    // The key goes to the focused widget so option tiles and the window's shortcuts handle it as
    // they would a real key press; with no focus widget the active window receives it instead.
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, mods);
}

QString snackText(QWidget *w)
{
    // The snack bar is looked up for the widget's top-level window; when none is showing the
    // result is an empty string, which then fails the callers' comparisons with expected messages.
    SnackBar *bar = SnackBar::current(w->window());
    return bar ? bar->text() : QString();
}

QStringList column(StoreFixture &store, const QString &sql)
{
    QStringList out;
    // Runs the SQL on the store's own connection, so the test reads exactly what the app wrote; a
    // query that returns no rows gives an empty list.
    QSqlQuery q(store.store().db());
    q.exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

QStringList modelColumn(const QAbstractItemModel *model, int role)
{
    QStringList out;
    // Reads column 0 of every row for one role; a null model gives an empty list because the loop
    // condition checks the pointer before asking for the row count.
    for (int r = 0; model && r < model->rowCount(); ++r)
        out.append(model->index(r, 0).data(role).toString());
    return out;
}

QString figure(QWidget *screen, const QString &name)
{
    // Reads a figure of the result screen as its label text, e.g. "67%" for resultAccuracy, so the
    // tables compare plain strings.
    return labelText(screen, name);
}
} // namespace

// Each test slot gets a fresh fixture from init() and loses it in cleanup(), so stored rows,
// screens and navigator depth never carry over from one data row to the next.
class TestAnswerScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> f;
    // Set by bank() or directly by the tests that create their own subject; openExam always takes
    // it from here.
    qint64 subject = 0;
    QList<qint64> q; // the three choice questions, in exam order

    /// Three choice questions with answers and two essays:
    /// 1: A and C share a text, answer "a" (lower case); 2: answer "AC", a multi-select question;
    /// 3: an ordinary one, answer B.
    void bank()
    {
        StoreFixture &s = f->store();
        subject = s.addSubject(QStringLiteral("民法"));
        // Essays sit between the choices so the exam, which takes only choice questions, has to
        // skip them and still keep the order 1, 2, 3; question 1's stored answer is lower-case "a"
        // and its option C differs from A only by surrounding spaces.
        s.store().insertQuestions({
            makeChoice(subject, QStringLiteral("自然人的权利能力始于"),
                       { { QStringLiteral("A"), QStringLiteral("出生") },
                         { QStringLiteral("B"), QStringLiteral("成年") },
                         { QStringLiteral("C"), QStringLiteral(" 出生 ") },
                         { QStringLiteral("D"), QStringLiteral("死亡") } },
                       QStringLiteral("a")),
            makeEssay(subject, QStringLiteral("简述诚实信用原则"), QStringLiteral("诚实守信")),
            makeChoice(subject, QStringLiteral("多选题混入单选"),
                       { { QStringLiteral("A"), QStringLiteral("甲") },
                         { QStringLiteral("B"), QStringLiteral("乙") },
                         { QStringLiteral("C"), QStringLiteral("丙") } },
                       QStringLiteral("AC")),
            makeEssay(subject, QStringLiteral("简述公序良俗"), QStringLiteral("公共秩序")),
            makeChoice(subject, QStringLiteral("限制行为能力人的年龄下限是"),
                       { { QStringLiteral("A"), QStringLiteral("六周岁") },
                         { QStringLiteral("B"), QStringLiteral("八周岁") },
                         { QStringLiteral("C"), QStringLiteral("十周岁") } },
                       QStringLiteral("B")),
        });
        // q is rebuilt from the store with onlyChoice, so it holds the three choice ids in the
        // order the store returns them and the essays never enter it.
        q.clear();
        for (const Question &question : s.store().getQuestionsBySubject(subject, { .onlyChoice = true }))
            q.append(*question.id);
    }

    /// Runs one step of the exam tables; false with a reason when the step could not be done.
    bool run(AnswerScreen *screen, const QString &step, QString *why)
    {
        // A step is space-separated words: action, argument and, for submissions, an expected
        // count; "submit continue 2" gives action "submit", arg "continue", count "2", and value()
        // yields empty strings for words that are not there.
        const QStringList words = step.split(QLatin1Char(' '));
        const QString action = words.value(0);
        const QString arg = words.value(1);
        if (action == QLatin1String("tap")) {
            OptionTile *t = tileFor(screen, arg);
            if (!t)
                return *why = QStringLiteral("no option %1").arg(arg), false;
            tap(t);
        } else if (action == QLatin1String("key") || action == QLatin1String("digit")) {
            OptionTile *t = tileFor(screen, arg);
            if (!t)
                return *why = QStringLiteral("no option %1").arg(arg), false;
            // position is the tile's place among the shown tiles, so a "digit" step follows
            // wherever the stored option was shuffled to.
            const int position = int(shownTiles(screen).indexOf(t));
            // A "key" step presses the letter the tile shows, Key_A plus the distance of its
            // label's first letter from 'A' (label C gives Key_C); a "digit" step presses Key_1
            // plus the zero-based position, so the third shown tile gets Key_3.
            press(action == QLatin1String("key") ? Qt::Key(Qt::Key_A + t->label().at(0).unicode() - u'A')
                                                 : Qt::Key(Qt::Key_1 + position));
        } else if (action == QLatin1String("next") || action == QLatin1String("previous")) {
            // The buttons are found by object name, nextButton or previousButton, built from the
            // action word.
            if (!tapChild(screen, action + QStringLiteral("Button")))
                return *why = QStringLiteral("no %1 button").arg(action), false;
        } else if (action == QLatin1String("right")) {
            // Arrow and page keys go through press(), so they reach the focused option or the
            // window's shortcuts just as the student's keyboard would.
            press(Qt::Key_Right);
        } else if (action == QLatin1String("left")) {
            press(Qt::Key_Left);
        } else if (action == QLatin1String("pagedown")) {
            press(Qt::Key_PageDown);
        } else if (action == QLatin1String("pageup")) {
            press(Qt::Key_PageUp);
        } else if (action == QLatin1String("submit") || action == QLatin1String("ctrl+enter")) {
            // "submit continue 2": the dialog must say 2 unanswered and is answered "继续答题".
            const QString choice = arg;
            const QString count = words.value(2);
            // The driver gets its handler before the submission starts, so it is ready when the
            // unanswered dialog appears during the tap or key press.
            ModalDriver driver;
            // With no choice word no dialog is expected, and the driver is left without a handler.
            if (!choice.isEmpty()) {
                driver.then([&](QWidget *dialog) {
                    // A failing QCOMPARE or QVERIFY returns from the lambda, so a wrong object
                    // name, title or count stops the handler before any dialog button is tapped.
                    QCOMPARE(dialog->objectName(), QStringLiteral("unansweredDialog"));
                    QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                             QStringLiteral("还有未作答的题"));
                    QCOMPARE(labelText(dialog, QStringLiteral("dialogMessage")),
                             QStringLiteral("还有 %1 道题未作答，未作答将计为错误。确定提交吗？").arg(count));
                    QVERIFY(tapChild(dialog,
                                     choice == QLatin1String("continue")
                                         ? QStringLiteral("continueAnsweringButton")
                                         : QStringLiteral("confirmSubmitButton")));
                });
            }
            if (action == QLatin1String("submit")) {
                if (!tapChild(screen, QStringLiteral("submitButton")))
                    return *why = QStringLiteral("no submit button"), false;
            } else {
                // Ctrl+Return is the keyboard route to the same submission as the submit button.
                press(Qt::Key_Return, Qt::ControlModifier);
            }
            // A false done() is reported as a dialog that did not appear or behave as the step
            // described.
            if (!driver.done())
                return *why = QStringLiteral("dialog not as expected"), false;
        } else {
            // An unrecognised action word fails the step instead of being ignored, so a misspelt
            // table row cannot pass without doing anything.
            return *why = QStringLiteral("unknown step"), false;
        }
        return true;
    }

    /// "第 i/n 题 | 已答 k/n | selected key" of the exam as shown.
    static QString state(AnswerScreen *screen)
    {
        // Joins the position label, the answered label and selectedKey with " | ", e.g. "第 2/3 题 |
        // 已答 1/3 | -" on question 2 with one answer given elsewhere; the table rows compare
        // against this exact string.
        return QStringList { labelText(screen, QStringLiteral("answerPosition")),
                             labelText(screen, QStringLiteral("answerAnswered")), selectedKey(screen) }
            .join(QStringLiteral(" | "));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        // The window is activated and waited on because press() sends keys to the focused or
        // active widget, and without an active window there would be nothing to receive them.
        f->app()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->app()));
    }
    // Resetting the fixture tears down the app and its store after each data row.
    void cleanup() { f.reset(); }

    // Each row is an exam taken step by step: after every step the header and the marked option
    // are checked, and at the end the result and what the store holds.
    void exam_data()
    {
        // steps holds "action => expected state" strings; figures holds correct, wrong and
        // accuracy separated by spaces; myAnswers holds the MyAnswerRole text of each result row;
        // details holds the answer_details rows as user_answer|is_correct.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QStringList>("myAnswers");
        QTest::addColumn<QStringList>("details");

        // Question 1's C has the text of the correct A (spaces aside): right, and recorded as that text.
        QTest::newRow("all answered, back and forth, one changed")
            << strings({ "tap C => 第 1/3 题 | 已答 1/3 | C", "next => 第 2/3 题 | 已答 1/3 | -",
                         "tap A => 第 2/3 题 | 已答 2/3 | A", "next => 第 3/3 题 | 已答 2/3 | -",
                         "tap A => 第 3/3 题 | 已答 3/3 | A", "previous => 第 2/3 题 | 已答 3/3 | A",
                         "previous => 第 1/3 题 | 已答 3/3 | C", "tap B => 第 1/3 题 | 已答 3/3 | B",
                         "tap C => 第 1/3 题 | 已答 3/3 | C", "next => 第 2/3 题 | 已答 3/3 | A",
                         "next => 第 3/3 题 | 已答 3/3 | A", "tap B => 第 3/3 题 | 已答 3/3 | B",
                         "submit => result" })
            << "2 1 67%" << strings({ "我的答案：出生", "我的答案：甲", "我的答案：八周岁" })
            << strings({ "出生|1", "甲|0", "八周岁|1" });

        // The first submit is answered with continue and stays on question 3 with its C kept; the
        // second confirms with question 2 still blank, so 1 of 3 right shows 33% and the blank is
        // stored as an empty string with is_correct 0.
        QTest::newRow("unanswered: continue, then submit")
            << strings({ "tap A => 第 1/3 题 | 已答 1/3 | A", "next => 第 2/3 题 | 已答 1/3 | -",
                         "next => 第 3/3 题 | 已答 1/3 | -", "tap C => 第 3/3 题 | 已答 2/3 | C",
                         "submit continue 1 => 第 3/3 题 | 已答 2/3 | C",
                         "previous => 第 2/3 题 | 已答 2/3 | -", "next => 第 3/3 题 | 已答 2/3 | C",
                         "submit confirm 1 => result" })
            << "1 2 33%" << strings({ "我的答案：出生", "我的答案：未作答", "我的答案：十周岁" })
            << strings({ "出生|1", "|0", "十周岁|0" });

        // "key B" then "digit D" replace each other on question 1, since it takes one choice;
        // right on the last question and left on the first do not move; question 2 gets only C of
        // "AC" and question 3 nothing, so only question 1 counts.
        QTest::newRow("keyboard only: letters, digits, arrows, pages, Ctrl+Enter")
            << strings({ "key B => 第 1/3 题 | 已答 1/3 | B", "digit D => 第 1/3 题 | 已答 1/3 | D",
                         "right => 第 2/3 题 | 已答 1/3 | -", "key C => 第 2/3 题 | 已答 2/3 | C",
                         "pagedown => 第 3/3 题 | 已答 2/3 | -", "right => 第 3/3 题 | 已答 2/3 | -",
                         "pageup => 第 2/3 题 | 已答 2/3 | C", "left => 第 1/3 题 | 已答 2/3 | D",
                         "left => 第 1/3 题 | 已答 2/3 | D", "digit A => 第 1/3 题 | 已答 2/3 | A",
                         "ctrl+enter continue 1 => 第 1/3 题 | 已答 2/3 | A",
                         "ctrl+enter confirm 1 => result" })
            << "1 2 33%" << strings({ "我的答案：出生", "我的答案：丙", "我的答案：未作答" })
            << strings({ "出生|1", "丙|0", "|0" });

        // With nothing answered the dialog counts all 3 questions, every detail row is "|0" and
        // the accuracy is 0%.
        QTest::newRow("nothing answered")
            << strings({ "pagedown => 第 2/3 题 | 已答 0/3 | -", "pagedown => 第 3/3 题 | 已答 0/3 | -",
                         "submit confirm 3 => result" })
            << "0 3 0%" << strings({ "我的答案：未作答", "我的答案：未作答", "我的答案：未作答" })
            << strings({ "|0", "|0", "|0" });
    }

    void exam()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, figures);
        QFETCH(QStringList, myAnswers);
        QFETCH(QStringList, details);
        bank();
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // The essays are not part of the exam; the order of the questions is kept.
        QCOMPARE(screen->questions().size(), 3);
        // Before any step the exam is on question 1 of 3 with nothing answered or marked.
        QCOMPARE(state(screen), QStringLiteral("第 1/3 题 | 已答 0/3 | -"));
        QCOMPARE(labelText(screen, QStringLiteral("questionContent")),
                 QStringLiteral("自然人的权利能力始于"));

        // The letter shown for each correct option, as this exam shuffled them, with its text.
        QHash<qint64, QString> shownCorrect;
        // note stores, for the question on screen, each correct stored key as "shown label. text"
        // joined by "；"; it runs after every step so each visited question is recorded with the
        // labels this exam shuffled it to.
        const auto note = [&] {
            const qint64 id = screen->questions().at(screen->currentIndex()).id.value_or(0);
            // The correct keys follow bank(): q[0] stored A, q[1] A and C, anything else B; the
            // lower-case "a" of question 1 is matched here by the stored key A.
            const QStringList correct = id == q[0] ? QStringList { QStringLiteral("A") }
                : id == q[1]                       ? QStringList { QStringLiteral("A"), QStringLiteral("C") }
                                                   : QStringList { QStringLiteral("B") };
            QStringList shown;
            for (OptionTile *t : shownTiles(screen)) {
                if (correct.contains(t->property("optionKey").toString()))
                    shown.append(QStringLiteral("%1. %2").arg(t->label(), t->text().trimmed()));
            }
            shownCorrect.insert(id, shown.join(QStringLiteral("；")));
        };
        // The first question is noted before any step because a row such as "nothing answered"
        // never returns to it.
        note();

        for (const QString &step : std::as_const(steps)) {
            // section splits on " => ": the first part is the step to run, the rest the state
            // expected after it, or "result" for the last step.
            const QString action = step.section(QStringLiteral(" => "), 0, 0);
            const QString expected = step.section(QStringLiteral(" => "), 1);
            QString why;
            QVERIFY2(run(screen, action, &why), qPrintable(step + QStringLiteral(": ") + why));
            // After the result step the exam screen has been replaced, so no state is read and the
            // loop ends.
            if (expected == QLatin1String("result"))
                break;
            QVERIFY2(state(screen) == expected, qPrintable(step + QStringLiteral(" shows ") + state(screen)));
            // Noted again after each step, so a page reached by arrows or PageDown is recorded
            // too.
            note();
        }

        // The result screen takes the exam's place, so the navigator holds the home shell and the
        // result: depth 2.
        auto *result = qobject_cast<ResultScreen *>(f->nav()->top());
        QVERIFY2(result, "the result screen replaces the exam");
        QCOMPARE(f->nav()->depth(), 2);
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ResultScreen"));
        // The tester checks the answers model's consistency for as long as it lives and reports
        // failures through QtTest.
        QAbstractItemModelTester tester(result->answersModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // figures: "答对 答错 正确率"
        const QStringList fig = figures.split(QLatin1Char(' '));
        QCOMPARE(figure(result, QStringLiteral("resultCorrect")), fig[0]);
        QCOMPARE(figure(result, QStringLiteral("resultWrong")), fig[1]);
        QCOMPARE(figure(result, QStringLiteral("resultAccuracy")), fig[2]);
        QCOMPARE(labelText(result, QStringLiteral("resultSubject")), QStringLiteral("「民法」"));

        const QAbstractItemModel *model = result->answersModel();
        // The display text numbers rows by exam position and carries only the stems of the three
        // choices, in bank order.
        QCOMPARE(
            modelColumn(model, Qt::DisplayRole),
            strings({ "1. 自然人的权利能力始于", "2. 多选题混入单选", "3. 限制行为能力人的年龄下限是" }));
        QCOMPARE(modelColumn(model, ResultScreen::MyAnswerRole), myAnswers);
        // Correct answers: the letters this exam showed, each with its text; both of "AC".
        QCOMPARE(modelColumn(model, ResultScreen::CorrectAnswerRole),
                 (QStringList { QStringLiteral("正确答案：") + shownCorrect.value(q[0]),
                                QStringLiteral("正确答案：") + shownCorrect.value(q[1]),
                                QStringLiteral("正确答案：") + shownCorrect.value(q[2]) }));
        // q[0]'s correct part ends with its text 出生; q[1] has exactly one separator, so both A and
        // C are listed.
        QVERIFY(shownCorrect.value(q[0]).endsWith(QStringLiteral(". 出生")));
        QCOMPARE(shownCorrect.value(q[1]).count(QStringLiteral("；")), 1);

        // One exam record, its details in exam order, a wrong-book entry per wrong answer.
        const QStringList &stored = details;
        // total_count is 3 in every row and correct_count is the number of detail rows ending
        // "|1"; the first table row gives "3|2".
        QCOMPARE(column(f->store(), QStringLiteral("SELECT total_count, correct_count FROM exam_records")),
                 QStringList { QStringLiteral("3|%1").arg(stored.filter(QStringLiteral("|1")).size()) });
        // ORDER BY id reads the details in the order they were inserted, which must be exam order.
        QCOMPARE(column(f->store(),
                        QStringLiteral("SELECT user_answer, is_correct FROM answer_details ORDER BY id")),
                 stored);
        // The expected wrong book is one pending row per detail ending "|0", with the question id
        // and the same user_answer, so a blank answer is stored empty; the first table row gives
        // "<q[1]>|甲|pending".
        QStringList wrong;
        for (int i = 0; i < 3; ++i) {
            if (stored[i].endsWith(QLatin1String("|0")))
                wrong.append(QStringLiteral("%1|%2|pending")
                                 .arg(QString::number(q[i]), stored[i].section(QLatin1Char('|'), 0, 0)));
        }
        QCOMPARE(column(f->store(),
                        QStringLiteral("SELECT question_id, user_answer, status FROM wrong_questions "
                                       "ORDER BY question_id")),
                 wrong);
        // The app state followed: the home totals count the exam.
        QCOMPARE(AppState::instance().totalAnswered(), 3);
    }

    // A multi-select question: square marks and "多选" beside the number, taps and letters toggle,
    // right only with exactly the answer's options; the result and the wrong book show each right
    // letter with its text, and the explanation.
    void multiSelect()
    {
        subject = f->store().addSubject(QStringLiteral("地理"));
        // Answer ACD on four options, so B is the only wrong one; the explanation is checked later
        // on the result and the wrong book.
        Question multi = makeChoice(subject, QStringLiteral("下列属于直辖市的有"),
                                    { { QStringLiteral("A"), QStringLiteral("北京") },
                                      { QStringLiteral("B"), QStringLiteral("杭州") },
                                      { QStringLiteral("C"), QStringLiteral("上海") },
                                      { QStringLiteral("D"), QStringLiteral("重庆") } },
                                    QStringLiteral("ACD"));
        multi.explanation = QStringLiteral("北京、上海、重庆、天津是直辖市，杭州是浙江省会。");
        // A single-choice question follows so the exam has a second page without the multi tag and
        // with round marks.
        f->store().store().insertQuestions({ multi,
                                             makeChoice(subject, QStringLiteral("单选"),
                                                        { { QStringLiteral("A"), QStringLiteral("甲") },
                                                          { QStringLiteral("B"), QStringLiteral("乙") } },
                                                        QStringLiteral("A")) });
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // The id of the first question, used with selection() to read the answer the screen keeps
        // for it.
        const qint64 id = screen->questions().first().id.value_or(0);
        QVERIFY(findShown(screen, QStringLiteral("answerMultiTag")));
        // Every tile of the multi-select question must be a tick box.
        for (OptionTile *t : shownTiles(screen))
            QVERIFY(t->isTickBox());

        // ticked collects the stored keys of marked tiles, sorted and joined, so the string does
        // not depend on the shuffled order: marked tiles for C and A give "AC".
        const auto ticked = [&] {
            QStringList keys;
            for (OptionTile *t : shownTiles(screen)) {
                if (t->isSelected())
                    keys.append(t->property("optionKey").toString());
            }
            keys.sort();
            return keys.join(QString());
        };
        const auto pressLetterOf = [&](const QString &key) {
            // Presses the letter shown on the tile holding the stored key, computed as in run().
            press(Qt::Key(Qt::Key_A + tileFor(screen, key)->label().at(0).unicode() - u'A'));
        };
        // (step, ticked marks, selection, answered count)
        tap(tileFor(screen, QStringLiteral("A")));
        QCOMPARE(ticked(), QStringLiteral("A"));
        pressLetterOf(QStringLiteral("C"));
        QCOMPARE(ticked(), QStringLiteral("AC"));
        // B is added by a tap and then taken off by its letter, so both routes toggle instead of
        // only selecting.
        tap(tileFor(screen, QStringLiteral("B")));
        QCOMPARE(ticked(), QStringLiteral("ABC"));
        pressLetterOf(QStringLiteral("B"));
        QCOMPARE(ticked(), QStringLiteral("AC"));
        // The selection is kept as the sorted stored keys "AC", and the question counts as one
        // answered of two.
        QCOMPARE(screen->selection(id), QStringLiteral("AC"));
        QCOMPARE(labelText(screen, QStringLiteral("answerAnswered")), QStringLiteral("已答 1/2"));
        // Every tick taken off again: unanswered.
        tap(tileFor(screen, QStringLiteral("A")));
        tap(tileFor(screen, QStringLiteral("C")));
        // Untapping the last tick leaves an empty selection, which counts as unanswered again.
        QCOMPARE(screen->selection(id), QString());
        QCOMPARE(labelText(screen, QStringLiteral("answerAnswered")), QStringLiteral("已答 0/2"));
        // C and A are ticked again, in reverse order, for the submission below.
        tap(tileFor(screen, QStringLiteral("C")));
        tap(tileFor(screen, QStringLiteral("A")));

        screen->moveTo(1);
        QVERIFY(!findShown(screen, QStringLiteral("answerMultiTag")));
        // The single-choice question shows round marks, not tick boxes.
        QVERIFY(!shownTiles(screen).first()->isTickBox());
        // The ticks are kept while the exam moves on and back.
        screen->moveTo(0);
        QCOMPARE(ticked(), QStringLiteral("AC"));
        screen->moveTo(1);
        // Question 2 gets A, its right answer; both questions are answered, so the submit needs no
        // dialog.
        tap(tileFor(screen, QStringLiteral("A")));
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));

        auto *result = qobject_cast<ResultScreen *>(f->nav()->top());
        QVERIFY(result);
        const QModelIndex row = result->answersModel()->index(0, 0);
        // AC is not exactly ACD, so the multi-select answer is wrong even though both picks are
        // right options.
        QVERIFY(!row.data(ResultScreen::IsCorrectRole).toBool());
        // My answer lists the texts of the chosen options in stored-key order, joined by "；",
        // without letters.
        QCOMPARE(row.data(ResultScreen::MyAnswerRole).toString(), QStringLiteral("我的答案：北京；上海"));
        const QString right = row.data(ResultScreen::CorrectAnswerRole).toString();
        for (const char *text : { ". 北京", ". 上海", ". 重庆" })
            QVERIFY2(right.contains(QString::fromUtf8(text)), qPrintable(right));
        // Two separators means exactly the three right options are listed, each with its shown
        // letter and text.
        QCOMPARE(right.count(QStringLiteral("；")), 2);
        QCOMPARE(row.data(ResultScreen::ExplanationRole).toString(), *multi.explanation);
        // A click on the card shows the whole explanation, another folds it.
        QVERIFY(!row.data(ResultScreen::ExpandedRole).toBool());
        // toggleExplanation flips the row's expanded flag, which the model then reports through
        // ExpandedRole.
        result->toggleExplanation(0);
        QVERIFY(row.data(ResultScreen::ExpandedRole).toBool());
        // The single-choice row has no explanation, so its role gives an empty string.
        QVERIFY(result->answersModel()->index(1, 0).data(ResultScreen::ExplanationRole).toString().isEmpty());

        // The wrong book: the stored letters with their texts, and the explanation.
        const QList<WrongQuestionItem> wrong = f->store().store().getWrongQuestions();
        // Only the multi-select question went wrong, and its answer is stored as texts, not
        // letters.
        QCOMPARE(wrong.size(), 1);
        QCOMPARE(wrong.first().userAnswer, QStringLiteral("北京；上海"));
        // The detail screen is built from the stored wrong item and pushed by hand; its correct
        // answer uses the stored letters A, C and D, not the ones shuffled for the exam.
        auto *detail = new WrongDetailScreen(wrong.first());
        f->nav()->push(detail, QStringLiteral("WrongDetailScreen"));
        QCOMPARE(labelText(detail, QStringLiteral("detailCorrect")),
                 QStringLiteral("正确答案：A. 北京；C. 上海；D. 重庆"));
        auto *why = qobject_cast<ExplanationView *>(findShown(detail, QStringLiteral("explanationView")));
        QVERIFY(why);
        QCOMPARE(why->text(), *multi.explanation);
    }

    // "返回首页" and Esc both close everything above the tabs; the home screen shows the new totals.
    void resultGoesHome_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("返回首页") << false;
        QTest::newRow("Esc") << true;
    }

    void resultGoesHome()
    {
        QFETCH(bool, escape);
        bank();
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        QVERIFY(tileFor(screen, QStringLiteral("A")));
        // Questions 1 and 3 get their right answers and question 2 stays blank, so the submit
        // opens the dialog, which is confirmed.
        tap(tileFor(screen, QStringLiteral("A")));
        screen->moveTo(2);
        tap(tileFor(screen, QStringLiteral("B")));
        ModalDriver driver;
        driver.then(
            [](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("confirmSubmitButton"))); });
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
        QVERIFY(driver.done());
        QWidget *result = f->nav()->top();
        QCOMPARE(result->objectName(), QStringLiteral("resultScreen"));
        // The result screen shows no back arrow, so leaving it goes home.
        QVERIFY(!findShown(result, QStringLiteral("appBarBack")));
        QCOMPARE(labelText(result, QStringLiteral("resultNote")),
                 QStringLiteral("错题已自动加入Tarnvik（已完成）"));

        // Focus is put on the result screen first so Esc goes to it and not to a widget of the
        // closed exam.
        if (escape) {
            result->setFocus();
            press(Qt::Key_Escape);
        } else {
            QVERIFY(tapChild(result, QStringLiteral("backHomeButton")));
        }
        // Only the home shell remains on the navigator.
        QCOMPARE(f->nav()->depth(), 1);
        auto *answered = qobject_cast<StatCard *>(findShown(f->home(), QStringLiteral("statTotalAnswered")));
        auto *wrong = qobject_cast<StatCard *>(findShown(f->home(), QStringLiteral("statWrongPending")));
        QVERIFY(answered && wrong);
        // The answered total counts all 3 exam questions, the blank one included, and the single
        // pending wrong entry is that blank question.
        QCOMPARE(answered->value(), QStringLiteral("3"));
        QCOMPARE(wrong->value(), QStringLiteral("1"));
    }

    void leavingAsksWhenAnswersWouldBeLost_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("choice"); // the dialog's button, empty when none may come
        QTest::addColumn<bool>("left");
        // With nothing chosen no dialog is expected, so choice stays empty and the driver gets no
        // handler.
        QTest::newRow("nothing chosen: Esc leaves at once")
            << false << int(Qt::Key_Escape) << 0 << QString() << true;
        QTest::newRow("Esc asks, 放弃 leaves")
            << true << int(Qt::Key_Escape) << 0 << QStringLiteral("dialogConfirm") << true;
        QTest::newRow("Esc asks, 取消 stays")
            << true << int(Qt::Key_Escape) << 0 << QStringLiteral("dialogCancel") << false;
        QTest::newRow("Alt+Left asks too")
            << true << int(Qt::Key_Left) << int(Qt::AltModifier) << QStringLiteral("dialogCancel") << false;
    }

    // Chosen answers were thrown away by Esc or Alt+Left without a word.
    void leavingAsksWhenAnswersWouldBeLost()
    {
        QFETCH(bool, answered);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, choice);
        QFETCH(bool, left);
        bank();
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // One tapped option is enough to make leaving ask first.
        if (answered)
            tap(tileFor(screen, QStringLiteral("A")));
        QString title;
        ModalDriver driver;
        if (!choice.isEmpty()) {
            driver.then([&](QWidget *dialog) {
                // The title is read inside the handler because the dialog is gone once a button is
                // tapped.
                title = labelText(dialog, QStringLiteral("dialogTitle"));
                QVERIFY(tapChild(dialog, choice));
            });
        }
        // Focus is put on the exam screen so Esc or Alt+Left reaches it.
        screen->setFocus();
        // Key and modifiers are kept as ints in the table and cast back here.
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(driver.done());
        // Leaving drops back to the home shell, depth 1; staying keeps the exam on top, depth 2.
        QCOMPARE(f->nav()->depth(), left ? 1 : 2);
        if (!choice.isEmpty())
            QCOMPARE(title, QStringLiteral("放弃本次考试？"));
        if (!left)
            QCOMPARE(screen->selection(screen->questions().first().id.value_or(0)), QStringLiteral("A"));
    }

    // With every answer right the figures are n, 0 and 100%, and the wrong book is left as it was.
    void allCorrectLeavesTheBook()
    {
        subject = f->store().addSubject(QStringLiteral("刑法"));
        // addChoice returns the new ids; a's answer is A and b's is B.
        const qint64 a = f->store().addChoice(subject, QStringLiteral("一"), QStringLiteral("A"));
        const qint64 b = f->store().addChoice(subject, QStringLiteral("二"), QStringLiteral("B"));
        // An old entry of question a, mastered long ago: a right answer does not touch it.
        Sql::exec(f->store().store().db(),
                  QStringLiteral(
                      "INSERT INTO wrong_questions (question_id, subject_id, user_answer, status, added_at) "
                      "VALUES (?, ?, '乙', 'mastered', '2026-01-01T08:00:00.000')"),
                  { a, subject });
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        tap(tileFor(screen, QStringLiteral("A")));
        screen->moveTo(1);
        tap(tileFor(screen, QStringLiteral("B")));
        // Both questions are answered, so the submit needs no dialog.
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
        QWidget *result = f->nav()->top();
        QCOMPARE(labelText(result, QStringLiteral("resultCorrect")), QStringLiteral("2"));
        QCOMPARE(labelText(result, QStringLiteral("resultWrong")), QStringLiteral("0"));
        QCOMPARE(labelText(result, QStringLiteral("resultAccuracy")), QStringLiteral("100%"));
        // Only the earlier row remains, still mastered with its old answer, so right answers
        // neither add rows nor change an existing one.
        QCOMPARE(column(f->store(),
                        QStringLiteral("SELECT question_id, user_answer, status FROM wrong_questions")),
                 QStringList { QStringLiteral("%1|乙|mastered").arg(a) });
        Q_UNUSED(b);
    }

    // The option order is drawn anew for each exam, and the correct label follows it. A question with
    // more options than letters A to H still gets its label (no lookup past the shown letters).
    void shuffledOrderAndManyOptions()
    {
        subject = f->store().addSubject(QStringLiteral("英语"));
        OptionMap options;
        // Twelve options A to L, more than letters A to H, with L, the twelfth, as the answer.
        for (int i = 0; i < 12; ++i)
            options.insert(QString(QChar(u'A' + i)), QStringLiteral("选项%1").arg(i + 1));
        f->store().store().insertQuestions(
            { makeChoice(subject, QStringLiteral("十二个选项"), options, QStringLiteral("L")) });
        // Each round's order of stored keys is added to the set; more than one distinct order
        // shows the shuffle ran.
        QSet<QString> orders;
        for (int round = 0; round < 4; ++round) {
            AnswerScreen *screen = openExam(*f, subject);
            QVERIFY(screen);
            QStringList order;
            for (OptionTile *t : shownTiles(screen))
                order.append(t->property("optionKey").toString());
            QCOMPARE(order.size(), 12);
            orders.insert(order.join(QString()));
            // Shown letters run on past H; L is chosen by its tile.
            QCOMPARE(shownTiles(screen).last()->label(), QStringLiteral("L"));
            // The correct tile's shown label is read before tapping, because it changes between
            // rounds; if stored L showed as D, the expected text is "正确答案：D. 选项12".
            OptionTile *correct = tileFor(screen, QStringLiteral("L"));
            const QString label = correct->label();
            tap(correct);
            // The only question is answered, so the submit needs no dialog.
            QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
            auto *result = qobject_cast<ResultScreen *>(f->nav()->top());
            QVERIFY(result);
            QCOMPARE(result->answersModel()->index(0, 0).data(ResultScreen::CorrectAnswerRole).toString(),
                     QStringLiteral("正确答案：%1. 选项12").arg(label));
            QCOMPARE(result->answersModel()->index(0, 0).data(ResultScreen::MyAnswerRole).toString(),
                     QStringLiteral("我的答案：选项12"));
            // popToRoot returns to home before the next round, so openExam pushes a fresh exam
            // with a new draw.
            f->nav()->popToRoot();
        }
        // Four draws of 12! orders all equal would mean no shuffling at all.
        QVERIFY(orders.size() > 1);
    }

    void emptyStates_data()
    {
        QTest::addColumn<int>("essays");
        QTest::addColumn<int>("withoutAnswer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        // Each case gives the empty-state message and the action button's text.
        QTest::newRow("empty subject") << 0 << 0 << "该科目还没有题目\n请先拍题目页导入题目"
                                       << "去导入题目";
        QTest::newRow("essays only") << 2 << 0 << "该科目只有问答题（2 道）\n点击下方按钮开始答题"
                                     << "开始答题";
        QTest::newRow("choices without answers")
            << 0 << 3
            << "有 3 道选择题缺少答案\n答题模式需要“选择题＋答案”\n导入答案页（文本、PDF 或 Word）即可补上"
            << "去导入答案页补答案";
        // With both kinds present the first line names the missing answers and then the essays.
        QTest::newRow("choices without answers and essays")
            << 1 << 2
            << "有 2 道选择题缺少答案, 1 道问答题\n答题模式需要“选择题＋答案”\n导入答案页（文本、PDF 或 "
               "Word）即可补上"
            << "去导入答案页补答案";
    }

    void emptyStates()
    {
        QFETCH(int, essays);
        QFETCH(int, withoutAnswer);
        QFETCH(QString, button);
        subject = f->store().addSubject(QStringLiteral("历史"));
        for (int i = 0; i < essays; ++i)
            f->store().addEssay(subject);
        for (int i = 0; i < withoutAnswer; ++i) {
            // Absent, empty and blank answers all count as missing.
            const qint64 id = f->store().addChoice(subject);
            // The first question gets NULL, the second an empty string, the third two spaces, so
            // each missing form is stored.
            Sql::exec(
                f->store().store().db(),
                QStringLiteral("UPDATE questions SET correct_answer = ? WHERE id = ?"),
                { i == 0 ? QVariant() : QVariant(i == 1 ? QStringLiteral("") : QStringLiteral("  ")), id });
        }
        // A blank answer passes the store's non-empty filter: it stays out of the empty state only
        // when it is not the only kind.
        if (withoutAnswer >= 3)
            Sql::exec(
                f->store().store().db(),
                QStringLiteral("UPDATE questions SET correct_answer = NULL WHERE correct_answer = '  '"));
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        auto *empty = qobject_cast<EmptyState *>(findShown(screen, QStringLiteral("answerEmptyState")));
        QVERIFY(empty);
        // QTEST compares the message with the "message" column of the current data row.
        QTEST(empty->message(), "message");
        QVERIFY(empty->actionButton());
        QCOMPARE(empty->actionButton()->text(), button);
        // No pager is shown while the empty state is.
        QVERIFY(!findShown(screen, QStringLiteral("answerPager")));

        // Only the essays-only case opens the recitation sheet; every other case goes to import.
        if (essays > 0 && withoutAnswer == 0) {
            // The recitation sheet: dismissed, nothing happens; chosen, the quiz takes the exam's place.
            ModalDriver dismiss;
            // tapOutside dismisses the sheet, after which the exam must still be on top.
            dismiss.then([](QWidget *sheet) { tapOutside(sheet); });
            tap(empty->actionButton());
            QVERIFY(dismiss.done());
            QCOMPARE(f->nav()->top(), screen);
            ModalDriver choose;
            choose.then([](QWidget *sheet) {
                QVERIFY(findShown(sheet, QStringLiteral("reciteBlank")));
                // Choosing reciteKeyboard starts the quiz.
                QVERIFY(tapChild(sheet, QStringLiteral("reciteKeyboard")));
            });
            tap(empty->actionButton());
            QVERIFY(choose.done());
            // Depth 2 means the quiz replaced the exam over the home shell rather than being
            // pushed on top of it.
            QCOMPARE(f->nav()->depth(), 2);
            QCOMPARE(f->nav()->topRouteName(), QStringLiteral("VoiceQuizScreen"));
            // The quiz is opened with initialMode 2 and this subject's id as route arguments.
            QCOMPARE(f->nav()->topRouteArguments().value(QStringLiteral("initialMode")).toInt(), 2);
            QCOMPARE(f->nav()->topRouteArguments().value(QStringLiteral("subjectId")).toLongLong(), subject);
        } else {
            tap(empty->actionButton());
            // Import is pushed over the empty exam: home, exam and import give depth 3.
            QCOMPARE(f->nav()->depth(), 3);
            QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ImportScreen"));
        }
    }

    // A load that fails says so instead of waiting for ever.
    void failedLoad()
    {
        subject = f->store().addSubject(QStringLiteral("坏数据"));
        f->store().addChoice(subject);
        // Every question's options column is set to text that does not parse, so loading the exam
        // fails.
        Sql::exec(f->store().store().db(), QStringLiteral("UPDATE questions SET options = '{broken'"));
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        auto *failure = qobject_cast<EmptyState *>(findShown(screen, QStringLiteral("answerLoadError")));
        QVERIFY(failure);
        // The error state's message starts with "加载失败: " followed by the reason.
        QVERIFY2(failure->message().startsWith(QStringLiteral("加载失败: ")), qPrintable(failure->message()));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("answerLoading"))->isVisible());
        // The same message is shown in a snack bar.
        QCOMPARE(snackText(screen), failure->message());
    }

    // A failed save is said, keeps the exam with its selections and stores nothing; the next
    // "提交" stores the exam once.
    void failedSaveKeepsTheExam()
    {
        bank();
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // Question 2 stays blank, so the submission asks first and the dialog is confirmed.
        tap(tileFor(screen, QStringLiteral("C")));
        screen->moveTo(2);
        tap(tileFor(screen, QStringLiteral("B")));
        QSqlDatabase db = f->store().store().db();
        // Renaming exam_records away makes the save fail, and the error text names that table.
        Sql::exec(db, QStringLiteral("ALTER TABLE exam_records RENAME TO exam_records_away"));

        ModalDriver driver;
        driver.then(
            [](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("confirmSubmitButton"))); });
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
        QVERIFY(driver.done());
        // The exam stays on top instead of giving way to the result.
        QCOMPARE(f->nav()->top(), screen);
        QVERIFY2(snackText(screen).startsWith(QStringLiteral("保存失败: ")), qPrintable(snackText(screen)));
        QVERIFY(snackText(screen).contains(QStringLiteral("exam_records")));
        // Position and both selections are kept as they were before the failed save.
        QCOMPARE(screen->currentIndex(), 2);
        QCOMPARE(selectedKey(screen), QStringLiteral("B"));
        QCOMPARE(screen->selection(q[0]), QStringLiteral("C"));
        // No details and no wrong-book rows are left from the failed attempt.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM answer_details")).toInt(), 0);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt(), 0);
        // The submit button is enabled again, so the student can retry.
        QVERIFY(findShown(screen, QStringLiteral("submitButton"))->isEnabled());

        // With the table back, a second confirmed submission stores one record.
        Sql::exec(db, QStringLiteral("ALTER TABLE exam_records_away RENAME TO exam_records"));
        ModalDriver again;
        again.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("confirmSubmitButton"))); });
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
        QVERIFY(again.done());
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ResultScreen"));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM exam_records")).toInt(), 1);
    }

    // Once the save has returned the result screen opens, even when the refresh after it fails;
    // no second "提交" is possible, so the exam is stored once.
    void failedRefreshStillShowsTheResult()
    {
        bank();
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // The first shown tile is tapped on each of the three questions, so none is blank and no
        // dialog is expected; whether the answers are right does not matter here.
        for (int i = 0; i < 3; ++i) {
            screen->moveTo(i);
            tap(shownTiles(screen).first());
        }
        // The save writes no question; the refresh counts due questions and fails.
        Sql::exec(f->store().store().db(), QStringLiteral("ALTER TABLE questions RENAME TO questions_away"));
        // The revision is read before submitting; the same value afterwards means the failed
        // refresh left the app state unchanged.
        const int revision = AppState::instance().revision();
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ResultScreen"));
        QCOMPARE(f->nav()->depth(), 2);
        // The failure snack belongs to the navigator's window, since the exam is gone.
        QVERIFY2(snackText(f->nav()).startsWith(QStringLiteral("加载失败: ")),
                 qPrintable(snackText(f->nav())));
        QCOMPARE(AppState::instance().revision(), revision);
        // The exam record was stored once, before the refresh failed.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM exam_records")).toInt(), 1);
    }

    // While a submission waits on its dialog, neither the button nor Ctrl+Enter starts another;
    // closing the exam meanwhile stores nothing.
    void oneSubmissionAtATime_data()
    {
        QTest::addColumn<bool>("closeMeanwhile");
        QTest::newRow("confirmed once") << false;
        QTest::newRow("exam closed while the dialog is open") << true;
    }

    void oneSubmissionAtATime()
    {
        QFETCH(bool, closeMeanwhile);
        bank();
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // Questions 1 and 2 stay blank, so the submit opens the dialog.
        screen->moveTo(2);
        // guard turns null once the exam screen is deleted.
        QPointer<AnswerScreen> guard(screen);
        int dialogs = 0;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            ++dialogs;
            auto *submit = qobject_cast<QPushButton *>(findShown(screen, QStringLiteral("submitButton")));
            QVERIFY(submit);
            QVERIFY(!submit->isEnabled());
            // click() does nothing on a disabled button, so the signal is also emitted directly
            // through invokeMethod; only the screen's own check can then stop a second submission.
            submit->click();
            QMetaObject::invokeMethod(submit, "clicked");
            if (closeMeanwhile)
                f->nav()->pop();
            QVERIFY(tapChild(dialog, QStringLiteral("confirmSubmitButton")));
        });
        QVERIFY(tapChild(screen, QStringLiteral("submitButton")));
        QVERIFY(driver.done());
        // One dialog in all means neither the click nor the direct signal started a second
        // submission.
        QCOMPARE(dialogs, 1);
        if (closeMeanwhile) {
            QCOMPARE(f->nav()->depth(), 1);
            QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM exam_records")).toInt(), 0);
            // QTRY_VERIFY waits until the popped screen has actually been deleted.
            QTRY_VERIFY(guard.isNull());
            return;
        }
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ResultScreen"));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM exam_records")).toInt(), 1);
        // Three detail rows, one per question, blank ones included.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM answer_details")).toInt(), 3);
    }

    // The focused option carries a visible outline; the page keeps only a few pages alive.
    void focusedOptionAndFewPages()
    {
        subject = f->store().addSubject(QStringLiteral("大题库"));
        QList<Question> many;
        // Forty questions of two options each, so the pager has many pages to drop.
        for (int i = 0; i < 40; ++i)
            many.append(makeChoice(subject, QStringLiteral("第%1题").arg(i + 1),
                                   { { QStringLiteral("A"), QStringLiteral("对") },
                                     { QStringLiteral("B"), QStringLiteral("错") } },
                                   QStringLiteral("A")));
        f->store().store().insertQuestions(many);
        AnswerScreen *screen = openExam(*f, subject);
        QVERIFY(screen);
        // Down moves keyboard focus onto the first option tile.
        press(Qt::Key_Down);
        auto *focused = qobject_cast<OptionTile *>(QApplication::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused, shownTiles(screen).first());
        // The app's focus ring outlines it.
        QCOMPARE(FocusRing::target(), focused);
        // Space chooses the focused option.
        press(Qt::Key_Space);
        QCOMPARE(selectedKey(screen), focused->property("optionKey").toString());
        QCOMPARE(labelText(screen, QStringLiteral("answerAnswered")), QStringLiteral("已答 1/40"));
        // Turning pages keeps the keyboard on the options.
        press(Qt::Key_Right);
        // After Right the focus lands on the first tile of the new page.
        QCOMPARE(QApplication::focusWidget(), shownTiles(screen).first());
        // Thirty PageDowns from question 2 reach question 32.
        for (int i = 0; i < 30; ++i)
            press(Qt::Key_PageDown);
        QCOMPARE(labelText(screen, QStringLiteral("answerPosition")), QStringLiteral("第 32/40 题"));
        // Pending deleteLater calls are run now, so pages the pager has dropped are gone before
        // they are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The bound is 2 * Pager::kKeep + 1 pages, however many questions were visited.
        QVERIFY(screen->findChildren<QWidget *>(QStringLiteral("questionPage")).size()
                <= 2 * Pager::kKeep + 1);
    }
};

// The macro supplies main() for this test class.
TARNVIK_UI_TEST_MAIN(TestAnswerScreen)
#include "tst_answer_screen.moc"
