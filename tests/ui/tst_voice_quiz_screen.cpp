// The recitation quiz as a student uses it: typing answers, filling blanks, rating, continuous mode,
// with what reaches the store checked after each step.
#include "app.h"
#include "app_state.h"
#include "fake_speech.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "screens/voice_quiz_screen.h"
#include "store/sql.h"
#include "text/blank_generator.h"
#include "ui_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/explanation_view.h"
#include "widgets/flow_text_view.h"
#include "widgets/mastery_tag.h"
#include "widgets/navigator.h"
#include "widgets/pager.h"
#include "widgets/snack_bar.h"
#include "widgets/talk_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QToolButton>

namespace {
// A fixed morning for the fixture's clock: due times are counted from it, so 24 hours later is the
// next day at 9:00.
const QDateTime Today9 = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

// Due times are compared in the same stored string form the question rows hold, not as QDateTime
// values.
QString stored(const QDateTime &t)
{
    return toStoredTime(t);
}

// The role of each run in one block, e.g. {"slot", "text", "slot", "text"} for a paragraph whose
// two clauses are both hidden.
QStringList roles(const FlowTextView *view, int block = 0)
{
    QStringList out;
    for (const FlowRun &run : view->runs(block))
        out.append(run.role);
    return out;
}

/// The tokens of a blank paragraph as the student sees them: hidden text as "[]" per slot.
QString shown(const FlowTextView *view, int block = 0)
{
    // A run in a slot shows as its character count in brackets, so "甲乙，丙丁。" with both clauses
    // hidden reads "[2]，[2]。".
    QString out;
    for (const FlowRun &run : view->runs(block))
        out += run.slot >= 0 ? QStringLiteral("[%1]").arg(run.text.size()) : run.text;
    return out;
}

// The same "[n]" form built from generator tokens, so a draw made here can be compared with what
// the view shows.
QString expectedShown(const BlankParagraph &tokens)
{
    QString out;
    for (const BlankToken &t : tokens)
        out += t.isBlank ? QStringLiteral("[%1]").arg(t.text.size()) : t.text;
    return out;
}
} // namespace

// Each test gets a fresh fixture at Today9 holding the subject 民法 and a fake read-aloud engine; a
// recogniser exists only after useRecognizer(). The helpers find widgets by object name, mostly on
// the pager's current page.
class TestVoiceQuizScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;
    // Id of the subject 民法 added in init(); the essays are filed under it.
    qint64 subjectId = 0;
    // Owned here; the global recogniser instance holds only its raw pointer, so cleanup() clears
    // that instance before freeing it.
    std::unique_ptr<FakeSpeechRecognizer> stt;

    /// Installs a fake recogniser for the screens opened next.
    FakeSpeechRecognizer *useRecognizer()
    {
        // It must be called before a screen is opened: voice mode checks for the recogniser when
        // it starts, and the tests then drive this fake.
        stt = std::make_unique<FakeSpeechRecognizer>();
        SpeechRecognizer::setInstance(stt.get());
        return stt.get();
    }
    // Returns null when no recogniser has been installed in this test.
    FakeSpeechRecognizer *recognizer() const { return stt.get(); }
    static TalkBar *talkBar(const QWidget *quiz)
    {
        return quiz->findChild<TalkBar *>(QStringLiteral("talkBar"));
    }

    // The first subject in the store, which in most tests is 民法 from init().
    Subject subject() { return f->store().store().getSubjects().first(); }
    qint64 essay(const QString &content, const QString &answer)
    {
        // Returns the id of the new question, which later checks use to read its row.
        return f->store().addEssay(subjectId, content, answer);
    }
    VoiceQuizScreen *open(int mode)
    {
        // The screen is pushed onto the navigator and read back from its top. The tests use 0 for
        // voice, 1 for blank and 2 for keyboard mode.
        openVoiceQuizScreen(f->home(), subject(), QuizMode(mode));
        // qobject_cast returns null if the top screen is something else, and the tests check that
        // with QVERIFY(quiz).
        auto *quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        return quiz;
    }
    static Pager *pager(const QWidget *quiz) { return quiz->findChild<Pager *>(); }
    // Most lookups go through this, so after a page turn they find the widgets of the new page.
    static QWidget *page(const QWidget *quiz) { return pager(quiz)->currentPage(); }
    static FlowTextView *blanks(const QWidget *quiz)
    {
        // The blank paragraphs view shown on the current page; null when it is not shown.
        return qobject_cast<FlowTextView *>(findShown(page(quiz), QStringLiteral("blankParagraphs")));
    }
    /// The slot of a blank: its paragraph and its place in the paragraph's tokens.
    static int slot(int paragraph, int token) { return (paragraph << 16) | token; }
    // The app bar title, e.g. "民法 · 1/2" for the first of two questions.
    static QString title(const QWidget *quiz) { return quiz->findChild<AppBar *>()->title(); }
    static QPlainTextEdit *input(const QWidget *quiz)
    {
        // Returns the answer input only while it is shown, so a null result means the page is
        // showing a result instead.
        return qobject_cast<QPlainTextEdit *>(findShown(page(quiz), QStringLiteral("answerInput")));
    }
    // Text is inserted at the cursor with no key events, so keys such as Return or Ctrl+arrows are
    // sent separately when a test needs them.
    static void type(const QWidget *quiz, const QString &text)
    {
        // As an input method commits it.
        input(quiz)->insertPlainText(text);
    }
    static void tapSlot(FlowTextView *view, int slot)
    {
        // The click lands at the centre of the slot's rectangle, which opens the fill-in dialog
        // for that slot.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->slotRect(slot).center());
    }
    Question question(qint64 id) { return f->store().store().getQuestionsByIds({ id }).first(); }
    static QString masteryTag(const QWidget *quiz)
    {
        // "<no tag>" instead of an empty string, so a missing tag shows up in a failed comparison.
        auto *tag = qobject_cast<MasteryTag *>(findShown(page(quiz), QStringLiteral("masteryTag")));
        return tag ? tag->text() : QStringLiteral("<no tag>");
    }
    QString wrongEntry(qint64 id)
    {
        // One row of wrong_questions as "level/status/answer", with "-" for a null answer, e.g.
        // "red/pending/日月盈昃".
        const QVariant v = f->store().scalar(
            QStringLiteral(
                "SELECT level || '/' || status || '/' || ifnull(user_answer, '-') FROM wrong_questions "
                "WHERE question_id = ?"),
            { id });
        // "none" when the question has no wrong_questions row at all.
        return v.isNull() ? QStringLiteral("none") : v.toString();
    }
    /// A window manager hands the activation back to the window once a dialog closes; offscreen
    /// nothing does, so a test that goes on by keys asks for it.
    bool reactivate()
    {
        // Deferred deletions are run first, so the closed dialog is gone before the main window is
        // activated again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f->app()->activateWindow();
        // Waits until the main window really is the active one, because key events below go to
        // widgets inside it.
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == f->app(); });
    }
    /// The point list under a typed result: "+text|words" for a hit, "-text" for a miss.
    static QStringList pointItems(const QWidget *quiz)
    {
        // Empty when no point list is shown, as after a spoken answer.
        QStringList out;
        QWidget *list = findShown(page(quiz), QStringLiteral("pointList"));
        if (!list)
            return out;
        // Only children named pointHit or pointMissed count, in the order findChildren returns
        // them.
        for (QWidget *item :
             list->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^point(Hit|Missed)$")))) {
            const bool hit = item->objectName() == QLatin1String("pointHit");
            QString shown = (hit ? QStringLiteral("+") : QStringLiteral("-"))
                + labelText(item, QStringLiteral("pointText"));
            // A hit also carries the words the student gave for that point after a '|'.
            if (hit)
                shown += QLatin1Char('|') + labelText(item, QStringLiteral("pointWords"));
            out.append(shown);
        }
        return out;
    }
    QString snack() const
    {
        // The text of the snack bar currently shown over the app window, or an empty string when
        // there is none.
        SnackBar *bar = SnackBar::current(f->app());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        // Each test starts from a fresh fixture whose clock begins at Today9.
        f = std::make_unique<UiFixture>(Today9);
        subjectId = f->store().addSubject(QStringLiteral("民法"));
        // Engines made by the screens are fakes, so the tests can count them and finish, fail or
        // time out their speech.
        FakeSpeechEngine::install();
    }
    void cleanup()
    {
        // The fixture, and the screens it holds, goes first; then the global recogniser is cleared
        // before its fake is freed.
        f.reset();
        SpeechRecognizer::setInstance(nullptr);
        stt.reset();
        FakeSpeechEngine::uninstall();
    }

    void emptyRuns_data()
    {
        QTest::addColumn<bool>("withAnswer");
        QTest::addColumn<bool>("choiceOnly");
        // No question at all under the subject.
        QTest::newRow("no questions") << false << false;
        // A choice question does not count for the recitation quiz.
        QTest::newRow("only choice questions") << false << true;
        // One essay with a null answer and one with an empty answer: neither is usable.
        QTest::newRow("essays without an answer") << true << false;
    }
    void emptyRuns()
    {
        QFETCH(bool, withAnswer);
        QFETCH(bool, choiceOnly);
        // Only a choice question is added, which the quiz does not use.
        if (choiceOnly)
            f->store().addChoice(subjectId);
        if (withAnswer) {
            f->store().addEssay(subjectId, QStringLiteral("无答案"), std::nullopt);
            f->store().addEssay(subjectId, QStringLiteral("空答案"), QString());
        }
        // In every row the screen shows the same empty message with the subject name as title, and
        // builds no pager.
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        QVERIFY(quiz);
        QCOMPARE(labelText(quiz, QStringLiteral("emptyMessage")), QStringLiteral("该科目没有可用的问答题"));
        QCOMPARE(title(quiz), QStringLiteral("民法"));
        QVERIFY(!quiz->findChild<Pager *>());
    }

    // A run of no ids says nothing is due; a store that cannot be read says why.
    void runWithoutQuestions()
    {
        essay(QStringLiteral("题"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        // A subject made up with id -1 and the 今日背诵 name; it gives an empty id list and no mode.
        Subject today;
        today.id = -1;
        today.name = QStringLiteral("今日背诵");
        // An empty id list gets its own message, distinct from a subject without questions.
        f->nav()->push(new VoiceQuizScreen(today, std::nullopt, QList<qint64> {}));
        QCOMPARE(labelText(f->nav()->top(), QStringLiteral("emptyMessage")),
                 QStringLiteral("今日没有待复习的题目"));

        // Renaming the questions table makes the screen's load fail, so its error label must show
        // the "加载失败: " prefix.
        Sql::exec(f->store().store().db(), QStringLiteral("ALTER TABLE questions RENAME TO questions_away"));
        VoiceQuizScreen *quiz = open(1);
        QVERIFY(labelText(quiz, QStringLiteral("loadError")).startsWith(QStringLiteral("加载失败: ")));
        QVERIFY(!quiz->findChild<Pager *>());
        // The table gets its name back so the rest of the test and the fixture's teardown find it.
        Sql::exec(f->store().store().db(), QStringLiteral("ALTER TABLE questions_away RENAME TO questions"));
    }

    // Type, submit with Ctrl+Enter, read the comparison, and find the review in the store.
    void keyboardModeEndToEnd_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QColor>("rateColor");
        QTest::addColumn<QString>("points");
        // Each entry is one display line of the reference, its run roles joined by commas; empty
        // blocks are skipped.
        QTest::addColumn<QStringList>("expectedRoles"); // per display line, runs joined by ","
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("mastery");
        QTest::addColumn<int>("dueInHours");
        // The wrong_questions row as read by wrongEntry(), or "none".
        QTest::addColumn<QString>("entry");
        // Under the rate, each point: + hit (with the words given for it) or - missed.
        QTest::addColumn<QStringList>("pointItems");

        // The rate is drawn red below a pass and green at or above one.
        const QColor red(0xF4, 0x43, 0x36), green(0x4C, 0xAF, 0x50);
        // A word-for-word answer: 100%, green, mastery 2, due in 24 hours, no wrong entry.
        QTest::newRow("word for word")
            << "天地玄黄"
            << "天地玄黄"
            << "匹配率: 100%" << green << "答到 1/1 个要点" << strings({ "matched" }) << 0 << 2 << 24
            << "none" << strings({ "+天地玄黄|你的回答：天地玄黄" });
        // Three of four characters: 75%, still green, one missing run between two matched runs,
        // mastery 1.
        QTest::newRow("one character missed")
            << "天地玄黄"
            << "天地黄"
            << "匹配率: 75%" << green << "答到 1/1 个要点" << strings({ "matched,missing,matched" }) << 0 << 1
            << 24 << "none" << strings({ "+天地玄黄|你的回答：天地黄" });
        // Two numbered points, the second only begun: 50% drawn red, one of two points hit, a
        // yellow pending wrong entry holding the typed text.
        QTest::newRow("two points, one missed: yellow")
            << "1.平等原则\n2.自愿原则"
            << "平等原则，自"
            << "匹配率: 50%" << red << "答到 1/2 个要点" << strings({ "marker,matched", "marker,missing" })
            << 0 << 1 << 24 << "yellow/pending/平等原则，自"
            << strings({ "+1. 平等原则|你的回答：平等原则", "-2. 自愿原则" });
        // Nothing right: 0%, red, no point hit, mastery 0 and a red pending wrong entry.
        QTest::newRow("nothing right: red")
            << "天地玄黄"
            << "日月盈昃"
            << "匹配率: 0%" << red << "答到 0/1 个要点" << strings({ "missing" }) << 0 << 0 << 24
            << "red/pending/日月盈昃" << strings({ "-天地玄黄" });
    }
    void keyboardModeEndToEnd()
    {
        QFETCH(QString, answer);
        QFETCH(QString, typed);
        QFETCH(QStringList, expectedRoles);
        QFETCH(int, dueInHours);
        // A second essay gives the screen two pages, hence the title "1/2".
        const qint64 id = essay(QStringLiteral("背诵"), answer);
        essay(QStringLiteral("第二题"), QStringLiteral("宇宙洪荒"));
        QVERIFY(f->started());
        // The revision before the answer; one recorded review must raise it by exactly one.
        const int revision = AppState::instance().revision();

        VoiceQuizScreen *quiz = open(2);
        QVERIFY(quiz);
        QCOMPARE(quiz->mode(), QuizMode::Keyboard);
        QCOMPARE(title(quiz), QStringLiteral("民法 · 1/2"));
        // Keyboard mode has no bottom bar.
        QVERIFY(!findShown(quiz, QStringLiteral("quizBottomBar")));
        QVERIFY(input(quiz));
        QCOMPARE(input(quiz)->placeholderText(), QStringLiteral("在此输入你的答案..."));

        // Enter is a new line; Ctrl+Enter submits.
        type(quiz, typed);
        // Return alone only adds a line break, which the next check confirms; Ctrl+Return then
        // submits.
        QTest::keyClick(input(quiz), Qt::Key_Return);
        QCOMPARE(input(quiz)->toPlainText(), typed + QLatin1Char('\n'));
        QTest::keyClick(input(quiz), Qt::Key_Return, Qt::ControlModifier);

        QTEST(labelText(page(quiz), QStringLiteral("matchRate")), "rate");
        auto *rate = qobject_cast<QLabel *>(findShown(page(quiz), QStringLiteral("matchRate")));
        QFETCH(QColor, rateColor);
        // The colour is read from the label's window text role, where the rate colour is set.
        QCOMPARE(rate->palette().color(QPalette::WindowText), rateColor);
        QFETCH(QString, points);
        // When the data give no point count, no point label may be shown at all.
        if (points.isEmpty())
            QVERIFY(!findShown(page(quiz), QStringLiteral("pointHits")));
        else
            QCOMPARE(labelText(page(quiz), QStringLiteral("pointHits")), points);
        QStringList lines;
        auto *expected = qobject_cast<FlowTextView *>(findShown(page(quiz), QStringLiteral("expectedLines")));
        // Blocks with no runs are left out, so the data list only lines with text.
        for (int block = 0; block < expected->blockCount(); ++block) {
            if (!expected->runs(block).isEmpty())
                lines.append(roles(expected, block).join(QLatin1Char(',')));
        }
        QCOMPARE(lines, expectedRoles);
        // The student's own text is never marked: every run there stays plain.
        auto *actual = qobject_cast<FlowTextView *>(findShown(page(quiz), QStringLiteral("actualLines")));
        for (int block = 0; block < actual->blockCount(); ++block)
            for (const QString &role : roles(actual, block))
                QCOMPARE(role, QStringLiteral("plain"));
        QTEST(pointItems(quiz), "pointItems");

        const Question q = question(id);
        QTEST(q.reviewStage, "stage");
        QTEST(q.mastery, "mastery");
        // The next review is due the given hours after Today9, compared in stored form.
        QCOMPARE(q.nextReviewAt, stored(Today9.addSecs(dueInHours * 3600)));
        QCOMPARE(q.reviewCount, 1);
        QTEST(wrongEntry(id), "entry");
        QVERIFY(quiz->hasReviewed(id));
        // One submit refreshes the app state exactly once.
        QCOMPARE(AppState::instance().revision(), revision + 1);

        // "重新答题" brings the input back, the header now saying the question is scheduled; a second
        // answer records a second review.
        QVERIFY(tapChild(page(quiz), QStringLiteral("retryAnswer")));
        QVERIFY(input(quiz));
        QVERIFY(input(quiz)->toPlainText().isEmpty());
        QVERIFY(findShown(page(quiz), QStringLiteral("reviewedMark")));
        type(quiz, answer);
        QVERIFY(tapChild(page(quiz), QStringLiteral("submitAnswer")));
        QCOMPARE(labelText(page(quiz), QStringLiteral("matchRate")), QStringLiteral("匹配率: 100%"));
        // The second submit is a second review, not a replacement of the first.
        QCOMPARE(question(id).reviewCount, 2);
    }

    // "我答对了" replaces the failed review of a typed answer by a passed one, as a re-rating does.
    // Steps: "submit:text", "press" (the shown button), "pressAgain" (the hidden button clicked
    // anyway), "retry", "away" (to the next page and back), "refuse"/"allow" (the store fails).
    void countAsPassed_data()
    {
        QTest::addColumn<int>("priorPasses");
        QTest::addColumn<QStringList>("steps");
        // "offered" when the override button is shown, "done" when its done note is shown, "none"
        // otherwise.
        QTest::addColumn<QString>("offer"); // none, offered or done
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("mastery");
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<int>("reviews");
        QTest::addColumn<QString>("entry");
        // The passed flags of the question's study log rows, oldest first, joined by commas.
        QTest::addColumn<QString>("log"); // the study log's passed flags, oldest first

        // A passed answer gets no override button.
        QTest::newRow("passed: no button")
            << 0 << strings({ "submit:天地玄黄" }) << "none" << 0 << 2 << 1 << 1 << "none"
            << "1";
        // Half the answer is already a pass, though it leaves a yellow pending wrong entry.
        QTest::newRow("half right is passed: no button")
            << 0 << strings({ "submit:天地" }) << "none" << 0 << 1 << 1 << 1 << "yellow/pending/天地"
            << "1";
        // A failed answer offers the button but nothing changes until it is pressed.
        QTest::newRow("failed, not pressed")
            << 0 << strings({ "submit:日月盈昃" }) << "offered" << 0 << 0 << 1 << 1 << "red/pending/日月盈昃"
            << "0";
        // Pressing replaces the failed review with a pass: still one review, mastery 1, the wrong
        // entry gone and the log reading "1".
        QTest::newRow("failed, then pressed")
            << 0 << strings({ "submit:日月盈昃", "press" }) << "done" << 0 << 1 << 1 << 1 << "none"
            << "1";
        // A click on the now hidden button must not record the pass twice.
        QTest::newRow("pressed twice counts once")
            << 0 << strings({ "submit:日月盈昃", "press", "pressAgain" }) << "done" << 0 << 1 << 1 << 1
            << "none"
            << "1";
        // Stage 1 and mastery 2 before: the pass moves on from there, not from the failure.
        QTest::newRow("earlier reviews stand under the pass")
            << 2 << strings({ "submit:日月盈昃", "press" }) << "done" << 2 << 2 << 4 << 3 << "none"
            << "1,1,1";
        // After a pass and a retry, a new failing answer is a second review judged on its own: the
        // log reads "1,0" and the offer returns.
        QTest::newRow("a new answer is judged afresh")
            << 0 << strings({ "submit:日月盈昃", "press", "retry", "submit:宇宙洪荒" }) << "offered" << 0 << 0
            << 1 << 2 << "red/pending/宇宙洪荒"
            << "1,0";
        // Turning away and back keeps the offer, and pressing still counts.
        QTest::newRow("offer still there after leaving the page")
            << 0 << strings({ "submit:日月盈昃", "away", "press" }) << "done" << 0 << 1 << 1 << 1 << "none"
            << "1";
        // With the store refusing, pressing leaves the failed review, a "0" log and the offer.
        QTest::newRow("store refuses: the failure stands, the offer stays")
            << 0 << strings({ "submit:日月盈昃", "refuse", "press", "allow" }) << "offered" << 0 << 0 << 1
            << 1 << "red/pending/日月盈昃"
            << "0";
    }
    void countAsPassed()
    {
        QFETCH(int, priorPasses);
        QFETCH(QStringList, steps);
        QFETCH(int, dueInDays);
        const qint64 id = essay(QStringLiteral("背诵"), QStringLiteral("天地玄黄"));
        essay(QStringLiteral("第二题"), QStringLiteral("宇宙洪荒"));
        // These passes go straight to the store before the screen opens, so they stand as earlier
        // reviews.
        for (int i = 0; i < priorPasses; ++i)
            f->store().store().recordReview(id, { .passed = true });
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(2);
        // The button is looked up on each call rather than held.
        auto button = [&] { return page(quiz)->findChild<QPushButton *>(QStringLiteral("overrideButton")); };
        for (const QString &step : std::as_const(steps)) {
            // The text after the first colon, e.g. "日月盈昃" for "submit:日月盈昃".
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("submit:"))) {
                type(quiz, arg);
                QVERIFY2(tapChild(page(quiz), QStringLiteral("submitAnswer")), qPrintable(step));
            } else if (step == QLatin1String("press")) {
                QVERIFY2(findShown(page(quiz), QStringLiteral("overrideButton")), qPrintable(step));
                tap(button());
            } else if (step == QLatin1String("pressAgain")) {
                // The button must still exist but be hidden; click() goes through regardless of
                // visibility.
                QVERIFY2(button() && !button()->isVisibleTo(page(quiz)), qPrintable(step));
                button()->click();
            } else if (step == QLatin1String("retry")) {
                QVERIFY2(tapChild(page(quiz), QStringLiteral("retryAnswer")), qPrintable(step));
            } else if (step == QLatin1String("away")) {
                // Next then previous leaves the page and comes back to it.
                pager(quiz)->next();
                pager(quiz)->previous();
            } else if (step == QLatin1String("refuse")) {
                // A temporary trigger aborts every update of questions with "disk I/O error", so
                // recording a review fails until it is dropped.
                Sql::exec(f->store().store().db(),
                          QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON questions "
                                         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
            } else if (step == QLatin1String("allow")) {
                // Before the store is allowed again, the failed press must have shown the "记录失败: "
                // snack.
                QVERIFY(snack().startsWith(QStringLiteral("记录失败: ")));
                Sql::exec(f->store().store().db(), QStringLiteral("DROP TRIGGER refuse"));
            }
        }
        QString offer = QStringLiteral("none");
        if (findShown(page(quiz), QStringLiteral("overrideButton")))
            offer = QStringLiteral("offered");
        // The override button and its done note never show together, hence the check that no offer
        // was seen.
        if (findShown(page(quiz), QStringLiteral("overrideDone"))) {
            QCOMPARE(offer, QStringLiteral("none"));
            QCOMPARE(labelText(page(quiz), QStringLiteral("overrideDoneText")),
                     QStringLiteral("已按答对记录"));
            offer = QStringLiteral("done");
        }
        QTEST(offer, "offer");
        if (offer == QLatin1String("offered"))
            QCOMPARE(button()->text(), QStringLiteral("我答对了"));
        const Question q = question(id);
        QTEST(q.reviewStage, "stage");
        QTEST(q.mastery, "mastery");
        // Due days are counted from Today9, in stored form.
        QCOMPARE(q.nextReviewAt, stored(Today9.addDays(dueInDays)));
        QTEST(int(q.reviewCount), "reviews");
        QTEST(wrongEntry(id), "entry");
        // group_concat over rows ordered by id gives the passed flags oldest first, e.g. "1,0".
        QTEST(
            f->store()
                .scalar(QStringLiteral("SELECT group_concat(passed, ',') FROM (SELECT passed FROM study_log "
                                       "WHERE question_id = ? ORDER BY id)"),
                        { id })
                .toString(),
            "log");
    }

    // The one input serves every page; the keys turn pages from inside it, Ctrl+arrows only while
    // nothing is typed; an answered page shows its result again.
    void keyboardModePages()
    {
        // Three essays give three pages.
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        essay(QStringLiteral("二"), QStringLiteral("宇宙洪荒"));
        essay(QStringLiteral("三"), QStringLiteral("日月盈昃"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(2);

        // Ctrl+Right turns the page only because the input is still empty.
        QTest::keyClick(input(quiz), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(quiz->currentIndex(), 1);
        QCOMPARE(title(quiz), QStringLiteral("民法 · 2/3"));
        type(quiz, QStringLiteral("宇宙"));
        // Text is now in the input, so Ctrl+Left leaves the page where it is.
        QTest::keyClick(input(quiz), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(quiz->currentIndex(), 1);
        // Page Up turns the page even with text, and the text stays because the one input serves
        // every page.
        QTest::keyClick(input(quiz), Qt::Key_PageUp);
        QCOMPARE(quiz->currentIndex(), 0);
        QCOMPARE(input(quiz)->toPlainText(), QStringLiteral("宇宙"));

        // A blank answer is not an answer.
        input(quiz)->setPlainText(QStringLiteral("  \n "));
        QVERIFY(tapChild(page(quiz), QStringLiteral("submitAnswer")));
        QVERIFY(input(quiz));
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT SUM(review_count) FROM questions")).toInt(), 0);

        input(quiz)->setPlainText(QStringLiteral("天地玄黄"));
        // The keypad Enter with Ctrl submits like Return does.
        QTest::keyClick(input(quiz), Qt::Key_Enter, Qt::ControlModifier);
        QVERIFY(findShown(page(quiz), QStringLiteral("matchRate")));
        // On a result page the key goes to the page itself, since there is no input.
        QTest::keyClick(page(quiz), Qt::Key_PageDown);
        QCOMPARE(quiz->currentIndex(), 1);
        // The next page is unanswered and its input starts empty.
        QVERIFY(input(quiz)->toPlainText().isEmpty());
        QTest::keyClick(input(quiz), Qt::Key_PageUp);
        // Coming back to the answered page shows its result again rather than the input.
        QCOMPARE(labelText(page(quiz), QStringLiteral("matchRate")), QStringLiteral("匹配率: 100%"));

        // Back out of the retry view by leaving the page: the result shows again on return.
        QVERIFY(tapChild(page(quiz), QStringLiteral("retryAnswer")));
        QVERIFY(input(quiz));
        // Leaving the retry view by turning away and back shows the result instead of the input.
        pager(quiz)->next();
        pager(quiz)->previous();
        QVERIFY(findShown(page(quiz), QStringLiteral("matchRate")));
    }

    void modeSwitch()
    {
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        essay(QStringLiteral("二"), QStringLiteral("宇宙洪荒"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(2);
        pager(quiz)->next();
        // QPointer, so the later check on the old screen does not touch a freed object.
        QPointer<VoiceQuizScreen> old(quiz);
        QVERIFY(tapChild(page(quiz), QStringLiteral("switchToBlank")));
        // The switch replaces the screen instead of stacking it: home plus one quiz.
        QCOMPARE(f->nav()->depth(), 2);
        QVERIFY(!Navigator::isMounted(old));
        auto *blank = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        QVERIFY(blank && blank != old);
        QCOMPARE(blank->mode(), QuizMode::Blank);
        // The new screen starts at the first page, not at the page the old one was on.
        QCOMPARE(blank->currentIndex(), 0);
        // The route records the new mode, 1 for blank.
        QCOMPARE(f->nav()->topRouteArguments().value(QStringLiteral("initialMode")), QVariant(1));
        // Blank mode offers only the keyboard switch here.
        QVERIFY(!findShown(page(blank), QStringLiteral("switchToVoice")));
        QVERIFY(tapChild(page(blank), QStringLiteral("switchToKeyboard")));
        QCOMPARE(qobject_cast<VoiceQuizScreen *>(f->nav()->top())->mode(), QuizMode::Keyboard);

        // Voice mode is asked for by number only; this computer says it cannot listen.
        openVoiceQuizScreen(f->home(), subject(), QuizMode::Voice);
        auto *voice = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        QCOMPARE(voice->mode(), QuizMode::Voice);
        QVERIFY(findShown(page(voice), QStringLiteral("voiceUnavailable")));
        QVERIFY(findShown(page(voice), QStringLiteral("switchToBlank")));
        QVERIFY(findShown(page(voice), QStringLiteral("switchToKeyboard")));
    }

    // The fill-in dialog: every way of closing it, and what the blank shows afterwards.
    void blankDialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("role");
        QTest::newRow("right") << "confirm"
                               << "甲乙"
                               << "correct";
        // Surrounding spaces and the comma are ignored, so " 甲，乙 " matches "甲乙".
        QTest::newRow("punctuation and spaces do not count") << "confirm"
                                                             << " 甲，乙 "
                                                             << "correct";
        // A different character that sounds alike is wrong when typed.
        QTest::newRow("a same-sounding character is wrong") << "confirm"
                                                            << "甲已"
                                                            << "wrong";
        QTest::newRow("Enter confirms") << "enter"
                                        << "甲乙"
                                        << "correct";
        // A peek shows the hidden text without anything typed.
        QTest::newRow("peek") << "peek"
                              << ""
                              << "revealed";
        QTest::newRow("peek by key") << "peekKey"
                                     << ""
                                     << "revealed";
        // Cancelling leaves the slot as it was, whatever was typed.
        QTest::newRow("cancel") << "cancel"
                                << "甲乙"
                                << "slot";
        QTest::newRow("Escape cancels") << "escape"
                                        << "甲乙"
                                        << "slot";
        // Only spaces typed: confirming leaves the slot unfilled.
        QTest::newRow("nothing typed") << "confirm"
                                       << "  "
                                       << "slot";
    }
    void blankDialog()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        // Level 0 hides every clause, so the first slot is the whole first clause.
        Preferences::setValue(QStringLiteral("blank_hint_level"), 0);
        essay(QStringLiteral("题"), QStringLiteral("甲乙，丙丁。"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        FlowTextView *view = blanks(quiz);
        QCOMPARE(view->blockCount(), 1);
        // Two hidden clauses, each followed by its punctuation.
        QCOMPARE(roles(view), strings({ "slot", "text", "slot", "text" }));
        QCOMPARE(shown(view), QStringLiteral("[2]，[2]。"));

        // The callback given to then() handles the dialog the slot tap below opens; done() is
        // checked after the tap.
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("blankDialog"));
            QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("这里应该是什么？"));
            auto *field = qobject_cast<QLineEdit *>(findShown(dialog, QStringLiteral("blankField")));
            QVERIFY(field);
            QCOMPARE(field->placeholderText(), QStringLiteral("凭记忆默写，要写对字（同音字判错）"));
            // Each row types its text first, then closes the dialog its own way.
            QVERIFY(typeInto(dialog, QStringLiteral("blankField"), typed));
            if (action == QLatin1String("confirm"))
                QVERIFY(tapChild(dialog, QStringLiteral("blankConfirm")));
            else if (action == QLatin1String("enter"))
                QTest::keyClick(field, Qt::Key_Return);
            else if (action == QLatin1String("peek"))
                QVERIFY(tapChild(dialog, QStringLiteral("blankPeek")));
            else if (action == QLatin1String("peekKey")) {
                // A window's keys reach it once it is the active window.
                QTRY_VERIFY(dialog->isActiveWindow());
                // Alt+K peeks, as the button does.
                QTest::keyClick(field, Qt::Key_K, Qt::AltModifier);
            } else if (action == QLatin1String("cancel"))
                QVERIFY(tapChild(dialog, QStringLiteral("blankCancel")));
            else
                QTest::keyClick(field, Qt::Key_Escape);
        });
        // The first slot is (0, 0): the first token of the first paragraph.
        tapSlot(view, slot(0, 0));
        QVERIFY(driver.done());
        QFETCH(QString, role);
        // Only the tapped slot changes; the second slot at token 2 stays a slot.
        QCOMPARE(roles(view).first(), role);
        QCOMPARE(roles(view).at(2), QStringLiteral("slot"));
        // Filling blanks records nothing.
        QCOMPARE(question(f->store().scalar(QStringLiteral("SELECT MAX(id) FROM questions")).toLongLong())
                     .reviewCount,
                 0);
    }

    // Only the keyboard: Tab walks the slots and Enter or Space opens one; after a fill the focus goes
    // on to the next slot, after the last to "记住了".
    void blankKeyboardOnly()
    {
        // Level 0 hides each clause; the answer has two paragraphs, the second a single clause.
        Preferences::setValue(QStringLiteral("blank_hint_level"), 0);
        const qint64 id = essay(QStringLiteral("题"), QStringLiteral("甲乙，丙丁\n戊己"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        FlowTextView *view = blanks(quiz);
        QCOMPARE(view->blockCount(), 2);
        // On opening, the blank view takes the focus with its first slot focused.
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->focusedSlot(), slot(0, 0));

        // A callback that types the text and confirms with Return.
        auto fill = [&](const QString &text) {
            return [text](QWidget *dialog) {
                QVERIFY(typeInto(dialog, QStringLiteral("blankField"), text));
                QTest::keyClick(findShown(dialog, QStringLiteral("blankField")), Qt::Key_Return);
            };
        };
        {
            ModalDriver driver;
            driver.then(fill(QStringLiteral("甲乙")));
            // Return opens the focused slot.
            QTest::keyClick(view, Qt::Key_Return);
            QVERIFY(driver.done());
        }
        // The first slot is filled correctly; the second clause of that paragraph is still a slot.
        QCOMPARE(roles(view), strings({ "correct", "text", "slot" }));
        // The closed dialog leaves no window active offscreen, so the main window is activated
        // before more keys are sent.
        QVERIFY(reactivate());
        QVERIFY(view->hasFocus());
        // After the fill the focus moved on to the next slot, token 2 of paragraph 0.
        QCOMPARE(view->focusedSlot(), slot(0, 2));
        // Tab crosses into the next paragraph, and Backtab returns.
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(view->focusedSlot(), slot(1, 0));
        QTest::keyClick(view, Qt::Key_Backtab);
        QCOMPARE(view->focusedSlot(), slot(0, 2));
        {
            ModalDriver driver;
            // Two dialogs in turn; "戊已" differs from the answer's "戊己" by one character, so it is
            // judged wrong.
            driver.then(fill(QStringLiteral("丙丁"))).then(fill(QStringLiteral("戊已")));
            QTest::keyClick(view, Qt::Key_Space);
            QVERIFY(reactivate());
            // After the first fill the focus has moved to the second paragraph's slot, which the
            // next Space opens.
            QCOMPARE(view->focusedSlot(), slot(1, 0));
            QTest::keyClick(view, Qt::Key_Space);
            QVERIFY(driver.done());
        }
        QCOMPARE(roles(view, 1), strings({ "wrong" }));
        // After the last slot the focus goes to the 记住了 button.
        auto *remembered = findShown(page(quiz), QStringLiteral("rememberedButton"));
        QVERIFY(reactivate());
        QVERIFY(remembered->hasFocus());
        // N rates the page as forgotten even though the focus is on 记住了.
        QTest::keyClick(remembered, Qt::Key_N);
        QCOMPARE(labelText(page(quiz), QStringLiteral("ratingBannerText")),
                 QStringLiteral("已标记生疏，明天再来一遍"));
        // Filling blanks recorded nothing; the rating is the one review, with a red pending wrong
        // entry.
        QCOMPARE(question(id).reviewCount, 1);
        QCOMPARE(wrongEntry(id), QStringLiteral("red/pending/-"));
    }

    // Rating, and a corrected rating: within one visit the correction replaces the first rating in the
    // store; after leaving and coming back, a new rating is one more review.
    void ratingAndReRating()
    {
        const qint64 id = essay(QStringLiteral("题"), QStringLiteral("天地玄黄，宇宙洪荒。"));
        essay(QStringLiteral("二"), QStringLiteral("日月盈昃"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        // Nothing is due before any rating.
        QCOMPARE(AppState::instance().dueCount(), 0);

        // A forgotten rating: stage 0, mastery 0, one review, a red pending wrong entry, and the
        // rate buttons hidden behind the banner.
        QVERIFY(tapChild(page(quiz), QStringLiteral("forgottenButton")));
        QVERIFY(!findShown(page(quiz), QStringLiteral("rateButtons")));
        QCOMPARE(labelText(page(quiz), QStringLiteral("ratingBannerText")),
                 QStringLiteral("已标记生疏，明天再来一遍"));
        QVERIFY(findShown(page(quiz), QStringLiteral("reviewedMark")));
        Question q = question(id);
        QCOMPARE(q.reviewStage, 0);
        QCOMPARE(q.mastery, 0);
        QCOMPARE(q.reviewCount, 1);
        QCOMPARE(wrongEntry(id), QStringLiteral("red/pending/-"));
        QCOMPARE(masteryTag(quiz), masteryLabel(0));

        // 重评 by key, then 记住了: as if only 记住了 had been given.
        QTest::keyClick(page(quiz), Qt::Key_R);
        // After R the rate buttons are back.
        QVERIFY(findShown(page(quiz), QStringLiteral("rateButtons")));
        // Within the same visit this rating replaces the first: still one review, mastery 1, due
        // tomorrow, and the wrong entry gone.
        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));
        QCOMPARE(labelText(page(quiz), QStringLiteral("ratingBannerText")),
                 QStringLiteral("已记牢，已排入复习计划"));
        q = question(id);
        QCOMPARE(q.reviewStage, 0);
        QCOMPARE(q.mastery, 1);
        // The tag shows the stored level at once: it stayed "生疏" until the page was built again.
        QCOMPARE(masteryTag(quiz), masteryLabel(1));
        QCOMPARE(q.reviewCount, 1);
        QCOMPARE(q.nextReviewAt, stored(Today9.addDays(1)));
        QCOMPARE(wrongEntry(id), QStringLiteral("none"));

        // The rating stays with the page; a new visit's correction is a new review.
        QTest::keyClick(page(quiz), Qt::Key_PageDown);
        QTest::keyClick(page(quiz), Qt::Key_PageUp);
        QCOMPARE(labelText(page(quiz), QStringLiteral("ratingBannerText")),
                 QStringLiteral("已记牢，已排入复习计划"));
        // A re-rating on this new visit counts as a second review: stage 1, mastery 2.
        QVERIFY(tapChild(page(quiz), QStringLiteral("reRateButton")));
        QTest::keyClick(page(quiz), Qt::Key_Y);
        q = question(id);
        QCOMPARE(q.reviewStage, 1);
        QCOMPARE(q.mastery, 2);
        QCOMPARE(q.reviewCount, 2);
    }

    // The explanation shows where the answer is checked: with the blank page's rating (not before),
    // and under a typed answer's result; a question without one shows none.
    void explanationWithTheAnswer()
    {
        const QString why = QStringLiteral("天地玄黄出自《千字文》首句。");
        const qint64 id = essay(QStringLiteral("题"), QStringLiteral("天地玄黄，宇宙洪荒。"));
        // The explanation is saved with the question's content and answer kept as they were.
        f->store().store().saveQuestionEdit(
            id,
            QuestionEdit { QStringLiteral("题"), QStringLiteral("天地玄黄，宇宙洪荒。"), std::nullopt, why });
        essay(QStringLiteral("二"), QStringLiteral("日月盈昃"));
        QVERIFY(f->started());
        const auto shownExplanation = [](const QWidget *page) {
            auto *view = qobject_cast<ExplanationView *>(
                page->findChild<QWidget *>(QStringLiteral("explanationView")));
            return view && view->isVisibleTo(page) ? view->text() : QStringLiteral("<none>");
        };

        // In blank mode the explanation is hidden until the page is rated, and hidden again when
        // re-rating opens.
        VoiceQuizScreen *quiz = open(int(QuizMode::Blank));
        QCOMPARE(shownExplanation(page(quiz)), QStringLiteral("<none>"));
        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));
        QCOMPARE(shownExplanation(page(quiz)), why);
        QVERIFY(tapChild(page(quiz), QStringLiteral("reRateButton")));
        QCOMPARE(shownExplanation(page(quiz)), QStringLiteral("<none>"));
        // Back to home before opening keyboard mode on the same questions.
        f->nav()->popToRoot();

        quiz = open(int(QuizMode::Keyboard));
        type(quiz, QStringLiteral("天地玄黄"));
        QTest::keyClick(input(quiz), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(findShown(page(quiz), QStringLiteral("matchRate")));
        // Under the typed result the explanation shows at once.
        QCOMPARE(shownExplanation(page(quiz)), why);
        QTest::keyClick(page(quiz), Qt::Key_PageDown);
        type(quiz, QStringLiteral("日月"));
        QTest::keyClick(input(quiz), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(findShown(page(quiz), QStringLiteral("matchRate")));
        // The second question has no explanation, so none is shown under its result.
        QCOMPARE(shownExplanation(page(quiz)), QStringLiteral("<none>"));
    }

    // A failed recording says so, gives the buttons back, and still refreshes the app state.
    void failedRecording()
    {
        const qint64 id = essay(QStringLiteral("题"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        // The trigger makes every update of questions fail with "disk I/O error".
        Sql::exec(f->store().store().db(),
                  QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON questions "
                                 "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        const int revision = AppState::instance().revision();
        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));
        QVERIFY(snack().startsWith(QStringLiteral("记录失败: ")));
        QVERIFY(snack().contains(QStringLiteral("disk I/O error")));
        // The failure gives the rate buttons back and leaves the page unreviewed.
        QVERIFY(findShown(page(quiz), QStringLiteral("rateButtons")));
        QVERIFY(!findShown(page(quiz), QStringLiteral("reviewedMark")));
        QVERIFY(!quiz->hasReviewed(id));
        // Even the failed recording refreshes the app state once.
        QCOMPARE(AppState::instance().revision(), revision + 1);

        Sql::exec(f->store().store().db(), QStringLiteral("DROP TRIGGER refuse"));
        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));
        // Once the trigger is gone, the same button records a single review.
        QCOMPARE(question(id).reviewCount, 1);
    }

    // A stored level that the table does not have reads as the default.
    void storedHintLevel_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("level");
        // No stored value gives the default, level 2.
        QTest::newRow("absent") << QVariant() << 2;
        QTest::newRow("first-letter hints") << QVariant(4) << 4;
        QTest::newRow("everything hidden") << QVariant(0) << 0;
        // Only levels 0 to 4 have chips, so 7, -1 and a word fall back to 2.
        QTest::newRow("past the table") << QVariant(7) << 2;
        QTest::newRow("negative") << QVariant(-1) << 2;
        QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 2;
    }
    void storedHintLevel()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, level);
        // The absent row writes nothing, so the default path is the one taken.
        if (stored.isValid())
            Preferences::setValue(QStringLiteral("blank_hint_level"), stored);
        essay(QStringLiteral("题"), QStringLiteral("甲乙，丙丁戊。己庚"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        QCOMPARE(quiz->hintLevel(), level);
        QStringList checked;
        // Exactly one chip must be checked, the one for the level read.
        for (QWidget *w : findAllShown(page(quiz), QStringLiteral("levelChip"))) {
            auto *chip = static_cast<QPushButton *>(w);
            if (chip->isChecked())
                checked.append(chip->text());
        }
        // Labels by level number; the chips themselves are shown in another order, with level 4
        // before level 3.
        const char *labels[] = { "全遮", "首句提示", "挖空多", "挖空少", "首字提示" };
        QCOMPARE(checked, QStringList { QString::fromUtf8(labels[level]) });
    }

    // Chips in their order; a new level starts the page afresh and is remembered. Levels 0 and 2 put
    // blanks at the same places of this answer, so a state kept by place would show at the new level.
    void levelChange()
    {
        Preferences::setValue(QStringLiteral("blank_hint_level"), 0);
        // Two questions with the same answer, so both pages can be peeked at the same slot.
        essay(QStringLiteral("一"), QStringLiteral("甲乙，丙丁"));
        essay(QStringLiteral("二"), QStringLiteral("甲乙，丙丁"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        QStringList chips;
        for (QWidget *w : findAllShown(page(quiz), QStringLiteral("levelChip")))
            chips.append(static_cast<QPushButton *>(w)->text());
        QCOMPARE(chips, strings({ "全遮", "首句提示", "挖空多", "首字提示", "挖空少" }));

        // Peeks the last slot, token 2 of paragraph 0, and checks that only it is revealed.
        auto peekLast = [&] {
            ModalDriver driver;
            driver.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("blankPeek"))); });
            tapSlot(blanks(quiz), slot(0, 2));
            QVERIFY(driver.done());
            QCOMPARE(roles(blanks(quiz)), strings({ "slot", "text", "revealed" }));
        };
        // A peek on each page, so the level change must clear both.
        pager(quiz)->next();
        peekLast();
        pager(quiz)->previous();
        peekLast();

        // The chip whose "level" property is 2.
        tap(findWithProperty(page(quiz), QStringLiteral("levelChip"), "level", 2));
        QCOMPARE(quiz->hintLevel(), 2);
        // At level 2 this answer hides the same clauses as level 0, yet no revealed slot remains.
        QCOMPARE(shown(blanks(quiz)), QStringLiteral("[2]，[2]"));
        QCOMPARE(roles(blanks(quiz)), strings({ "slot", "text", "slot" }));
        // The new level is stored for the next screen.
        QCOMPARE(Preferences::getInt(QStringLiteral("blank_hint_level"), -1), 2);
        pager(quiz)->next();
        // The other page drew afresh too.
        QCOMPARE(roles(blanks(quiz)), strings({ "slot", "text", "slot" }));
        pager(quiz)->previous();
        tap(findWithProperty(page(quiz), QStringLiteral("levelChip"), "level", 4));
        // Level 4 shows the first character of each clause and hides the rest.
        QCOMPARE(shown(blanks(quiz)), QStringLiteral("甲[1]，丙[1]"));
    }

    // On a two-clause answer without a sentence mark, 首句提示 shows the first clause; it hid all of it
    // and so looked exactly like 全遮.
    void levelsOnATwoClauseAnswer_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("shown");
        QTest::newRow("全遮") << 0 << QStringLiteral("[3]，[3]");
        // Level 1 shows the first clause even without a sentence mark.
        QTest::newRow("首句提示") << 1 << QStringLiteral("甲乙丙，[3]");
        QTest::newRow("挖空多") << 2 << QStringLiteral("[3]，[3]");
        // Level 4 keeps each clause's first character.
        QTest::newRow("首字提示") << 4 << QStringLiteral("甲[2]，丁[2]");
    }
    void levelsOnATwoClauseAnswer()
    {
        QFETCH(int, level);
        Preferences::setValue(QStringLiteral("blank_hint_level"), level);
        essay(QStringLiteral("题"), QStringLiteral("甲乙丙，丁戊己"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        QTEST(shown(blanks(quiz)), "shown");
    }

    // "换一组" draws again from the seeded generator: the current question's states go, its rating
    // stays, and every other question draws anew too.
    void shuffle()
    {
        // Level 3, on an answer of eight clauses.
        Preferences::setValue(QStringLiteral("blank_hint_level"), 3);
        const QString answer = QStringLiteral("甲乙，丙丁，戊己，庚辛，壬癸，子丑，寅卯，辰巳");
        essay(QStringLiteral("一"), answer);
        essay(QStringLiteral("二"), answer);
        QVERIFY(f->started());
        const qint64 now = Clock::now().toMSecsSinceEpoch();
        // The draw expected for page index and shuffle count, from the same generator and seed the
        // screen uses; only the first paragraph is compared.
        auto draw = [&](int index, int shuffle) {
            return expectedShown(
                BlankGenerator::blankTokensFor(answer, 3, BlankGenerator::blankSeed(now, index, shuffle))
                    .first());
        };
        // The draws for counts 0 and 1 must differ on both pages, or the checks below could not
        // tell a shuffle from none.
        QVERIFY(draw(0, 0) != draw(0, 1));
        QVERIFY(draw(1, 0) != draw(1, 1));

        VoiceQuizScreen *quiz = open(1);
        QCOMPARE(shown(blanks(quiz)), draw(0, 0));
        ModalDriver driver;
        driver.then([](QWidget *dialog) { QVERIFY(tapChild(dialog, QStringLiteral("blankPeek"))); });
        // Peek the first slot, then rate, so the shuffle has both a state to clear and a rating to
        // keep.
        tapSlot(blanks(quiz), blanks(quiz)->slotIds().first());
        QVERIFY(driver.done());
        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));

        // The shuffle takes draw count 1: the peek is gone and the rating banner stays.
        QVERIFY(tapChild(page(quiz), QStringLiteral("shuffleBlanks")));
        QCOMPARE(shown(blanks(quiz)), draw(0, 1));
        QVERIFY(!roles(blanks(quiz)).contains(QStringLiteral("revealed")));
        QCOMPARE(labelText(page(quiz), QStringLiteral("ratingBannerText")),
                 QStringLiteral("已记牢，已排入复习计划"));
        // The second page also shows its draw for count 1.
        pager(quiz)->next();
        QCOMPARE(shown(blanks(quiz)), draw(1, 1));
        QVERIFY(reactivate());
        // S shuffles once more, giving count 2 for this page.
        QTest::keyClick(page(quiz), Qt::Key_S);
        QCOMPARE(shown(blanks(quiz)), draw(1, 2));
    }

    // Continuous mode turns the page after each recorded answer, never past the last one, and only
    // from the page that was answered.
    void continuousMode()
    {
        // Three pages with the same answer.
        for (int i = 0; i < 3; ++i)
            essay(QStringLiteral("题%1").arg(i), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        QVERIFY(!quiz->continuous());
        auto *toggle = quiz->findChild<QToolButton *>(QStringLiteral("continuousToggle"));
        QVERIFY(toggle);
        QCOMPARE(toggle->toolTip(), QStringLiteral("连续背诵"));
        // The toggle shows a snack and stores the choice.
        tap(toggle);
        QVERIFY(quiz->continuous());
        QCOMPARE(snack(), QStringLiteral("连续背诵：答完自动下一题"));
        QVERIFY(Preferences::getBool(QStringLiteral("quiz_continuous"), false));

        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));
        // The page does not turn at once but after a short wait.
        QCOMPARE(quiz->currentIndex(), 0); // not at once
        QTRY_COMPARE(quiz->currentIndex(), 1);

        // Answered on page 1, but the student went back before the delay ran out.
        QVERIFY(tapChild(page(quiz), QStringLiteral("forgottenButton")));
        // Going back before the wait ends cancels the turn from page 1, so the screen stays on
        // page 0.
        pager(quiz)->previous();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(quiz->currentIndex(), 0);

        // On the last page an answer does not turn past it.
        pager(quiz)->setCurrentIndex(2);
        QVERIFY(tapChild(page(quiz), QStringLiteral("rememberedButton")));
        QCoreApplication::processEvents();
        QCOMPARE(quiz->currentIndex(), 2);

        // Turning it off shows its own snack and stores false.
        tap(toggle);
        QCOMPARE(snack(), QStringLiteral("已关闭连续背诵"));
        QVERIFY(!Preferences::getBool(QStringLiteral("quiz_continuous"), true));
    }

    void continuousKeyboardMode()
    {
        // Continuous mode stored before the screen opens is on from the start.
        Preferences::setValue(QStringLiteral("quiz_continuous"), true);
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        essay(QStringLiteral("二"), QStringLiteral("宇宙洪荒"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(2);
        QVERIFY(quiz->continuous());
        type(quiz, QStringLiteral("天地"));
        QTest::keyClick(input(quiz), Qt::Key_Return, Qt::ControlModifier);
        // After the submit the screen moves on to page 2, and the input gets the focus there.
        QTRY_COMPARE(quiz->currentIndex(), 1);
        QVERIFY(input(quiz));
        QTRY_VERIFY(input(quiz)->hasFocus());
    }

    void stemBlanks()
    {
        // A half-width and a full-width space inside brackets are both blanks in the stem.
        essay(QStringLiteral("民法的基本原则是（ ）和（　）。"), QStringLiteral("平等，自愿"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(1);
        auto *stem = static_cast<FlowTextView *>(findShown(page(quiz), QStringLiteral("questionStem")));
        QCOMPARE(roles(stem), strings({ "plain", "stemBlank", "plain", "stemBlank", "plain" }));
        // Each stem blank is widened to three ideographic spaces between its brackets.
        QCOMPARE(stem->text(),
                 QStringLiteral("民法的基本原则是（\u3000\u3000\u3000）和（\u3000\u3000\u3000）。"));
        QCOMPARE(labelText(page(quiz), QStringLiteral("questionNumber")), QStringLiteral("第1题"));
    }

    // ---- Voice mode --------------------------------------------------------------------------------

    // One recognition, its events in the orders a recogniser may send them, and what reaches the
    // store: one review of the question listened for, or none.
    void voiceEventOrders_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("firstReviews");
        QTest::addColumn<int>("secondReviews");
        // The text shown on the first page's result; empty means no result is shown.
        QTest::addColumn<QString>("shownAnswer"); // on the first page; empty: no result view
        QTest::addColumn<bool>("listeningAfter");

        // The final result after the partials is the recorded answer.
        QTest::newRow("partial then final") << strings(
            { "press", "partial:实事", "partial:实事求", "release", "final:实事求是", "status:done" })
                                            << 1 << 0 << "实事求是" << false;
        // A final then statuses records one review.
        QTest::newRow("final then status")
            << strings({ "press", "release", "final:实事求是", "status:notListening", "status:done" }) << 1
            << 0 << "实事求是" << false;
        // The status commits the partial words; the final result of the same recognition must not
        // record the same utterance a second time.
        QTest::newRow("status with text then final")
            << strings({ "press", "partial:实事求", "release", "status:notListening", "final:实事求是" }) << 1
            << 0 << "实事求" << false;
        // After the error no result and no review.
        QTest::newRow("recogniser error")
            << strings({ "press", "partial:实事", "error", "status:notListening", "final:实事求是" }) << 0
            << 0 << "" << false;
        // Nothing heard, nothing recorded.
        QTest::newRow("release with nothing heard")
            << strings({ "press", "release", "status:notListening" }) << 0 << 0 << "" << false;
        // A final result of a single space counts as nothing.
        QTest::newRow("final result of nothing")
            << strings({ "press", "release", "final: ", "status:done" }) << 0 << 0 << "" << false;
        // The words belong to the first question; the page shown by then was never answered.
        QTest::newRow("page change while listening")
            << strings({ "press", "partial:实事求是", "page:next", "status:notListening", "final:实事求是" })
            << 0 << 0 << "" << false;
        // A listening status keeps listening.
        QTest::newRow("status ignored while listening")
            << strings({ "press", "partial:实事", "status:listening" }) << 0 << 0 << "" << true;
        // The second recognition on the same page is a second review, and the page shows its words
        // "实是", committed by "done".
        QTest::newRow("second recognition after an answer")
            << strings({ "press", "release", "final:实事求是", "press", "partial:实是", "release",
                         "status:done", "final:实是求事" })
            << 2 << 0 << "实是" << false;
    }
    void voiceEventOrders()
    {
        QFETCH(QStringList, steps);
        // Installed before the screen opens, so voice mode finds it.
        auto *stt = useRecognizer();
        const qint64 first = essay(QStringLiteral("第一题"), QStringLiteral("实事求是"));
        const qint64 second = essay(QStringLiteral("第二题"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        QVERIFY(quiz && quiz->sttAvailable());
        for (const QString &step : std::as_const(steps)) {
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step == QLatin1String("press"))
                QTest::mousePress(talkBar(quiz), Qt::LeftButton);
            else if (step == QLatin1String("release"))
                QTest::mouseRelease(talkBar(quiz), Qt::LeftButton);
            else if (step.startsWith(QLatin1String("partial:")))
                stt->partial(arg);
            else if (step.startsWith(QLatin1String("final:")))
                stt->finalResult(arg);
            else if (step.startsWith(QLatin1String("status:")))
                stt->status(arg);
            else if (step == QLatin1String("error"))
                stt->error();
            else if (step == QLatin1String("page:next"))
                pager(quiz)->next();
            // Stops at the first step whose check failed and names that step.
            QVERIFY2(!QTest::currentTestFailed(), qPrintable(step));
        }
        QTEST(question(first).reviewCount, "firstReviews");
        QTEST(question(second).reviewCount, "secondReviews");
        QTEST(quiz->listening(), "listeningAfter");
        QFETCH(QString, shownAnswer);
        QFETCH(int, firstReviews);
        // The first question is marked reviewed only when a review was recorded; the second never
        // is.
        QCOMPARE(quiz->hasReviewed(first), firstReviews > 0);
        QVERIFY(!quiz->hasReviewed(second));
        // Back on the first page, whatever page a step left showing.
        pager(quiz)->setCurrentIndex(0);
        if (shownAnswer.isEmpty()) {
            QVERIFY(!findShown(page(quiz), QStringLiteral("matchRate")));
        } else {
            // The spoken answer as shown: the runs of the first block joined.
            auto *actual = qobject_cast<FlowTextView *>(findShown(page(quiz), QStringLiteral("actualLines")));
            QVERIFY(actual);
            QString text;
            for (const FlowRun &run : actual->runs(0))
                text += run.text;
            QCOMPARE(text, shownAnswer);
        }
        // The bar reads 松开结束 while listening and 按住说话 otherwise.
        QCOMPARE(talkBar(quiz)->text(),
                 quiz->listening() ? QStringLiteral("松开结束") : QStringLiteral("按住说话"));
    }

    // Homophones count as the same answer when spoken, not when typed.
    void spokenHomophones()
    {
        useRecognizer();
        const qint64 id = essay(QStringLiteral("简述思想路线"), QStringLiteral("实事求是"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        QTest::mousePress(talkBar(quiz), Qt::LeftButton);
        QCOMPARE(talkBar(quiz)->text(), QStringLiteral("松开结束"));
        QVERIFY(findShown(page(quiz), QStringLiteral("heardBox")));
        recognizer()->partial(QStringLiteral("实是"));
        QCOMPARE(labelText(page(quiz), QStringLiteral("heardWords")), QStringLiteral("实是"));
        QTest::mouseRelease(talkBar(quiz), Qt::LeftButton);
        // The release stops the recogniser once.
        QCOMPARE(recognizer()->stops, 1);
        recognizer()->finalResult(QStringLiteral("实是求事"));
        // The spoken "实是求事" scores 100% against "实事求是".
        QCOMPARE(labelText(page(quiz), QStringLiteral("matchRate")), QStringLiteral("匹配率: 100%"));
        // The point list and the offer to count an answer as right belong to typed answers.
        QVERIFY(!findShown(page(quiz), QStringLiteral("pointList")));
        // A full match gives mastery 2.
        QCOMPARE(question(id).mastery, 2);
        // The listening options: 30 seconds, partial results on, punctuation off.
        QCOMPARE(recognizer()->lastOptions.listenForSeconds, 30);
        QVERIFY(recognizer()->lastOptions.partialResults);
        QVERIFY(!recognizer()->lastOptions.punctuation);

        // Retry, then keyboard mode on the same question.
        QVERIFY(tapChild(page(quiz), QStringLiteral("retryAnswer")));
        QVERIFY(tapChild(page(quiz), QStringLiteral("switchToKeyboard")));
        quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        type(quiz, QStringLiteral("实是求事"));
        QVERIFY(tapChild(page(quiz), QStringLiteral("submitAnswer")));
        // Typed, the same characters score only 50%.
        QCOMPARE(labelText(page(quiz), QStringLiteral("matchRate")), QStringLiteral("匹配率: 50%"));
    }

    void readAloudText_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QString>("language");
        // The blank is read as 什么; the default number is 1.
        QTest::newRow("a blank is read as 什么") << "（ ）是中国的首都"
                                                 << ""
                                                 << "第1题。什么是中国的首都"
                                                 << "zh-CN";
        // The stored question number replaces the position in the reading.
        QTest::newRow("the question's own number") << "简述（　）与（）的关系"
                                                   << "12"
                                                   << "第12题。简述什么与什么的关系"
                                                   << "zh-CN";
        // Mostly Latin text keeps its blank and is read with en-US.
        QTest::newRow("mostly English, blanks as they are") << "The capital of France is（ ）."
                                                            << ""
                                                            << "Question 1. The capital of France is（ ）."
                                                            << "en-US";
        // Two letters against two Chinese characters is not enough for English.
        QTest::newRow("half letters is not English") << "ab中文"
                                                     << ""
                                                     << "第1题。ab中文"
                                                     << "zh-CN";
    }
    void readAloudText()
    {
        QFETCH(QString, content);
        QFETCH(QString, number);
        const qint64 id = essay(content, QStringLiteral("答案"));
        // The number is set straight in the row, since the essay helper does not take one.
        if (!number.isEmpty())
            f->store().scalar(QStringLiteral("UPDATE questions SET question_number = ? WHERE id = ?"),
                              { number, id });
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        // Voice mode reads the question on opening, so one utterance already exists.
        FakeSpeechEngine *tts = FakeSpeechEngine::last();
        QVERIFY(tts);
        QCOMPARE(tts->spoken.size(), 1);
        QTEST(tts->spoken.first(), "utterance");
        QTEST(tts->languages.first(), "language");
        QVERIFY(quiz->speaking());
    }

    // Reading aloud ends with the utterance, an engine error, a stop, or, when the engine never
    // reports an end (no audio device), a timeout that grows with the text.
    void speakingState()
    {
        useRecognizer();
        essay(QStringLiteral("短题"), QStringLiteral("甲"));
        // Sixty repeated characters make the second question far longer, for the timeout
        // comparison below.
        essay(QStringLiteral("一道长得多的题目，") + QString(60, QChar(0x957F)), QStringLiteral("乙"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        FakeSpeechEngine *tts = FakeSpeechEngine::last();
        auto replay = [&] {
            return qobject_cast<QPushButton *>(findShown(page(quiz), QStringLiteral("replayButton")));
        };
        QVERIFY(quiz->speaking());
        QVERIFY(findShown(page(quiz), QStringLiteral("speakingRow")));
        // The replay button is disabled while speaking.
        QVERIFY(!replay()->isEnabled());

        // Finishing ends speaking, hides the speaking row, and enables replay.
        tts->finish();
        QVERIFY(!quiz->speaking());
        QVERIFY(!findShown(page(quiz), QStringLiteral("speakingRow")));
        QVERIFY(replay()->isEnabled());

        tap(replay());
        QCOMPARE(tts->spoken.size(), 2);
        QVERIFY(quiz->speaking());
        // An engine error ends speaking the same way.
        tts->fail();
        QVERIFY(!quiz->speaking());
        QVERIFY(replay()->isEnabled());

        // Without an end: the timeout gives up and stops the engine.
        tap(replay());
        auto *timeout = quiz->findChild<QTimer *>(QStringLiteral("speakingTimeout"));
        QVERIFY(timeout && timeout->isActive());
        const int shortWait = timeout->interval();
        // The timeout is computed from the utterance length and the rate, 0.5 here.
        QCOMPARE(shortWait, VoiceQuizScreen::speakingTimeoutMs(tts->spoken.last().size(), 0.5));
        const int stops = tts->stops;
        // Start(0) fires the timeout on the next event loop pass.
        timeout->start(0);
        QTRY_VERIFY(!quiz->speaking());
        QCOMPARE(tts->stops, stops + 1);
        QVERIFY(replay()->isEnabled());

        // A page change stops the reading and reads the new question.
        tap(replay());
        pager(quiz)->next();
        // The page change stopped the engine at least once more.
        QVERIFY(tts->stops > stops + 1);
        QVERIFY(tts->spoken.last().startsWith(QStringLiteral("第2题。一道长得多的题目")));
        QVERIFY(quiz->speaking());
        // The longer question gets a longer timeout, and a slower rate a longer one too.
        QVERIFY(timeout->interval() > shortWait);
        QVERIFY(VoiceQuizScreen::speakingTimeoutMs(40, 0.1) > VoiceQuizScreen::speakingTimeoutMs(40, 0.5));

        // Listening stops reading.
        QTest::mousePress(talkBar(quiz), Qt::LeftButton);
        // Pressing the talk bar ends reading and its timeout.
        QVERIFY(!quiz->speaking());
        QVERIFY(!timeout->isActive());
    }

    // The engine exists in voice mode only; the speed comes from the preferences.
    void engineOnlyInVoiceMode()
    {
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        Preferences::setValue(VoiceQuizScreen::TtsRateKey, 0.3);
        QVERIFY(f->started());
        // Blank and keyboard modes make no engine on opening.
        open(1);
        open(2);
        QVERIFY(FakeSpeechEngine::made().isEmpty());
        VoiceQuizScreen *quiz = open(0);
        // Voice mode makes one engine, with the stored rate 0.3.
        QCOMPARE(FakeSpeechEngine::made().size(), 1);
        // Voice mode reads by itself and has its replay button instead.
        QVERIFY(!findShown(quiz, QStringLiteral("readAloudButton")));
        QCOMPARE(quiz->ttsRate(), 0.3);
        QCOMPARE(FakeSpeechEngine::last()->rates, QList<double>({ 0.3 }));
        // The speed button is enabled in voice mode.
        QVERIFY(findShown(quiz, QStringLiteral("speedButton"))->isEnabled());

        // A build without read-aloud: no engine, nothing shown as being read.
        FakeSpeechEngine::uninstall();
        quiz = open(0);
        QVERIFY(!quiz->speaking());
        QVERIFY(!findShown(page(quiz), QStringLiteral("speakingRow")));
        QVERIFY(!findShown(page(quiz), QStringLiteral("replayButton")));
    }

    // In the typed modes a title-bar button reads the question, and once the page is answered the
    // reference; the engine is made on the first press only.
    void readAloudInTypedModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("blank") << 1;
        QTest::newRow("keyboard") << 2;
    }
    void readAloudInTypedModes()
    {
        QFETCH(int, mode);
        essay(QStringLiteral("简述（ ）的含义"), QStringLiteral("实事求是"));
        essay(QStringLiteral("第二题"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(mode);
        // The title bar button shows in both typed modes, but no engine exists before it is
        // pressed.
        auto *button = qobject_cast<QToolButton *>(findShown(quiz, QStringLiteral("readAloudButton")));
        QVERIFY(button);
        QVERIFY(FakeSpeechEngine::made().isEmpty());
        QVERIFY(!quiz->speaking());

        // The first press makes the engine and reads the question, blank as 什么.
        tap(button);
        QCOMPARE(FakeSpeechEngine::made().size(), 1);
        FakeSpeechEngine *tts = FakeSpeechEngine::last();
        QCOMPARE(tts->spoken, strings({ "第1题。简述什么的含义" }));
        QVERIFY(quiz->speaking());
        QCOMPARE(button->toolTip(), QStringLiteral("停止朗读"));
        // A press while reading stops it.
        tap(button);
        QVERIFY(!quiz->speaking());
        QCOMPARE(tts->stops, 1);

        // Answer the page in the mode's own way.
        if (mode == 1) {
            QVERIFY(tapChild(page(quiz), QStringLiteral("forgottenButton")));
        } else {
            type(quiz, QStringLiteral("实事"));
            QVERIFY(tapChild(page(quiz), QStringLiteral("submitAnswer")));
        }
        // Once answered, the button reads the reference answer in Chinese.
        QCOMPARE(button->toolTip(), QStringLiteral("朗读答案"));
        tap(button);
        QCOMPARE(tts->spoken.last(), QStringLiteral("实事求是"));
        QCOMPARE(tts->languages.last(), QStringLiteral("zh-CN"));
        tts->finish();
        QVERIFY(!quiz->speaking());

        // The next page is unanswered: its question again, and a page change stops a reading.
        tap(button);
        pager(quiz)->next();
        QVERIFY(!quiz->speaking());
        QCOMPARE(button->toolTip(), QStringLiteral("朗读题目"));
        tap(button);
        QCOMPARE(tts->spoken.last(), QStringLiteral("第2题。第二题"));
        QCOMPARE(FakeSpeechEngine::made().size(), 1);

        // Without a read-aloud engine there is no button.
        FakeSpeechEngine::uninstall();
        quiz = open(mode);
        QVERIFY(!findShown(quiz, QStringLiteral("readAloudButton")));
    }

    void speedLabels_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        // Below 0.3 is 很慢, 0.3 and 0.4 are 慢, 0.5 and 0.55 正常, 0.6 to 0.75 快, and 0.8 and above
        // 很快.
        QTest::newRow("0.1") << 0.1 << "很慢";
        QTest::newRow("0.25") << 0.25 << "很慢";
        QTest::newRow("0.3") << 0.3 << "慢";
        QTest::newRow("0.4") << 0.4 << "慢";
        QTest::newRow("0.5") << 0.5 << "正常";
        QTest::newRow("0.55") << 0.55 << "正常";
        QTest::newRow("0.6") << 0.6 << "快";
        QTest::newRow("0.75") << 0.75 << "快";
        QTest::newRow("0.8") << 0.8 << "很快";
        QTest::newRow("1.0") << 1.0 << "很快";
    }
    void speedLabels()
    {
        QFETCH(double, rate);
        QTEST(VoiceQuizScreen::speedLabel(rate), "label");
    }

    // The sheet moves the speed in tenths; each step reaches the engine and the preferences.
    void speedSheet()
    {
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        FakeSpeechEngine *tts = FakeSpeechEngine::last();
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            QCOMPARE(sheet->objectName(), QStringLiteral("speedSheet"));
            auto *slider = sheet->findChild<QSlider *>(QStringLiteral("speedSlider"));
            QVERIFY(slider);
            // The slider counts tenths: 5 is 0.5, 正常.
            QCOMPARE(slider->value(), 5);
            QCOMPARE(labelText(sheet, QStringLiteral("speedLabel")), QStringLiteral("正常"));
            // Three steps right make 8, 很快, in both the label and the bubble.
            QTest::keyClick(slider, Qt::Key_Right);
            QTest::keyClick(slider, Qt::Key_Right);
            QTest::keyClick(slider, Qt::Key_Right);
            QCOMPARE(labelText(sheet, QStringLiteral("speedLabel")), QStringLiteral("很快"));
            QCOMPARE(labelText(sheet, QStringLiteral("speedBubble")), QStringLiteral("很快"));
            // A tap outside closes the sheet.
            tapOutside(sheet);
        });
        QVERIFY(tapChild(quiz, QStringLiteral("speedButton")));
        QVERIFY(driver.done());
        // The new rate 0.8 reaches the screen, the engine and the preferences.
        QCOMPARE(quiz->ttsRate(), 0.8);
        QCOMPARE(tts->rates.last(), 0.8);
        QCOMPARE(Preferences::getDouble(VoiceQuizScreen::TtsRateKey, 0), 0.8);
    }

    // The recognition language: from the subject's name, switched by the title-bar button, and
    // given as the recogniser's own locale id.
    void recognitionLanguage_data()
    {
        QTest::addColumn<QString>("subjectName");
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<bool>("localesFail");
        QTest::addColumn<QString>("firstLocale");
        QTest::addColumn<QString>("toggledLocale");

        // A name containing 英 listens in English first; the toggle gives Chinese.
        QTest::newRow("English subject, default ids") << "大学英语" << QStringList() << false << "en-US"
                                                      << "zh-CN";
        // The 今日背诵 run is Chinese, with the default ids.
        QTest::newRow("Chinese run, default ids") << "今日背诵" << QStringList() << false << "zh-CN"
                                                  << "en-US";
        QTest::newRow("英文 in the name") << "英文阅读" << QStringList() << false << "en-US"
                                          << "zh-CN";
        // zh-CN and en-US are picked even when listed after other regions.
        QTest::newRow("mainland ids win over the first of their language")
            << "政治" << strings({ "zh_TW", "zh-CN", "en_GB", "en-US", "en_AU" }) << false << "zh-CN"
            << "en-US";
        // The later zh_CN wins over zh_SG.
        QTest::newRow("a later mainland id replaces an earlier one")
            << "政治" << strings({ "zh_SG", "zh_CN" }) << false << "zh_CN"
            << "en-US";
        // Without a mainland or US id, the first of the language is taken.
        QTest::newRow("only other regions: the first")
            << "政治" << strings({ "zh-HK", "zh-TW", "en_GB", "en_IN" }) << false << "zh-HK"
            << "en_GB";
        // When listing fails, the defaults are used even though one id was given.
        QTest::newRow("listing fails: defaults") << "政治" << strings({ "zh_TW" }) << true << "zh-CN"
                                                 << "en-US";
    }
    void recognitionLanguage()
    {
        QFETCH(QString, subjectName);
        QFETCH(QStringList, locales);
        QFETCH(bool, localesFail);
        FakeSpeechRecognizer *stt = useRecognizer();
        for (const QString &id : std::as_const(locales))
            stt->localeList.append({ id, id });
        // Makes the fake's locale listing fail.
        stt->failLocales = localesFail;
        const qint64 other = f->store().addSubject(subjectName);
        f->store().addEssay(other, QStringLiteral("一"), QStringLiteral("答"));
        QVERIFY(f->started());
        // The subject is picked by name from the store.
        Subject s;
        for (const Subject &candidate : f->store().store().getSubjects())
            if (candidate.name == subjectName)
                s = candidate;
        openVoiceQuizScreen(f->home(), s, QuizMode::Voice);
        auto *quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        // The test decides the expected language by the same 英 character as the data rows.
        const bool english = subjectName.contains(QStringLiteral("英"));
        QCOMPARE(quiz->sttLang(), english ? QStringLiteral("en") : QStringLiteral("zh"));
        auto *lang = qobject_cast<QToolButton *>(findShown(quiz, QStringLiteral("langToggle")));
        QCOMPARE(lang->text(), english ? QStringLiteral("英文") : QStringLiteral("中文"));

        // A full recognition first, ended by the status, so the next press starts fresh.
        QTest::mousePress(talkBar(quiz), Qt::LeftButton);
        QTest::mouseRelease(talkBar(quiz), Qt::LeftButton);
        stt->status(SpeechRecognizer::StatusDone);
        QTEST(stt->listenedWith.last(), "firstLocale");

        // The toggle flips the label and shows a notice naming the new language.
        tap(lang);
        QCOMPARE(lang->text(), english ? QStringLiteral("中文") : QStringLiteral("英文"));
        QWidget *notice = QApplication::activeModalWidget();
        QVERIFY(notice);
        QCOMPARE(notice->objectName(), QStringLiteral("langNotice"));
        QCOMPARE(labelText(notice, QStringLiteral("langNoticeText")),
                 english ? QStringLiteral("中文语音解析") : QStringLiteral("英文语音解析"));
        QPointer<QWidget> handle(notice);
        // A tap outside closes the notice.
        tapOutside(notice);
        QTRY_VERIFY(!handle);

        QTest::mousePress(talkBar(quiz), Qt::LeftButton);
        // The next press listens with the toggled locale.
        QTEST(stt->listenedWith.last(), "toggledLocale");
    }

    // The language notice closes itself, and only itself: a sheet opened after it stays open.
    void languageNoticeClosesItself()
    {
        // Short, so the run does not sit out the real two seconds twice.
        VoiceQuizScreen::setLanguageNoticeMs(100);
        // The guard restores the default time even when a check fails.
        const auto restore
            = qScopeGuard([] { VoiceQuizScreen::setLanguageNoticeMs(VoiceQuizScreen::LanguageNoticeMs); });
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        // The notice closes itself after the short time.
        QVERIFY(tapChild(quiz, QStringLiteral("langToggle")));
        QPointer<QWidget> notice = QApplication::activeModalWidget();
        QVERIFY(notice);
        QTRY_VERIFY(!notice);

        // Closed early by a tap outside this time.
        QVERIFY(tapChild(quiz, QStringLiteral("langToggle")));
        notice = QApplication::activeModalWidget();
        tapOutside(notice);
        QTRY_VERIFY(!notice);
        // A sheet opened after must stay past three notice times, so the notice's timer cannot
        // close it.
        ModalDriver driver;
        driver.then([](QWidget *sheet) {
            // Past the moment the notice would have closed itself.
            QTest::qWait(VoiceQuizScreen::languageNoticeMs() * 3);
            QVERIFY(sheet->isVisible());
            sheet->close();
        });
        QVERIFY(tapChild(quiz, QStringLiteral("speedButton")));
        QVERIFY(driver.done());
    }

    // Without a usable recogniser the bar says so, in voice and in blank mode, and records nothing.
    void noRecognizer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("installed");
        // No recogniser installed.
        QTest::newRow("voice mode, none installed") << 0 << false;
        QTest::newRow("voice mode, recogniser refuses") << 0 << true;
        QTest::newRow("blank mode never asks") << 1 << true;
    }
    void noRecognizer()
    {
        QFETCH(int, mode);
        QFETCH(bool, installed);
        // available is false in voice mode, so the recogniser refuses; in blank mode it would be
        // available but is never asked.
        if (installed)
            useRecognizer()->available = mode != 0;
        const qint64 id = essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(mode);
        QVERIFY(!quiz->sttAvailable());
        // Only voice mode initialises the recogniser, once.
        if (installed)
            QCOMPARE(recognizer()->initializations, mode == 0 ? 1 : 0);
        QVERIFY(!talkBar(quiz)->isAvailable());
        QTest::mousePress(talkBar(quiz), Qt::LeftButton);
        // Pressing the bar shows the snack and does not listen.
        QCOMPARE(snack(), QStringLiteral("语音识别未可用"));
        QTest::mouseRelease(talkBar(quiz), Qt::LeftButton);
        QVERIFY(!quiz->listening());
        if (installed)
            QVERIFY(recognizer()->listenedWith.isEmpty());
        // Nothing is recorded.
        QCOMPARE(question(id).reviewCount, 0);
    }

    // Holding Space holds the talk bar, wherever the focus is on the screen but in a text field.
    void spaceHoldsTalkBar()
    {
        FakeSpeechRecognizer *stt = useRecognizer();
        essay(QStringLiteral("一"), QStringLiteral("天地玄黄"));
        QVERIFY(f->started());
        VoiceQuizScreen *quiz = open(0);
        // The window must be active for the keys.
        QVERIFY(reactivate());
        QWidget *replay = findShown(page(quiz), QStringLiteral("replayButton"));
        replay->setFocus();
        // The count of spoken utterances, to check that Space does not press the replay button.
        const int spoken = FakeSpeechEngine::last()->spoken.size();
        // Space on a focused button starts listening.
        QTest::keyPress(replay, Qt::Key_Space);
        QVERIFY(quiz->listening());
        QCOMPARE(stt->listenedWith.size(), 1);
        // The key repeats while held: nothing more happens, and the focused button is not pressed.
        QTest::keyEvent(QTest::Press, replay, Qt::Key_Space, Qt::NoModifier, -1);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(replay, &repeat);
        QCOMPARE(stt->listenedWith.size(), 1);
        QCOMPARE(FakeSpeechEngine::last()->spoken.size(), spoken);
        // Releasing Space stops the recogniser once.
        QTest::keyRelease(replay, Qt::Key_Space);
        QCOMPARE(stt->stops, 1);
        // The final result then gives a full match.
        stt->finalResult(QStringLiteral("天地玄黄"));
        QCOMPARE(labelText(page(quiz), QStringLiteral("matchRate")), QStringLiteral("匹配率: 100%"));

        // A text field keeps its spaces.
        auto *field = new QLineEdit(page(quiz));
        field->show();
        field->setFocus();
        // Space types a space in the field and does not listen.
        QTest::keyClick(field, Qt::Key_Space);
        QCOMPARE(field->text(), QStringLiteral(" "));
        QVERIFY(!quiz->listening());
        QCOMPARE(stt->listenedWith.size(), 1);
    }
};

TARNVIK_UI_TEST_MAIN(TestVoiceQuizScreen)
#include "tst_voice_quiz_screen.moc"
