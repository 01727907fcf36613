/*
 * Drives the home screen through a UiFixture and checks what the student sees and where each tap
 * leads: the statistic cards, each subject card's info line and exam countdown chip, the sprint
 * button tied to the exam-aware schedule, the review card, the shortcut buttons, the subject menu
 * and start sheets, and the empty state. Each test builds its own fixture, seeds the store through
 * StoreFixture or DatabaseService, and only then calls started(), so the first build already
 * reflects the seeded data. Widgets are found by object name or by their subjectId property. Modal
 * sheets and dialogs are answered by ModalDriver steps, which are queued with then() before the
 * tap that opens them and checked with done() afterwards.
 */
#include "app.h"
#include "app_state.h"
#include "main_shell.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "screens/answer_screen.h"
#include "screens/home_screen.h"
#include "screens/voice_quiz_screen.h"
#include "store/exam_schedule.h"
#include "ui_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/list_tile.h"
#include "widgets/navigator.h"
#include "widgets/stat_card.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {
// Fixed "now" at 9:00 on a reference day, which tests pass to UiFixture so that countdowns, due
// reviews and rescheduled dates are computed against a known clock. The data rows give exam dates
// a whole number of days after it, so each row's day count can be read straight off the date.
const QDateTime Today9 = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

// Looks up the shown StatCard with that object name. When there is no such card, it returns a
// marker string naming the card instead of dereferencing null, so a QTEST against the expected
// value fails with a readable difference.
QString statValue(const QWidget *home, const QString &name)
{
    auto *card = qobject_cast<StatCard *>(findShown(home, name));
    return card ? card->value() : QStringLiteral("<no card %1>").arg(name);
}

QWidget *subjectCard(const QWidget *home, qint64 id)
{
    // Matches on the subjectId property rather than on position, so a test can reach one subject's
    // card however the list is ordered.
    return findWithProperty(home, QStringLiteral("subjectCard"), "subjectId", id);
}

/// The subject cards as the student reads them, top to bottom: "name | info | chip".
QStringList describeCards(const QWidget *home)
{
    QStringList out;
    const QWidget *list = home->findChild<QWidget *>(QStringLiteral("subjectList"));
    // Walks the subjectList layout item by item instead of using findChildren, so the result keeps
    // the on-screen top-to-bottom order. A missing list or layout yields an empty list rather than
    // a crash.
    for (int i = 0; list && list->layout() && i < list->layout()->count(); ++i) {
        const QWidget *card = list->layout()->itemAt(i)->widget();
        // Hidden cards are skipped so that two screens compare equal on what is visible, even if
        // one of them keeps hidden widgets around.
        if (!card || card->isHidden())
            continue;
        // An absent or hidden chip still contributes an empty third field, so every entry has
        // three parts and a card with no countdown reads "name | info | ".
        const auto *chip = card->findChild<Chip *>(QStringLiteral("examCountdownChip"));
        out.append(QStringList { card->findChild<QLabel *>(QStringLiteral("subjectCardName"))->text(),
                                 card->findChild<QLabel *>(QStringLiteral("subjectCardInfo"))->text(),
                                 chip && !chip->isHidden() ? chip->text() : QString() }
                       .join(QStringLiteral(" | ")));
    }
    return out;
}

/// An exam in which answer i is right when correct[i] is.
void saveExam(StoreFixture &store, qint64 subjectId, const QList<bool> &correct)
{
    // Each answer gets a newly added choice question. "A" is recorded as the answer when it is
    // right and "B" otherwise, and the correctness flag is copied straight from correct[i].
    GradeResult result;
    for (bool ok : correct) {
        GradedAnswer a;
        a.question.id = store.addChoice(subjectId);
        a.userAnswer = ok ? QStringLiteral("A") : QStringLiteral("B");
        a.isCorrect = ok;
        result.answers.append(a);
    }
    // The whole list is saved as one exam on the subject. For example, {true, true, false} counts
    // as three answered and one wrong.
    store.store().saveExamResult(subjectId, result);
}

QString topTitle(Navigator *nav)
{
    // Returns an empty title when the top screen carries no AppBar, so a comparison against the
    // expected title fails instead of crashing.
    const AppBar *bar = nav->top()->findChild<AppBar *>();
    return bar ? bar->title() : QString();
}
} // namespace

// Each test slot with a matching _data slot runs once per data row, and every run creates its own
// UiFixture. Rows therefore never share a store or a screen.
class TestHomeScreen : public QObject
{
    Q_OBJECT

private:
    // Created inside each test rather than in init(), because several tests pass their own clock
    // to the constructor and must seed the store before started().
    std::unique_ptr<UiFixture> f;

private Q_SLOTS:
    // Drops the fixture after every test function and data row, so the next run builds a new one.
    void cleanup() { f.reset(); }

    // Accuracy is shown as a rounded whole percentage, and halves round up. For example, 2 of 3 is
    // 66.7 and shows 67%, 1 of 3 is 33.3 and shows 33%, and 1 of 8 is 12.5 and shows 13%. The
    // wrong count adds the wrong answers across all saved exams.
    void totals_data()
    {
        QTest::addColumn<QList<QList<bool>>>("exams");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("accuracy");
        // With nothing answered, accuracy must show 0% rather than the result of dividing by zero.
        QTest::newRow("nothing answered") << QList<QList<bool>> {} << "0"
                                          << "0"
                                          << "0%";
        QTest::newRow("2 of 3 rounds up") << QList<QList<bool>> { { true, true, false } } << "3"
                                          << "1"
                                          << "67%";
        QTest::newRow("1 of 3 rounds down") << QList<QList<bool>> { { true, false, false } } << "3"
                                            << "2"
                                            << "33%";
        QTest::newRow("half a percent rounds up")
            << QList<QList<bool>> { { true, false, false, false, false, false, false, false } } << "8"
            << "7"
            << "13%";
        // Two exams on one subject add up: 2 + 2 = 4 answered, of which one is wrong, so 3 of 4
        // are right and accuracy is 75%.
        QTest::newRow("two exams add up") << QList<QList<bool>> { { true, true }, { true, false } } << "4"
                                          << "1"
                                          << "75%";
        QTest::newRow("all right") << QList<QList<bool>> { { true, true } } << "2"
                                   << "0"
                                   << "100%";
    }

    void totals()
    {
        QFETCH(QList<QList<bool>>, exams);
        f = std::make_unique<UiFixture>();
        // With no name given, addSubject() still yields an id that every exam in the row is saved
        // against.
        const qint64 id = f->store().addSubject();
        for (const QList<bool> &exam : exams)
            saveExam(f->store(), id, exam);
        // The store is seeded before started(), so the first home build already holds the totals
        // and no refresh is needed.
        QVERIFY(f->started());
        QTEST(statValue(f->home(), QStringLiteral("statTotalAnswered")), "answered");
        QTEST(statValue(f->home(), QStringLiteral("statWrongPending")), "wrong");
        QTEST(statValue(f->home(), QStringLiteral("statAccuracy")), "accuracy");
    }

    // Colours step by days left. Today and tomorrow are red, 2 to 7 days are orange, and 8 or more
    // are teal, all with white text; a past exam shows dark grey on light grey. Days are counted
    // between calendar dates, not elapsed hours. Rows with no date or a malformed date expect no
    // chip at all.
    void countdownChip_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("examDate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        const QColor red(0xF4, 0x43, 0x36), orange(0xFF, 0x57, 0x22), teal(0x00, 0x96, 0x88),
            white(Qt::white);
        const QColor lightGrey(0xE0, 0xE0, 0xE0), darkGrey(0x61, 0x61, 0x61);
        QTest::newRow("today") << Today9 << "2026-03-05"
                               << "今天考试" << red << white;
        QTest::newRow("tomorrow") << Today9 << "2026-03-06"
                                  << "明天考试" << red << white;
        QTest::newRow("in 2 days") << Today9 << "2026-03-07"
                                   << "距考试还有 2 天" << orange << white;
        QTest::newRow("in 7 days") << Today9 << "2026-03-12"
                                   << "距考试还有 7 天" << orange << white;
        QTest::newRow("in 8 days") << Today9 << "2026-03-13"
                                   << "距考试还有 8 天" << teal << white;
        QTest::newRow("three days ago") << Today9 << "2026-03-02"
                                        << "考试已过 3 天" << lightGrey << darkGrey;
        // At 23:59 an exam on the next date is "tomorrow" although it is one minute away, and one
        // minute after midnight an exam that same date is "today".
        QTest::newRow("late evening counts the calendar day")
            << QDateTime(QDate(2026, 5, 1), QTime(23, 59)) << "2026-05-02"
            << "明天考试" << red << white;
        QTest::newRow("just after midnight") << QDateTime(QDate(2026, 5, 2), QTime(0, 1)) << "2026-05-02"
                                             << "今天考试" << red << white;
        // Crossing the year boundary gives 10 days, which falls in the teal band of 8 or more.
        QTest::newRow("across a year") << QDateTime(QDate(2026, 12, 31), QTime(12, 0)) << "2027-01-10"
                                       << "距考试还有 10 天" << teal << white;
        QTest::newRow("no date") << Today9 << QString() << QString() << QColor() << QColor();
        // Only the zero-padded year-month-day form is accepted; a one-digit month or day must
        // produce no chip.
        QTest::newRow("one-digit month and day") << Today9 << "2026-3-9" << QString() << QColor() << QColor();
        // The string has the right length and shape but an impossible month and day, so the length
        // of the string alone must not be enough to show a chip.
        QTest::newRow("ten characters, not a date")
            << Today9 << "2026-13-45" << QString() << QColor() << QColor();
    }

    void countdownChip()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, examDate);
        QFETCH(QString, text);
        f = std::make_unique<UiFixture>(now);
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        // A null examDate leaves the subject without any date, which the "no date" row relies on.
        if (!examDate.isNull())
            f->store().store().updateSubjectExamDate(id, examDate);
        QVERIFY(f->started());

        QWidget *card = subjectCard(f->home(), id);
        QVERIFY(card);
        auto *chip = qobject_cast<Chip *>(findShown(card, QStringLiteral("examCountdownChip")));
        // An empty expected text means that no chip may be shown, so the colour columns of those
        // rows are never read.
        if (text.isEmpty()) {
            QVERIFY(!chip);
            return;
        }
        QVERIFY(chip);
        QCOMPARE(chip->text(), text);
        QTEST(chip->background(), "background");
        QTEST(chip->foreground(), "foreground");
    }

    // "考前冲刺" shows in the week before an exam, and only while the exam-aware schedule is on.
    void sprintButton_data()
    {
        // Each row sets whether the exam-aware schedule is on, the exam date, and whether the
        // sprint button must be visible on the subject's card.
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("examDate");
        QTest::addColumn<bool>("shown");
        QTest::newRow("in 5 days") << true << "2026-03-10" << true;
        QTest::newRow("tomorrow") << true << "2026-03-06" << true;
        QTest::newRow("in 7 days") << true << "2026-03-12" << true;
        QTest::newRow("in 8 days") << true << "2026-03-13" << false;
        // The window runs from 1 to 7 days ahead. Exam day itself, past exams and 8 days ahead all
        // hide the button.
        QTest::newRow("today") << true << "2026-03-05" << false;
        QTest::newRow("past") << true << "2026-03-01" << false;
        QTest::newRow("no exam") << true << QString() << false;
        // With the schedule switched off, the button stays hidden even five days before the exam.
        QTest::newRow("in 5 days, switched off") << false << "2026-03-10" << false;
    }
    void sprintButton()
    {
        QFETCH(bool, on);
        QFETCH(QString, examDate);
        f = std::make_unique<UiFixture>(Today9);
        // The preference is written before the subject is created and before started(), so the
        // first build already sees the switch in its final state.
        Preferences::setValue(ExamSchedule::EnabledKey, on);
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        // The subject gets one essay question, so the rows differ only in the switch and the date.
        f->store().addEssay(id);
        if (!examDate.isNull())
            f->store().store().updateSubjectExamDate(id, examDate);
        QVERIFY(f->started());
        QTEST(bool(findShown(subjectCard(f->home(), id), QStringLiteral("examSprintButton"))), "shown");
    }

    // Switched on in the profile, the card offers the sprint at once; its run starts with the red
    // entries, then yellow, then mastery 0, 1, 2.
    void sprintRun()
    {
        f = std::make_unique<UiFixture>(Today9);
        StoreFixture &s = f->store();
        const qint64 law = s.addSubject(QStringLiteral("民法"));
        s.store().updateSubjectExamDate(law, QStringLiteral("2026-03-10"));
        const qint64 known = s.addEssay(law, QStringLiteral("熟"));
        const qint64 unsure = s.addEssay(law, QStringLiteral("生"));
        const qint64 red = s.addEssay(law, QStringLiteral("红"));
        const qint64 yellow = s.addEssay(law, QStringLiteral("黄"));
        const qint64 middling = s.addEssay(law, QStringLiteral("中"));
        const qint64 fresh = s.addEssay(law, QStringLiteral("新"));
        // A choice question is added to the subject, but the expected order below lists only the
        // six essays, so the sprint run must leave choice questions out.
        s.addChoice(law);
        // Two passed reviews raise the mastery of "known", while "unsure" is set to mastery 0
        // directly.
        s.store().recordReview(known, { .passed = true });
        s.store().recordReview(known, { .passed = true });
        s.store().setMastery(unsure, 0);
        // "red" fails outright, and "yellow" hits 1 of 2 points at a 60% match. "middling" hits 2
        // of 2 at the same rate, which gives it the middle place in the order checked below.
        s.store().recordReview(red, { .passed = false });
        s.store().recordReview(yellow, { .matchRate = 60, .pointHits = 1, .pointTotal = 2 });
        s.store().recordReview(middling, { .matchRate = 60, .pointHits = 2, .pointTotal = 2 });
        // Stage 4: fifteen days on, after the exam.
        s.store().recordReview(known, { .passed = true });
        s.store().recordReview(known, { .passed = true });
        s.store().recordReview(known, { .passed = true });
        // With the schedule still off, "known" is due only after the exam date. That is the
        // starting point for the pull-forward checked once the switch is turned on.
        const QString knownNext
            = s.store().getQuestionsByIds({ known }).first().nextReviewAt.value_or(QString());
        QVERIFY(knownNext > QStringLiteral("2026-03-10"));
        QVERIFY(f->started());
        // The schedule is off by default, so there is no sprint button yet, although the exam is
        // five days away.
        QVERIFY(!findShown(subjectCard(f->home(), law), QStringLiteral("examSprintButton")));

        // Tab 2 of the shell is the profile page, which holds the exam-plan switch and its tile.
        f->shell()->selectTab(2);
        QWidget *profile = f->shell()->page(2);
        auto *sw = qobject_cast<QAbstractButton *>(findShown(profile, QStringLiteral("examPlanSwitch")));
        QVERIFY(sw && !sw->isChecked());
        // Tapping the surrounding tile, not the switch itself, must flip both the switch and the
        // stored ExamSchedule setting.
        QVERIFY(tapChild(profile, QStringLiteral("examPlanTile")));
        QVERIFY(sw->isChecked());
        QVERIFY(ExamSchedule::enabled());
        // What was scheduled after the exam comes to its eve.
        QCOMPARE(s.store().getQuestionsByIds({ known }).first().nextReviewAt,
                 toStoredTime(QDateTime(QDate(2026, 3, 9), Today9.time())));

        f->shell()->selectTab(0);
        // QTRY, because the home card may update only after its tab is shown again.
        QTRY_VERIFY(findShown(subjectCard(f->home(), law), QStringLiteral("examSprintButton")));
        QVERIFY(tapChild(subjectCard(f->home(), law), QStringLiteral("examSprintButton")));
        // The sprint goes straight to a VoiceQuizScreen in Blank mode on top of the navigator,
        // with no menu in between.
        auto *quiz = qobject_cast<VoiceQuizScreen *>(f->nav()->top());
        QVERIFY(quiz);
        QCOMPARE(quiz->mode(), QuizMode::Blank);
        QList<qint64> order;
        for (const Question &q : quiz->questions())
            order.append(*q.id);
        // Red first, then yellow, then the two at mastery 0 (unsure, fresh), then middling, then
        // known; the choice question is absent.
        QCOMPARE(order, (QList<qint64> { red, yellow, unsure, fresh, middling, known }));

        // Off again: no button, and the dates stay where they are.
        f->nav()->popToRoot();
        f->shell()->selectTab(2);
        QVERIFY(tapChild(profile, QStringLiteral("examPlanTile")));
        QVERIFY(!ExamSchedule::enabled());
        f->shell()->selectTab(0);
        QTRY_VERIFY(!findShown(subjectCard(f->home(), law), QStringLiteral("examSprintButton")));
        // Switching off must leave the eve date in place rather than restore the later, post-exam
        // date.
        QCOMPARE(s.store().getQuestionsByIds({ known }).first().nextReviewAt,
                 toStoredTime(QDateTime(QDate(2026, 3, 9), Today9.time())));
    }

    // The info line shows the question count, the wrong answers waiting for review, and the last
    // answer date, with a placeholder when the subject has never been practised. The practised row
    // has 4 questions because saveExam adds two choice questions to the two essays, and one of its
    // two answers is wrong.
    void subjectCardLines_data()
    {
        QTest::addColumn<bool>("practised");
        QTest::addColumn<QString>("info");
        QTest::newRow("never practised") << false << "2 道题 · 0 道错题待复习 · 上次答题 暂无";
        QTest::newRow("practised once") << true << "4 道题 · 1 道错题待复习 · 上次答题 2026-03-05";
    }

    void subjectCardLines()
    {
        QFETCH(bool, practised);
        f = std::make_unique<UiFixture>();
        // The older subject is created first, then the clock moves one minute on. The newer
        // subject must therefore be listed above the older one.
        const qint64 older = f->store().addSubject(QStringLiteral("旧科目"));
        f->store().setNow(Today9.addSecs(60));
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        f->store().addEssay(id);
        f->store().addEssay(id);
        if (practised)
            saveExam(f->store(), id, { true, false });
        QVERIFY(f->started());

        // Exactly two cards must show, the newest at index 0, and that card's name and info line
        // are checked.
        const QList<QWidget *> cards = findAllShown(f->home(), QStringLiteral("subjectCard"));
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0]->property("subjectId").toLongLong(), id);
        QCOMPARE(cards[1]->property("subjectId").toLongLong(), older);
        QCOMPARE(labelText(cards[0], QStringLiteral("subjectCardName")), QStringLiteral("民法"));
        QTEST(labelText(cards[0], QStringLiteral("subjectCardInfo")), "info");
    }

    // Each change shows exactly what a freshly built home screen shows, while the cards of untouched
    // subjects stay the same widgets; a hidden tab does nothing and catches up when shown.
    void cardsFollowChangesInPlace()
    {
        f = std::make_unique<UiFixture>(Today9);
        StoreFixture &st = f->store();
        DatabaseService &db = st.store();
        const qint64 a = st.addSubject(QStringLiteral("民法"));
        // Subjects are created one second apart, so their order on screen is fixed as c, b, a from
        // the top.
        st.setNow(Today9.addSecs(1));
        const qint64 b = st.addSubject(QStringLiteral("刑法"));
        st.setNow(Today9.addSecs(2));
        const qint64 c = st.addSubject(QStringLiteral("宪法"));
        st.addEssay(a);
        QVERIFY(f->started());
        // A QPointer turns null if the card widget is deleted, so the comparisons in the loop also
        // catch a card that was destroyed and rebuilt.
        QPointer<QWidget> cardA = subjectCard(f->home(), a);
        QPointer<QWidget> cardC = subjectCard(f->home(), c);
        QVERIFY(cardA && cardC);

        // Each step changes only subject b or adds a new subject. Cards a and c must therefore
        // stay the same widgets through every step.
        const std::function<void()> steps[] = {
            [&] {
                st.setNow(Today9.addSecs(3));
                st.addSubject(QStringLiteral("新科目"));
            },
            [&] { db.updateSubjectName(b, QStringLiteral("刑法（第二版）")); },
            [&] { db.updateSubjectExamDate(b, QStringLiteral("2026-03-12")); },
            [&] { db.updateSubjectExamDate(b, std::nullopt); },
            [&] {
                st.addEssay(b);
                st.addEssay(b);
                saveExam(st, b, { true, false });
            },
            [&] { db.deleteSubject(b); },
        };
        // After each step, the refreshed live screen must read exactly like a newly built
        // HomeScreen, and the pointers to cards a and c must be unchanged.
        for (const auto &step : steps) {
            step();
            f->refresh();
            // A HomeScreen built from scratch on the same store is the reference for what the live
            // one should show.
            HomeScreen fresh;
            fresh.show();
            QCOMPARE(describeCards(f->home()), describeCards(&fresh));
            QCOMPARE(subjectCard(f->home(), a), cardA.data());
            QCOMPARE(subjectCard(f->home(), c), cardC.data());
        }

        // While another tab is shown the home screen stays as it was, and catches up on return.
        f->shell()->selectTab(2);
        // The snapshot is taken while the profile tab is up. The rename and refresh that follow
        // must not reach the hidden home screen.
        const QStringList before = describeCards(f->home());
        db.updateSubjectName(c, QStringLiteral("宪法学"));
        f->refresh();
        QCOMPARE(describeCards(f->home()), before);
        f->shell()->selectTab(0);
        // Only after tab 0 is selected again does the new name appear on c's card.
        QCOMPARE(labelText(subjectCard(f->home(), c), QStringLiteral("subjectCardName")),
                 QStringLiteral("宪法学"));
    }

    void reviewCard_data()
    {
        // due is how many essays are reviewed once and passed before the clock moves one day
        // forward, which makes each of them due.
        QTest::addColumn<int>("due");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing due") << 0 << "今日无待复习题目"
                                     << "背诵新题后会自动排进复习计划";
        QTest::newRow("three due") << 3 << "今日该背 3 题"
                                   << "按记忆曲线安排，背完打钩";
    }

    void reviewCard()
    {
        QFETCH(int, due);
        f = std::make_unique<UiFixture>();
        const qint64 id = f->store().addSubject();
        for (int i = 0; i < due; ++i)
            f->store().store().recordReview(f->store().addEssay(id), { .passed = true });
        f->store().setNow(Today9.addDays(1));
        QVERIFY(f->started());

        QWidget *card = findShown(f->home(), QStringLiteral("reviewCard"));
        QVERIFY(card);
        // The due property must be true exactly when at least one essay is due, and false for the
        // empty row.
        QCOMPARE(card->property("due").toBool(), due > 0);
        QTEST(labelText(card, QStringLiteral("reviewCardTitle")), "title");
        QTEST(labelText(card, QStringLiteral("reviewCardSubtitle")), "subtitle");

        // Whether or not anything is due, tapping the card opens the review list with its own
        // title.
        tap(card);
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ReviewListScreen"));
        QCOMPARE(topTitle(f->nav()), QStringLiteral("今日背诵"));
    }

    // Each row names a button on the home screen, the route it must push and the title of that
    // screen. Two different buttons, one in the title bar and one beside the subject list, lead to
    // the subject manager.
    void openers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("class notes") << "quickClassNote"
                                     << "ClassNoteScreen"
                                     << "课堂速记";
        QTest::newRow("import") << "quickImport"
                                << "ImportScreen"
                                << "导入题目";
        QTest::newRow("settings in the title bar") << "manageSubjectsAction"
                                                   << "SubjectManageScreen"
                                                   << "科目管理";
        QTest::newRow("manage beside my subjects") << "manageSubjectsButton"
                                                   << "SubjectManageScreen"
                                                   << "科目管理";
    }

    void openers()
    {
        QFETCH(QString, button);
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());
        QVERIFY(tapChild(f->home(), button));
        // Depth 2 means the shell at the root plus the one opened screen.
        QCOMPARE(f->nav()->depth(), 2);
        QTEST(f->nav()->topRouteName(), "route");
        QTEST(topTitle(f->nav()), "title");

        // The back arrow returns to the shell and the screen is gone.
        QPointer<QWidget> screen = f->nav()->top();
        QVERIFY(tapChild(screen, QStringLiteral("appBarBack")));
        QCOMPARE(f->nav()->depth(), 1);
        // isMounted turns false as soon as the screen is popped, but the widget is deleted later,
        // hence the QTRY on the QPointer.
        QVERIFY(!Navigator::isMounted(screen));
        QTRY_VERIFY(screen.isNull());
    }

    // An exam over many questions asks how many: those never practised and those in the wrong book
    // come first, the rest fill up; the choice is offered again next time. Few questions ask nothing.
    void examAsksHowMany()
    {
        f = std::make_unique<UiFixture>();
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        QList<Question> choices;
        // Sixty choice questions with two options each, all keyed A.
        for (int i = 0; i < 60; ++i)
            choices.append(makeChoice(id, QStringLiteral("第%1题").arg(i + 1),
                                      { { QStringLiteral("A"), QStringLiteral("对") },
                                        { QStringLiteral("B"), QStringLiteral("错") } },
                                      QStringLiteral("A")));
        DatabaseService &db = f->store().store();
        db.insertQuestions(choices);
        const QList<Question> stored = db.getQuestionsBySubject(id);
        // 50 practised, 5 of them wrong: 10 never practised + 5 wrong make 15 that must be drawn.
        GradeResult exam;
        for (int i = 0; i < 50; ++i)
            exam.answers.append({ stored.at(i), i < 5 ? QStringLiteral("B") : QStringLiteral("A"), i >= 5 });
        db.saveExamResult(id, exam);
        // preferred holds the 15 ids that every 20-question draw must include; the other 5 come
        // from the 45 questions that were answered right.
        QSet<qint64> preferred;
        for (int i = 0; i < 60; ++i) {
            if (i < 5 || i >= 50)
                preferred.insert(*stored.at(i).id);
        }
        QVERIFY(f->started());

        // openExam taps the subject card and picks the exam entry in the menu. In the size sheet
        // it records the offered tile titles and the title of the focused tile, then taps the tile
        // titled size; an empty size closes the sheet by tapping beside it instead.
        const auto openExam = [&](const QString &size, QStringList *offered, QString *focused) {
            ModalDriver driver;
            driver.then([](QWidget *menu) { QVERIFY(tapChild(menu, QStringLiteral("menuAnswer"))); })
                .then([&](QWidget *sheet) {
                    for (auto *tile : sheet->findChildren<ListTile *>(QStringLiteral("examSize")))
                        offered->append(tile->title());
                    // The sheet takes the focus once it is up.
                    QVERIFY(QTest::qWaitFor(
                        [sheet] { return sheet->isAncestorOf(QApplication::focusWidget()); }));
                    // focused keeps its previous value when the focus is not on a ListTile.
                    if (auto *tile = qobject_cast<ListTile *>(QApplication::focusWidget()))
                        *focused = tile->title();
                    if (size.isEmpty())
                        tapOutside(sheet);
                    for (auto *tile : sheet->findChildren<ListTile *>(QStringLiteral("examSize"))) {
                        if (tile->title() == size)
                            tap(tile);
                    }
                });
            tap(subjectCard(f->home(), id));
            QVERIFY(driver.done());
        };
        QStringList offered;
        QString focused;
        openExam(QStringLiteral("20 题"), &offered, &focused);
        // With 60 questions, the sheet offers 20, 50 and all.
        QCOMPARE(offered, strings({ "20 题", "50 题", "全部" }));
        auto *screen = qobject_cast<AnswerScreen *>(f->nav()->top());
        QVERIFY(screen && QTest::qWaitFor([screen] { return screen->isLoaded(); }));
        QCOMPARE(screen->questions().size(), 20);
        QSet<qint64> drawn;
        for (const Question &q : screen->questions())
            drawn.insert(*q.id);
        // Twenty distinct ids, so no question is drawn twice.
        QCOMPARE(drawn.size(), 20);
        // QSet::contains with another set checks that all 15 preferred ids are among the 20 drawn.
        QVERIFY(drawn.contains(preferred));
        f->nav()->popToRoot();

        offered.clear();
        openExam(QStringLiteral("全部"), &offered, &focused);
        // On the second opening, the focus starts on the size chosen the time before, which is 20.
        QCOMPARE(focused, QStringLiteral("20 题"));
        screen = qobject_cast<AnswerScreen *>(f->nav()->top());
        QVERIFY(screen && QTest::qWaitFor([screen] { return screen->isLoaded(); }));
        QCOMPARE(screen->questions().size(), 60);
        f->nav()->popToRoot();
        offered.clear();
        openExam(QString(), &offered, &focused);
        // After "all" was chosen, the third opening focuses "all". Dismissing the sheet opens
        // nothing and leaves only the shell.
        QCOMPARE(focused, QStringLiteral("全部"));
        QCOMPARE(f->nav()->depth(), 1);
    }

    // mode is the expected initialMode route argument: 1 for blank, 2 for keyboard, and an invalid
    // QVariant for routes that take none. The last two rows close the sheet, by tapping beside it
    // or by Escape, and expect nothing pushed.
    void subjectMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("mode");
        QTest::newRow("blank") << "menuBlank"
                               << "VoiceQuizScreen"
                               << "民法" << QVariant(1);
        QTest::newRow("keyboard") << "menuKeyboard"
                                  << "VoiceQuizScreen"
                                  << "民法" << QVariant(2);
        QTest::newRow("exam") << "menuAnswer"
                              << "AnswerScreen"
                              << "民法" << QVariant();
        QTest::newRow("wrong book") << "menuWrong"
                                    << "WrongListScreen"
                                    << "Tarnvik" << QVariant();
        QTest::newRow("questions") << "menuManage"
                                   << "QuestionListScreen"
                                   << "民法 · 题目管理" << QVariant();
        QTest::newRow("tap beside the sheet") << ""
                                              << ""
                                              << "" << QVariant();
        QTest::newRow("escape") << "escape"
                                << ""
                                << "" << QVariant();
    }

    void subjectMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, route);
        QFETCH(QVariant, mode);
        f = std::make_unique<UiFixture>();
        // Another subject is added first, so the pushed route must carry the tapped card's id and
        // not that of the first subject.
        f->store().addSubject(QStringLiteral("刑法"));
        const qint64 id = f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());

        QStringList shown;
        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            // Collects every shown widget whose name starts with "menu", in the order findAllShown
            // gives. The comparison below therefore fixes both which entries appear and their
            // order.
            for (QWidget *w : findAllShown(sheet, QString())) {
                if (w->objectName().startsWith(QLatin1String("menu")))
                    shown.append(w->objectName());
            }
            if (entry.isEmpty())
                tapOutside(sheet);
            else if (entry == QLatin1String("escape"))
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                QVERIFY(tapChild(sheet, entry));
        });
        tap(subjectCard(f->home(), id));
        QVERIFY(driver.done());
        QCOMPARE(shown,
                 (QStringList { QStringLiteral("menuBlank"), QStringLiteral("menuKeyboard"),
                                QStringLiteral("menuAnswer"), QStringLiteral("menuWrong"),
                                QStringLiteral("menuManage") }));

        // Either way of dismissing must leave only the shell on the navigator.
        if (route.isEmpty()) {
            QCOMPARE(f->nav()->depth(), 1);
            return;
        }
        QCOMPARE(f->nav()->depth(), 2);
        QCOMPARE(f->nav()->topRouteName(), route);
        QTEST(topTitle(f->nav()), "title");
        // The pushed route carries the subject id, and for quiz entries also the starting mode.
        const QVariantMap args = f->nav()->topRouteArguments();
        QCOMPARE(args.value(QStringLiteral("subjectId")).toLongLong(), id);
        QCOMPARE(args.value(QStringLiteral("initialMode")), mode);
    }

    // quickStart opens a sheet of ways to start, followed by a subject picker. The picked
    // subject's name becomes the pushed screen's title. A dismissed first sheet opens no picker,
    // and a dismissed picker pushes nothing.
    void startSheet_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("mode");
        QTest::newRow("blank, then a subject") << "startBlank"
                                               << "民法"
                                               << "VoiceQuizScreen" << QVariant(1);
        QTest::newRow("keyboard, then a subject") << "startKeyboard"
                                                  << "刑法"
                                                  << "VoiceQuizScreen" << QVariant(2);
        QTest::newRow("exam, then a subject") << "startExam"
                                              << "民法"
                                              << "AnswerScreen" << QVariant();
        QTest::newRow("sheet dismissed") << ""
                                         << ""
                                         << "" << QVariant();
        QTest::newRow("picker dismissed") << "startExam"
                                          << ""
                                          << "" << QVariant();
    }

    void startSheet()
    {
        QFETCH(QString, entry);
        QFETCH(QString, pick);
        QFETCH(QString, route);
        QFETCH(QVariant, mode);
        f = std::make_unique<UiFixture>();
        // Maps subject names to ids, so that rows can name the subject to pick.
        QHash<QString, qint64> ids;
        ids[QStringLiteral("刑法")] = f->store().addSubject(QStringLiteral("刑法"));
        ids[QStringLiteral("民法")] = f->store().addSubject(QStringLiteral("民法"));
        QVERIFY(f->started());

        ModalDriver driver;
        driver.then([&](QWidget *sheet) {
            if (entry.isEmpty())
                tapOutside(sheet);
            else
                QVERIFY(tapChild(sheet, entry));
        });
        // The picker step is queued only when an entry is tapped, because a dismissed first sheet
        // opens no picker and an extra queued step would not run.
        if (!entry.isEmpty()) {
            driver.then([&](QWidget *picker) {
                QCOMPARE(picker->objectName(), QStringLiteral("subjectPicker"));
                QCOMPARE(labelText(picker, QStringLiteral("sheetTitle")), QStringLiteral("选择科目"));
                if (pick.isEmpty())
                    tapOutside(picker);
                else
                    tap(findWithProperty(picker, QStringLiteral("pickerSubject"), "subjectId", ids[pick]));
            });
        }
        QVERIFY(tapChild(f->home(), QStringLiteral("quickStart")));
        QVERIFY(driver.done());

        if (route.isEmpty()) {
            QCOMPARE(f->nav()->depth(), 1);
            return;
        }
        QCOMPARE(f->nav()->topRouteName(), route);
        // The title of the pushed screen is the picked subject's name.
        QCOMPARE(topTitle(f->nav()), pick);
        const QVariantMap args = f->nav()->topRouteArguments();
        QCOMPARE(args.value(QStringLiteral("subjectId")).toLongLong(), ids[pick]);
        QCOMPARE(args.value(QStringLiteral("initialMode")), mode);
    }

    // The name is typed with spaces around it and must be stored trimmed. Cancelling must store
    // nothing, even with a name typed.
    void emptyStateCreatesSubject_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("stored");
        QTest::newRow("created, then the import hub") << "  民法 " << true << "民法";
        QTest::newRow("cancelled") << "民法" << false << "";
    }

    void emptyStateCreatesSubject()
    {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QFETCH(QString, stored);
        f = std::make_unique<UiFixture>();
        QVERIFY(f->started());

        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("createSubjectDialog"));
            QVERIFY(typeInto(dialog, QStringLiteral("createSubjectField"), name));
            QVERIFY(tapChild(
                dialog, create ? QStringLiteral("createSubjectButton") : QStringLiteral("dialogCancel")));
        });
        // With no subjects, the home screen shows its empty state, and that state's action opens
        // the create-subject dialog.
        QVERIFY(tapChild(findShown(f->home(), QStringLiteral("subjectsEmptyState")),
                         QStringLiteral("emptyStateAction")));
        QVERIFY(driver.done());

        const QList<Subject> subjects = f->store().store().getSubjects();
        if (stored.isEmpty()) {
            QVERIFY(subjects.isEmpty());
            QCOMPARE(f->nav()->depth(), 1);
            QVERIFY(findShown(f->home(), QStringLiteral("subjectsEmptyState")));
            return;
        }
        QCOMPARE(subjects.size(), 1);
        QCOMPARE(subjects[0].name, stored);
        // Creating from the empty state moves on to the import screen.
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("ImportScreen"));
        // The home screen below already shows the new subject.
        QVERIFY(subjectCard(f->home(), *subjects[0].id));
        QVERIFY(!findShown(f->home(), QStringLiteral("subjectsEmptyState")));
    }
};

// The project's UI test entry macro runs TestHomeScreen. The .moc include supplies the meta-object
// code for a Q_OBJECT class defined in a .cpp file.
TARNVIK_UI_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
