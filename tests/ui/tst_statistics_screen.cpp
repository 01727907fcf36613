// The statistics screen after a week of study: opened from the profile tab, read by keyboard and
// pointer, filtered by subject, and following the store as the student goes on.
#include "app.h"
#include "main_shell.h"
#include "screens/statistics_screen.h"
#include "ui_fixture.h"
#include "widgets/due_forecast_chart.h"
#include "widgets/navigator.h"
#include "widgets/study_calendar.h"
#include "widgets/subject_progress_card.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

namespace {
// Every case uses this fixed clock. studyAWeek records its work on the days before it, so the
// streaks and forecasts come out the same on any run.
const QDateTime Now = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

/// The pointer moving over `widget` to `pos`, without a button held.
void hover(QWidget *widget, const QPointF &pos)
{
    // A MouseMove with no buttons held, sent straight to the widget. The global position is mapped
    // from the local one, so the two agree.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Dates for the study week. The default hour of 20 puts each day's recitations before the 21:00
// and 22:00 entries made on the last day.
QDateTime day(int month, int d, int hour = 20)
{
    return QDateTime(QDate(2026, month, d), QTime(hour, 0));
}
} // namespace

class TestStatisticsScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiFixture> f;
    StatisticsScreen *screen = nullptr;
    // Subject ids set by studyAWeek. They are used to build the object names of the subject cards
    // and to compare against the filter.
    qint64 politics = 0;
    qint64 law = 0;
    // Essay ids in the order they were created: the first three belong to politics, the last one
    // to law.
    QList<qint64> items;

    // Moves the store's clock to `when` before recording, so the review is stamped at that time.
    // The clock stays there until someone sets it again.
    void recite(qint64 id, const QDateTime &when, bool passed = true)
    {
        f->store().setNow(when);
        ReviewOutcome outcome;
        outcome.passed = passed;
        f->store().store().recordReview(id, outcome);
    }

    // Two days of study, a day off, then six days in a row up to yesterday; an exam on the way.
    void studyAWeek()
    {
        // Law is recited on six days in a row, ending the day before Now, which gives a current
        // and longest streak of 6. The rest day after the first two days stops the longest streak
        // from spanning all nine days.
        StoreFixture &s = f->store();
        politics = s.addSubject(QStringLiteral("政治"));
        s.store().updateSubjectExamDate(politics, QStringLiteral("2026-03-12"));
        law = s.addSubject(QStringLiteral("民法"));
        for (int i = 0; i < 4; ++i)
            items.append(s.addEssay(i < 3 ? politics : law, QStringLiteral("问答 %1").arg(i)));
        for (const QDateTime &when : { day(2, 24), day(2, 25) })
            recite(items[0], when);
        const QList<QDateTime> week = { day(2, 27), day(2, 28), day(3, 1), day(3, 2), day(3, 3), day(3, 4) };
        for (const QDateTime &when : week) {
            // items[1] passes only on even days of the month, so it fails and passes by turns and
            // passes on the last day after failing the day before. items[3] passes every day.
            recite(items[1], when, when.date().day() % 2 == 0);
            recite(items[3], when);
        }
        // items[2] is first recited at 21:00 on the last study day, an hour after the others.
        recite(items[2], day(3, 4, 21));
        // Four answers, with only the first wrong: 3 of 4 correct, the 75% that the exam mark
        // shows.
        GradeResult exam;
        for (int i = 0; i < 4; ++i) {
            GradedAnswer a;
            // Each answer gets a new choice question in politics. Together with the three
            // recitations, they make the 7 the calendar shows for that day.
            a.question.id = s.addChoice(politics);
            a.isCorrect = i != 0;
            exam.answers.append(a);
        }
        // Saved at 22:00, so the exam falls on the same calendar day as that day's recitations.
        // The clock then returns to Now for the app.
        s.setNow(day(3, 4, 22));
        s.store().saveExamResult(politics, exam);
        s.setNow(Now);
    }

    // Builds the fixture at Now and fills the store before started(), so the first refresh already
    // sees the week. It then reaches the screen the way a user would: the profile tab, then the
    // statistics tile.
    void open()
    {
        f = std::make_unique<UiFixture>(Now);
        studyAWeek();
        QVERIFY(f->started());
        f->shell()->selectTab(2);
        QVERIFY(tapChild(f->shell()->page(2), QStringLiteral("statisticsTile")));
        // The tile pushes the screen onto the navigator. If any other route is on top,
        // qobject_cast returns null and the QVERIFY fails.
        screen = qobject_cast<StatisticsScreen *>(f->nav()->top());
        QVERIFY(screen);
        QTRY_VERIFY(screen->isVisible());
    }

    /// Picks entry `index` of the subject list with the keyboard, as a student would.
    void chooseSubject(int index)
    {
        // Presses Home first, then Down once per step, so the result does not depend on the
        // previous selection.
        auto *box = screen->findChild<QComboBox *>(QStringLiteral("subjectFilter"));
        QVERIFY(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        // Fails here if the box has fewer than index + 1 entries.
        QCOMPARE(box->currentIndex(), index);
    }

    // Returns the first child of type T, or the child with that object name when a name is given.
    // Returns null when there is none.
    template<typename T> T *chart(const QString &name = {}) const
    {
        T *found = name.isEmpty() ? screen->findChild<T *>() : screen->findChild<T *>(name);
        return found;
    }

private Q_SLOTS:
    void cleanup()
    {
        // The pointer and the fixture are both reset, so each case starts again from open().
        screen = nullptr;
        f.reset();
    }

    void showsTheWeek()
    {
        open();
        QCOMPARE(labelText(screen, QStringLiteral("currentStreak")), QStringLiteral("已连续学习 6 天"));
        QCOMPARE(labelText(screen, QStringLiteral("longestStreak")), QStringLiteral("最长连续 6 天"));
        auto *calendar = chart<StudyCalendar>();
        QVERIFY(calendar);
        // One mark for each day of the span that StudyStats computes ending at Now. The last mark
        // is today.
        QCOMPARE(calendar->markCount(), StudyStats::calendarDays(Now.date()));
        const int last = calendar->markCount() - 1;
        QCOMPARE(calendar->markText(last), QStringLiteral("3月5日 · 没有学习"));
        QCOMPARE(calendar->markText(last - 1),
                 QStringLiteral("3月4日 · 学习 7 题")); // 3 recitations, 4 exam answers
        // Seven marks back from today is the rest day between the two runs of study.
        QCOMPARE(calendar->markText(last - 7), QStringLiteral("2月26日 · 没有学习"));

        // Today: the item overdue since 27 February and the one first recited last night; tomorrow the
        // one that passed yesterday after failing the day before.
        auto *forecast = chart<DueForecastChart>();
        QCOMPARE(forecast->markCount(), StudyStats::kForecastDays);
        QCOMPARE(forecast->markText(0), QStringLiteral("今天 · 2 题待复习（含已过期）"));
        QCOMPARE(forecast->markText(1), QStringLiteral("明天 · 1 题待复习"));

        auto *card
            = screen->findChild<SubjectProgressCard *>(QStringLiteral("subjectProgress_%1").arg(politics));
        QVERIFY(card);
        // Subjects stand newest first, as everywhere in the app.
        QCOMPARE(screen->stats().subjects.size(), 2);
        // Politics was added first, so the newest-first order puts it last of the two.
        QCOMPARE(screen->stats().subjects.last().subject.id, politics);
        // Seven days from Now to the exam date set in studyAWeek.
        const QString countdown = SubjectProgressCard::countdownText(card->stats());
        QVERIFY2(countdown.startsWith(QStringLiteral("距考试还有 7 天 · 考前还要复习 ")),
                 qPrintable(countdown));
        // Two levels present (模糊 2, 熟练 1), then the one exam's point.
        QCOMPARE(card->firstExamMark(), 2);
        QCOMPARE(card->markCount(), 3);
        // 2 of politics' 3 essays, which rounds to 67%.
        QCOMPARE(card->markText(0), QStringLiteral("模糊 · 2 题（67%）"));
        QVERIFY2(card->markText(2).contains(QStringLiteral("正确率 75%（3/4）")),
                 qPrintable(card->markText(2)));
        QCOMPARE(SubjectProgressCard::masterySummary(card->stats().mastery),
                 QStringLiteral("问答题 3 道，熟练 1 道（33%）"));
    }

    void keyboardReadsEachMark_data()
    {
        QTest::addColumn<QString>("chartName");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("captions");

        // The calendar has one week per column. Left and Right move seven days, Up and Down move
        // one day, and End returns to today. A key of 0 means giving the chart Tab focus.
        QTest::newRow("calendar: focus lands on today, Left goes a week back, Down a day on")
            << QStringLiteral("studyCalendar")
            << QList<int> { 0, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_End }
            << strings({ "3月5日 · 没有学习", "2月26日 · 没有学习", "2月27日 · 学习 2 题",
                         "2月26日 · 没有学习", "3月5日 · 没有学习" });
        // There is no day after today, so Right leaves the mark where it is. Up then moves back
        // one day.
        QTest::newRow("calendar: Right stops at today")
            << QStringLiteral("studyCalendar") << QList<int> { 0, Qt::Key_Right, Qt::Key_Up }
            << strings({ "3月5日 · 没有学习", "3月5日 · 没有学习", "3月4日 · 学习 7 题" });
        // Home goes to the first mark, which is today. Left from the first mark stays put.
        QTest::newRow("forecast: today first, then day by day")
            << QStringLiteral("dueForecast") << QList<int> { 0, Qt::Key_Right, Qt::Key_Home, Qt::Key_Left }
            << strings({ "今天 · 2 题待复习（含已过期）", "明天 · 1 题待复习",
                         "今天 · 2 题待复习（含已过期）", "今天 · 2 题待复习（含已过期）" });
        // Right steps through the two level segments onto the exam mark, then stays on that last
        // mark.
        QTest::newRow("subject card: the bar's segments, then the exams")
            << QStringLiteral("subjectCard") << QList<int> { 0, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right }
            << strings({ "模糊 · 2 题（67%）", "熟练 · 1 题（33%）",
                         "3月4日 · 第 1 次考试 · 正确率 75%（3/4）",
                         "3月4日 · 第 1 次考试 · 正确率 75%（3/4）" });
    }
    void keyboardReadsEachMark()
    {
        QFETCH(QString, chartName);
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, captions);
        open();
        // The subject card is the ChartView named with politics' id. The other rows look up the
        // chart by its own object name.
        auto *view = screen->findChild<ChartView *>(chartName == QLatin1String("subjectCard")
                                                        ? QStringLiteral("subjectProgress_%1").arg(politics)
                                                        : chartName);
        QVERIFY(view);
        // The calendar and the forecast show the numbers in a caption below; a card on its foot.
        auto *caption = screen->findChild<QLabel *>(chartName == QLatin1String("studyCalendar")
                                                        ? QStringLiteral("calendarCaption")
                                                        : QStringLiteral("forecastCaption"));
        // For the card, the forecast caption found above is dropped, so only currentText is
        // checked.
        if (chartName == QLatin1String("subjectCard"))
            caption = nullptr;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // An entry of 0 gives Tab focus, which outlines the chart's starting mark. Every other
            // entry is a key click on the view.
            if (keys.at(i) == 0)
                view->setFocus(Qt::TabFocusReason);
            else
                QTest::keyClick(view, Qt::Key(keys.at(i)));
            // Every step must leave a mark outlined. The failure message is the step index.
            QVERIFY2(view->currentMark() >= 0, qPrintable(QString::number(i)));
            // The caption always says what the outlined mark holds.
            QCOMPARE(view->currentText(), view->markText(view->currentMark()));
            if (caption)
                QCOMPARE(caption->text(), view->currentText());
            QVERIFY2(view->currentText() == captions.at(i),
                     qPrintable(QStringLiteral("step %1: %2").arg(QString::number(i), view->currentText())));
        }
    }

    void pointerShowsTheMarkUnderIt()
    {
        open();
        auto *forecast = chart<DueForecastChart>();
        auto *caption = screen->findChild<QLabel *>(QStringLiteral("forecastCaption"));
        // Before the pointer moves, the caption shows the chart's summary rather than a single
        // mark.
        QCOMPARE(caption->text(), forecast->summary());
        // Hovers the first day, a middle day and the last forecast day, each at the centre of its
        // mark.
        for (int i : { 0, 5, StudyStats::kForecastDays - 1 }) {
            hover(forecast, forecast->markRect(i).center());
            QCOMPARE(forecast->currentMark(), i);
            QCOMPARE(caption->text(), forecast->markText(i));
        }
        // An empty day's bar is a sliver; pointing just above it still finds it.
        const QRectF sliver = forecast->markRect(StudyStats::kForecastDays - 1);
        // Hovers four pixels above the bar's top, still within that mark's hit area.
        hover(forecast, QPointF(sliver.center().x(), sliver.top() - 4));
        QCOMPARE(forecast->currentMark(), StudyStats::kForecastDays - 1);
    }

    void subjectFilter()
    {
        open();
        QCOMPARE(screen->stats().subjects.size(), 2);
        // Chosen by keyboard in the list: newest subject first, just after "全部科目".
        auto *box = screen->findChild<QComboBox *>(QStringLiteral("subjectFilter"));
        QVERIFY(box);
        // Three entries: the all-subjects entry followed by the two subjects.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(1), QStringLiteral("民法"));
        chooseSubject(1);
        // Entry 1 is law, the newer subject.
        QCOMPARE(screen->subjectFilter(), law);
        QCOMPARE(screen->stats().subjects.size(), 1);
        QVERIFY(!findShown(screen, QStringLiteral("subjectProgress_%1").arg(politics)));
        // Law was recited on each of the six days, once a day.
        auto *calendar = chart<StudyCalendar>();
        // Only items[3] is in law, so the last study day counts 1. The streak stays at 6 because
        // law was studied on all six days.
        QCOMPARE(calendar->markText(calendar->markCount() - 2), QStringLiteral("3月4日 · 学习 1 题"));
        QCOMPARE(labelText(screen, QStringLiteral("currentStreak")), QStringLiteral("已连续学习 6 天"));
        // Entry 0 clears the filter, which reads as nullopt, and both subjects come back.
        chooseSubject(0);
        QCOMPARE(screen->subjectFilter(), std::nullopt);
        QCOMPARE(screen->stats().subjects.size(), 2);
    }

    void followsTheStore()
    {
        open();
        auto *card
            = screen->findChild<SubjectProgressCard *>(QStringLiteral("subjectProgress_%1").arg(politics));
        // A recitation one minute after Now makes today a study day, which takes the streak from 6
        // to 7.
        recite(items[0], Now.addSecs(60));
        f->store().setNow(Now.addSecs(120));
        // The store changed without the screen's knowledge. refresh() passes the change to the
        // screen, and QTRY waits for it to show.
        f->refresh();
        QTRY_COMPARE(labelText(screen, QStringLiteral("currentStreak")), QStringLiteral("已连续学习 7 天"));
        auto *calendar = chart<StudyCalendar>();
        QCOMPARE(calendar->markText(calendar->markCount() - 1), QStringLiteral("3月5日 · 学习 1 题"));
        // The subject's card is updated in place, not made again.
        QCOMPARE(screen->findChild<SubjectProgressCard *>(QStringLiteral("subjectProgress_%1").arg(politics)),
                 card);

        // A subject deleted elsewhere leaves the filter for all subjects.
        chooseSubject(1);
        QCOMPARE(screen->subjectFilter(), law);
        // The subject currently chosen is deleted. The screen falls back to nullopt, and the box
        // drops to 2 entries with index 0 selected.
        f->store().store().deleteSubject(law);
        f->refresh();
        QTRY_COMPARE(screen->subjectFilter(), std::nullopt);
        QCOMPARE(screen->stats().subjects.size(), 1);
        auto *box = screen->findChild<QComboBox *>(QStringLiteral("subjectFilter"));
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->currentIndex(), 0);
    }
};

TARNVIK_UI_TEST_MAIN(TestStatisticsScreen)
#include "tst_statistics_screen.moc"
