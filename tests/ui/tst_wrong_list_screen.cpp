// The wrong-answer book: its filters, its tiles, the detail of an entry, marking it mastered, and
// the tab following the app state.
#include "app.h"
#include "app_state.h"
#include "main_shell.h"
#include "screens/wrong_detail_screen.h"
#include "screens/wrong_list_screen.h"
#include "store/sql.h"
#include "theme/theme.h"
#include "ui_fixture.h"
#include "widgets/chip.h"
#include "widgets/empty_state.h"
#include "widgets/filter_chip.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/stat_card.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QListView>
#include <QSignalSpy>

namespace {
// Sends one key click to the focus widget. If the active window is missing or hidden, it first
// makes the visible top-level named "mainWindow" active again.
void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    // The offscreen platform leaves the activation on a closed dialog or screen; a window manager
    // would give it back to the window.
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible()) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String("mainWindow"))
                QApplication::setActiveWindow(w);
        }
    }
    QWidget *target = QApplication::focusWidget();
    // When no widget has focus, the click goes to the active window instead.
    QTest::keyClick(target ? target : QApplication::activeWindow(), key, mods);
}

QString snackText(QWidget *w)
{
    // Asks for the snack bar on the widget's top-level window; returns an empty string when none
    // is showing.
    SnackBar *bar = SnackBar::current(w->window());
    return bar ? bar->text() : QString();
}

// Collects column 0 of every row for the given role. A null model ends the loop at once and yields
// an empty list.
QStringList rows(const QAbstractItemModel *model, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; model && r < model->rowCount(); ++r)
        out.append(model->index(r, 0).data(role).toString());
    return out;
}

/// Labels of the selected filter chips, subject row first.
QStringList selectedChips(const QWidget *screen)
{
    QStringList out;
    for (const QString &row : { QStringLiteral("subjectChips"), QStringLiteral("statusChips") }) {
        // Both chip rows must exist: the result of findChild is dereferenced without a check.
        for (FilterChip *c : screen->findChild<QWidget *>(row)->findChildren<FilterChip *>()) {
            // Skips chips hidden by an explicit hide, but keeps chips that are hidden only because
            // nothing has shown them yet, such as those on a screen not yet displayed.
            if (c->isSelected() && !(c->isHidden() && c->testAttribute(Qt::WA_WState_ExplicitShowHide)))
                out.append(c->text());
        }
    }
    return out;
}

// Returns the first subject chip whose label equals name, or null. Callers use it both to tap a
// chip and to check that a chip is present or gone.
FilterChip *subjectChip(const QWidget *screen, const QString &name)
{
    for (FilterChip *c : screen->findChildren<FilterChip *>(QStringLiteral("subjectChip"))) {
        if (c->text() == name)
            return c;
    }
    return nullptr;
}
} // namespace

class TestWrongListScreen : public QObject
{
    Q_OBJECT

private:
    // Created in init() and reset in cleanup(), so each test gets its own UiFixture.
    std::unique_ptr<UiFixture> f;
    // Subject ids, set by book().
    qint64 civil = 0;
    qint64 criminal = 0;
    // Values are wrong_questions ids, filled in by book() and used to check which entry a detail
    // shows.
    QHash<QString, qint64> entry; // by question content

    // Writes the row with raw SQL, so status, level and added_at can be set directly. The new id
    // is read back as MAX(id), which is correct only while ids only grow.
    qint64 addEntry(qint64 subject, qint64 question, const QString &status, const QString &level,
                    const QString &addedAt, const QVariant &userAnswer)
    {
        Sql::exec(f->store().store().db(),
                  QStringLiteral(
                      "INSERT INTO wrong_questions (question_id, subject_id, user_answer, status, added_at, "
                      "level) VALUES (?, ?, ?, ?, ?, ?)"),
                  { question, subject, userAnswer, status, addedAt, level });
        return f->store().scalar(QStringLiteral("SELECT MAX(id) FROM wrong_questions")).toLongLong();
    }

    /// 民法: 甲题 pending (options stored B before A), 乙题 mastered without an answer;
    /// 刑法: 丙题 pending but "yellow" and newest, 丁题 reviewed with an empty answer.
    void book()
    {
        StoreFixture &s = f->store();
        civil = s.addSubject(QStringLiteral("民法"));
        // Puts a minute between the two subjects' creation times.
        s.setNow(s.now().addSecs(60));
        criminal = s.addSubject(QStringLiteral("刑法"));
        // The options are given B before A so that detail() can check that they are shown sorted
        // by letter.
        s.store().insertQuestions({ makeChoice(
            civil, QStringLiteral("甲题"),
            { { QStringLiteral("B"), QStringLiteral("乙") }, { QStringLiteral("A"), QStringLiteral("甲") } },
            QStringLiteral("B")) });
        // insertQuestions returns no id here, so the new question's id is read back as the largest
        // one.
        const qint64 q1 = s.scalar(QStringLiteral("SELECT MAX(id) FROM questions")).toLongLong();
        const qint64 q2 = s.addChoice(civil, QStringLiteral("乙题"), QStringLiteral("B"));
        // An essay with no model answer, which detail shows as "正确答案：无" and tiles show as "-".
        const qint64 q3 = s.addEssay(criminal, QStringLiteral("丙题"), std::nullopt);
        const qint64 q4 = s.addChoice(criminal, QStringLiteral("丁题"), QStringLiteral("B"));
        entry[QStringLiteral("甲题")]
            = addEntry(civil, q1, QStringLiteral("pending"), QStringLiteral("red"),
                       QStringLiteral("2026-03-01T08:00:00.000"), QStringLiteral("乙"));
        // A null QVariant stores SQL NULL, the absent answer; 丁题 below stores an empty string
        // instead.
        entry[QStringLiteral("乙题")] = addEntry(civil, q2, QStringLiteral("mastered"), QStringLiteral("red"),
                                                 QStringLiteral("2026-03-02T08:00:00.000"), QVariant());
        entry[QStringLiteral("丙题")]
            = addEntry(criminal, q3, QStringLiteral("pending"), QStringLiteral("yellow"),
                       QStringLiteral("2026-03-04T08:00:00.000"), QStringLiteral("背不出"));
        entry[QStringLiteral("丁题")]
            = addEntry(criminal, q4, QStringLiteral("reviewed"), QStringLiteral("red"),
                       QStringLiteral("2026-03-03T08:00:00.000"), QStringLiteral(""));
    }

    // Page 1 of the shell is the wrong-book tab.
    WrongListScreen *tab() const { return qobject_cast<WrongListScreen *>(f->shell()->page(1)); }

    // An empty subject selects the tab. Any other name pushes a filtered screen from home; names
    // other than 民法 open 刑法.
    WrongListScreen *open(const QString &subject)
    {
        if (subject.isEmpty()) {
            f->shell()->selectTab(1);
            return tab();
        }
        openWrongListScreen(f->home(), subject == QStringLiteral("民法") ? civil : criminal);
        return qobject_cast<WrongListScreen *>(f->nav()->top());
    }

    /// Opens the detail of the row showing `content`, with the keyboard.
    WrongDetailScreen *openDetail(WrongListScreen *screen, const QString &content)
    {
        auto *list = screen->findChild<QListView *>(QStringLiteral("wrongList"));
        // Finds the row by its display text. When the content is not shown, or there is no list
        // view, it returns null.
        const int row = int(rows(screen->entriesModel()).indexOf(content));
        if (!list || row < 0)
            return nullptr;
        list->setFocus();
        list->setCurrentIndex(screen->entriesModel()->index(row, 0));
        // Return on the focused list opens the current entry, pushing the detail onto the
        // navigator.
        press(Qt::Key_Return);
        return qobject_cast<WrongDetailScreen *>(f->nav()->top());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UiFixture>();
        // The window must be active for press() to deliver keys.
        f->app()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->app()));
    }
    void cleanup() { f.reset(); }

    void filters_data()
    {
        QTest::addColumn<QString>("openedWith");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("selected");

        // Reds come first, newest first: 丁题 (03-03), 乙题 (03-02), 甲题 (03-01). The only yellow, 丙题,
        // comes last even though it is the newest.
        QTest::newRow("the tab: everything, red before yellow, newest first")
            << "" << QStringList() << strings({ "丁题", "乙题", "甲题", "丙题" })
            << strings({ "全部科目", "全部状态" });
        QTest::newRow("opened from a subject card")
            << "民法" << QStringList() << strings({ "乙题", "甲题" }) << strings({ "民法", "全部状态" });
        QTest::newRow("then 全部科目 shows all")
            << "民法" << strings({ "subjectChipAll" }) << strings({ "丁题", "乙题", "甲题", "丙题" })
            << strings({ "全部科目", "全部状态" });
        // A "subject:" tap finds the chip by its label; every other tap finds a widget by object
        // name.
        QTest::newRow("another subject") << "民法" << strings({ "subject:刑法" })
                                         << strings({ "丁题", "丙题" }) << strings({ "刑法", "全部状态" });
        QTest::newRow("待复习") << "" << strings({ "statusChipPending" }) << strings({ "甲题", "丙题" })
                                << strings({ "全部科目", "待复习" });
        QTest::newRow("已复习") << "" << strings({ "statusChipReviewed" }) << strings({ "丁题" })
                                << strings({ "全部科目", "已复习" });
        QTest::newRow("已掌握") << "" << strings({ "statusChipMastered" }) << strings({ "乙题" })
                                << strings({ "全部科目", "已掌握" });
        QTest::newRow("subject and status together") << "" << strings({ "subject:刑法", "statusChipPending" })
                                                     << strings({ "丙题" }) << strings({ "刑法", "待复习" });
        // Tapping an already selected status chip does not deselect it.
        QTest::newRow("a selected chip tapped again changes nothing")
            << "" << strings({ "statusChipPending", "statusChipPending" }) << strings({ "甲题", "丙题" })
            << strings({ "全部科目", "待复习" });
        QTest::newRow("全部状态 clears the status")
            << "" << strings({ "statusChipPending", "statusChipAll" })
            << strings({ "丁题", "乙题", "甲题", "丙题" }) << strings({ "全部科目", "全部状态" });
        // 民法 has no reviewed entry, so the list is empty.
        QTest::newRow("nothing matches: the empty book")
            << "民法" << strings({ "statusChipReviewed" }) << QStringList() << strings({ "民法", "已复习" });
    }

    void filters()
    {
        QFETCH(QString, openedWith);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, shown);
        book();
        QVERIFY(f->started());
        WrongListScreen *screen = open(openedWith);
        QVERIFY(screen);
        // Checks the model's signals and counts stay consistent through every tap.
        QAbstractItemModelTester tester(screen->entriesModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString &t : std::as_const(taps)) {
            // mid(8) drops the eight characters of "subject:".
            QWidget *c = t.startsWith(QLatin1String("subject:")) ? subjectChip(screen, t.mid(8))
                                                                 : findShown(screen, t);
            QVERIFY2(c, qPrintable(t));
            tap(c);
        }
        QCOMPARE(rows(screen->entriesModel()), shown);
        QTEST(selectedChips(screen), "selected");
        auto *empty = qobject_cast<EmptyState *>(findShown(screen, QStringLiteral("wrongEmptyState")));
        // The empty state must be shown exactly when no rows are.
        QCOMPARE(empty != nullptr && empty->isVisible(), shown.isEmpty());
        if (shown.isEmpty())
            QCOMPARE(empty->message(), QStringLiteral("还没有错题，去导入题目开始练习吧"));
    }

    // What a tile says: the question's number in its subject's list, level, subject, status, date and
    // answers.
    void tiles()
    {
        book();
        QVERIFY(f->started());
        WrongListScreen *screen = open(QString());
        const QAbstractItemModel *m = screen->entriesModel();
        // Numbers count within each subject: 丁题 is 刑法's second question and 丙题 its first; 乙题 is
        // 民法's second and 甲题 its first.
        QCOMPARE(rows(m, WrongListScreen::BadgeRole), strings({ "第2题", "第2题", "第1题", "第1题" }));
        // Level "red" reads 没背出 and "yellow" reads 待加强.
        QCOMPARE(rows(m, WrongListScreen::LevelRole), strings({ "没背出", "没背出", "没背出", "待加强" }));
        QCOMPARE(rows(m, WrongListScreen::SubjectRole), strings({ "刑法", "民法", "民法", "刑法" }));
        QCOMPARE(rows(m, WrongListScreen::StatusRole), strings({ "已复习", "已掌握", "待复习", "待复习" }));
        // An empty answer shows nothing after "我的答案："; an absent one shows "-".
        QCOMPARE(rows(m, WrongListScreen::MetaRole),
                 strings({ "2026-03-03 · 我的答案： / 正确答案：B", "2026-03-02 · 我的答案：- / 正确答案：B",
                           "2026-03-01 · 我的答案：乙 / 正确答案：B",
                           "2026-03-04 · 我的答案：背不出 / 正确答案：-" }));
        // The number is the one the subject's question list shows, whatever the filter: it used to
        // count the filtered list, so one question had two numbers.
        tap(findShown(screen, QStringLiteral("statusChipMastered")));
        // Filtered down to 乙题 alone, it still reads 第2题.
        QCOMPARE(rows(m, WrongListScreen::BadgeRole), strings({ "第2题" }));
        // A question deleted before it in the subject's list moves its number up.
        f->store().store().deleteQuestion(
            f->store().store().getQuestionsBySubject(civil).first().id.value_or(0));
        // The store was changed directly, so the screens only see it after a refresh.
        f->refresh();
        QCOMPARE(rows(m, WrongListScreen::BadgeRole), strings({ "第1题" }));
    }

    void detail_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<bool>("markable");
        // A choice question's answer shows its letter with the option's text, as the result does.
        QTest::newRow("pending, options sorted by letter")
            << "甲题"
            << "待复习" << strings({ "A. 甲", "B. 乙" }) << "正确答案：B. 乙"
            << "我当时的答案：乙" << true;
        QTest::newRow("mastered: no button, absent answer")
            << "乙题"
            << "已掌握" << strings({ "A. 甲", "B. 乙" }) << "正确答案：B. 乙"
            << "我当时的答案：未作答" << false;
        // An empty stored answer reads 未作答 in the detail, while its tile shows nothing.
        QTest::newRow("empty answer") << "丁题"
                                      << "已复习" << strings({ "A. 甲", "B. 乙" }) << "正确答案：B. 乙"
                                      << "我当时的答案：未作答" << true;
        QTest::newRow("essay without answer: no options, 无") << "丙题"
                                                              << "待复习" << QStringList() << "正确答案：无"
                                                              << "我当时的答案：背不出" << true;
    }

    void detail()
    {
        QFETCH(QString, content);
        QFETCH(QString, status);
        QFETCH(QStringList, options);
        book();
        QVERIFY(f->started());
        WrongListScreen *screen = open(QString());
        WrongDetailScreen *detail = openDetail(screen, content);
        QVERIFY(detail);
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("WrongDetailScreen"));
        // The detail must show the entry that was opened, identified by its wrong_questions id.
        QCOMPARE(detail->item().id, entry.value(content));
        QCOMPARE(labelText(detail, QStringLiteral("appBarTitle")), QStringLiteral("错题详情"));
        auto *statusChip = qobject_cast<Chip *>(findShown(detail, QStringLiteral("detailStatusChip")));
        QVERIFY(statusChip);
        QCOMPARE(statusChip->text(), status);
        QCOMPARE(statusChip->background(),
                 status == QStringLiteral("已掌握") ? QColor(0xE8, 0xF5, 0xE9) : QColor(0xFF, 0xEB, 0xEE));
        QCOMPARE(qobject_cast<Chip *>(findShown(detail, QStringLiteral("detailSubjectChip")))->text(),
                 detail->item().subjectName);
        QCOMPARE(labelText(detail, QStringLiteral("detailContent")), content);
        QStringList shownOptions;
        for (QWidget *w : findAllShown(detail, QStringLiteral("detailOption")))
            shownOptions.append(qobject_cast<QLabel *>(w)->text());
        QCOMPARE(shownOptions, options);
        QCOMPARE(findShown(detail, QStringLiteral("detailOptionsHeading")) != nullptr, !options.isEmpty());
        QTEST(labelText(detail, QStringLiteral("detailCorrect")), "correct");
        QTEST(labelText(detail, QStringLiteral("detailMyAnswer")), "mine");
        QCOMPARE(labelText(detail, QStringLiteral("detailSubject")),
                 QStringLiteral("所属科目：") + detail->item().subjectName);
        QCOMPARE(labelText(detail, QStringLiteral("detailAddedAt")),
                 QStringLiteral("加入Tarnvik：") + detail->item().addedAt.left(10));
        // The mark button exists only for entries that are not mastered.
        QTEST(findShown(detail, QStringLiteral("markMasteredButton")) != nullptr, "markable");

        // Esc closes the detail, back to the list.
        press(Qt::Key_Escape);
        // Depth 1 means only the root is left, and the shell is still on the wrong-book tab.
        QCOMPARE(f->nav()->depth(), 1);
        QCOMPARE(f->shell()->currentIndex(), 1);
    }

    // Marking mastered stores it, says so, closes the detail; the list and the home totals follow
    // without a tab change, and the list's rows are updated in place. A filter tap is new rows.
    void markMastered()
    {
        book();
        QVERIFY(f->started());
        WrongListScreen *screen = open(QString());
        QAbstractItemModelTester tester(screen->entriesModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The two spies tell a full reset apart from rows being removed in place.
        QSignalSpy resets(screen->entriesModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(screen->entriesModel(), &QAbstractItemModel::rowsRemoved);
        tap(findShown(screen, QStringLiteral("statusChipPending")));
        QCOMPARE(rows(screen->entriesModel()), strings({ "甲题", "丙题" }));
        // A filter tap replaces the rows with a single reset.
        QCOMPARE(resets.size(), 1);
        resets.clear();
        const int pendingBefore = AppState::instance().wrongPending();

        WrongDetailScreen *detail = openDetail(screen, QStringLiteral("甲题"));
        QVERIFY(detail);
        // The question id is read before marking, so its schedule can be checked afterwards.
        const qint64 question
            = f->store()
                  .scalar(QStringLiteral("SELECT question_id FROM wrong_questions WHERE id = ?"),
                          { entry.value(QStringLiteral("甲题")) })
                  .toLongLong();
        QVERIFY(tapChild(detail, QStringLiteral("markMasteredButton")));
        QCOMPARE(snackText(f->nav()), QStringLiteral("已标记为掌握"));
        QCOMPARE(f->nav()->depth(), 1);
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT status FROM wrong_questions WHERE id = ?"),
                             { entry.value(QStringLiteral("甲题")) })
                     .toString(),
                 QStringLiteral("mastered"));
        // The question's own schedule is not touched.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT review_stage FROM questions WHERE id = ?"), { question })
                     .toInt(),
                 -1);
        // The pending count falls by one without a refresh.
        QCOMPARE(AppState::instance().wrongPending(), pendingBefore - 1);
        QCOMPARE(rows(screen->entriesModel()), strings({ "丙题" }));
        // Marking removes the row in place, never by a reset.
        QCOMPARE(resets.size(), 0);
        QVERIFY(removed.size() > 0);
        tap(findShown(screen, QStringLiteral("statusChipMastered")));
        // Under the mastered filter, 乙题 (03-02) comes before the newly mastered 甲题 (03-01).
        QCOMPARE(rows(screen->entriesModel()), strings({ "乙题", "甲题" }));

        f->shell()->selectTab(0);
        auto *wrong = qobject_cast<StatCard *>(findShown(f->home(), QStringLiteral("statWrongPending")));
        // The home tab's stat card shows the lowered pending count.
        QCOMPARE(wrong->value(), QString::number(pendingBefore - 1));

        // A mastered entry wrong again in practice is pending again.
        GradeResult again;
        // One wrong answer in a saved exam result makes the mastered entry pending again.
        again.answers.append(
            { f->store().store().getQuestionsByIds({ question }).first(), QStringLiteral("甲"), false });
        f->store().store().saveExamResult(civil, again);
        f->refresh();
        f->shell()->selectTab(1);
        tap(findShown(screen, QStringLiteral("statusChipPending")));
        QCOMPARE(rows(screen->entriesModel()), strings({ "甲题", "丙题" }));
    }

    // Failures are said: a failed mark keeps the detail open, a failed load is not the empty book.
    void failures()
    {
        book();
        QVERIFY(f->started());
        WrongListScreen *screen = open(QString());
        WrongDetailScreen *detail = openDetail(screen, QStringLiteral("甲题"));
        QVERIFY(detail);
        QSqlDatabase db = f->store().store().db();
        // Renaming the table makes the mark's update fail; it is renamed back right after the
        // check.
        Sql::exec(db, QStringLiteral("ALTER TABLE wrong_questions RENAME TO wrong_away"));
        QVERIFY(tapChild(detail, QStringLiteral("markMasteredButton")));
        QVERIFY2(snackText(detail).startsWith(QStringLiteral("标记失败: ")), qPrintable(snackText(detail)));
        // After the failure the detail stays on top.
        QCOMPARE(f->nav()->top(), detail);
        Sql::exec(db, QStringLiteral("ALTER TABLE wrong_away RENAME TO wrong_questions"));
        f->nav()->pop();

        // A question whose options cannot be read breaks the list, not the counts.
        Sql::exec(db, QStringLiteral("UPDATE questions SET options = '{broken' WHERE content = '丁题'"));
        f->refresh();
        auto *failure = qobject_cast<EmptyState *>(findShown(screen, QStringLiteral("wrongLoadError")));
        QVERIFY(failure && failure->isVisible());
        QVERIFY2(failure->message().startsWith(QStringLiteral("加载失败: ")), qPrintable(failure->message()));
        QVERIFY(!findShown(screen, QStringLiteral("wrongEmptyState"))
                || !findShown(screen, QStringLiteral("wrongEmptyState"))->isVisible());
        // A failed load shows no rows.
        QCOMPARE(screen->entriesModel()->rowCount(), 0);
        // The same failure message also appears in a snack bar.
        QCOMPARE(snackText(screen), failure->message());

        // Filtered past the broken row, the list loads again.
        tap(subjectChip(screen, QStringLiteral("民法")));
        QCOMPARE(rows(screen->entriesModel()), strings({ "乙题", "甲题" }));
        QVERIFY(!failure->isVisible());
    }

    // The tab follows AppState.revision: nothing is read while it is hidden, it catches up when shown,
    // and the model changes row by row, never by a reset. Subject chips follow the subjects; a
    // deleted subject's filter goes with it, which shows new rows.
    void followsTheAppState()
    {
        book();
        WrongListScreen *screen = tab();
        QAbstractItemModelTester tester(screen->entriesModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(screen->entriesModel(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(screen->entriesModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(screen->entriesModel(), &QAbstractItemModel::rowsMoved);
        QVERIFY(f->started());
        // The hidden tab has read nothing, so the model has no rows yet.
        QCOMPARE(screen->entriesModel()->rowCount(), 0); // hidden until now
        f->shell()->selectTab(1);
        QCOMPARE(screen->entriesModel()->rowCount(), 4);
        // All four rows arrive in one insertion.
        QCOMPARE(inserted.size(), 1);

        // Hidden again: a new wrong answer and a renamed subject wait for the tab.
        f->shell()->selectTab(0);
        StoreFixture &s = f->store();
        const qint64 q5 = s.addChoice(civil, QStringLiteral("戊题"), QStringLiteral("A"));
        // Records a wrong answer to the given question in an exam saved at the given time, through
        // the same path as practice.
        const auto wrongAgain = [&](qint64 question, const QDateTime &at) {
            GradeResult exam;
            exam.answers.append(
                { s.store().getQuestionsByIds({ question }).first(), QStringLiteral("乙"), false });
            s.setNow(at);
            s.store().saveExamResult(civil, exam);
        };
        wrongAgain(q5, QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
        // 甲题 wrong again later: re-added, it moves to the top.
        wrongAgain(s.store().getQuestionsBySubject(civil).first().id.value_or(0),
                   QDateTime(QDate(2026, 3, 6), QTime(9, 1)));
        s.store().updateSubjectName(criminal, QStringLiteral("刑法学"));
        f->refresh();
        // While the tab is hidden, the rows and chips keep their old state.
        QCOMPARE(rows(screen->entriesModel()), strings({ "丁题", "乙题", "甲题", "丙题" }));
        QVERIFY(subjectChip(screen, QStringLiteral("刑法")));

        f->shell()->selectTab(1);
        // The two newest reds, 甲题 at 09:01 and 戊题 at 09:00, go to the top; the yellow 丙题 stays
        // last.
        QCOMPARE(rows(screen->entriesModel()), strings({ "甲题", "戊题", "丁题", "乙题", "丙题" }));
        QVERIFY(subjectChip(screen, QStringLiteral("刑法学")));
        QVERIFY(!subjectChip(screen, QStringLiteral("刑法")));
        QCOMPARE(resets.size(), 0);
        // 甲题 moves and 戊题 is inserted, so at least two row changes are expected.
        QVERIFY(moved.size() + inserted.size() >= 2);

        // A deleted subject takes its chip and, if it was the filter, the filter with it.
        tap(subjectChip(screen, QStringLiteral("刑法学")));
        // Selecting the chip is a filter tap, so it is the first reset.
        QCOMPARE(resets.size(), 1);
        // Deleting the selected subject clears the subject filter, which is the second reset.
        s.store().deleteSubject(criminal);
        f->refresh();
        QCOMPARE(screen->subjectFilter(), std::nullopt);
        QCOMPARE(selectedChips(screen), strings({ "全部科目", "全部状态" }));
        // Only 民法's three entries remain, in red, newest-first order.
        QCOMPARE(rows(screen->entriesModel()), strings({ "甲题", "戊题", "乙题" }));
        QCOMPARE(resets.size(), 2);
    }

    // A click opens an entry; the subject chips wrap on a narrow window.
    void clickAndNarrowWindow()
    {
        book();
        // Six long subject names force the chips to wrap on a narrow window.
        for (int i = 0; i < 6; ++i)
            f->store().addSubject(QStringLiteral("中国近现代史纲要第%1册").arg(i + 1));
        QVERIFY(f->started());
        f->app()->resize(360, 700);
        WrongListScreen *screen = open(QString());
        QCoreApplication::processEvents();

        QWidget *area = screen->findChild<QWidget *>(QStringLiteral("subjectChips"));
        QList<FilterChip *> chips = area->findChildren<FilterChip *>();
        // 9 chips: 全部科目, the two subjects from book(), and the six added here.
        QCOMPARE(chips.size(), 9);
        QSet<int> rowsSeen;
        for (FilterChip *c : std::as_const(chips)) {
            // Distinct y positions count the rows the chips wrapped onto.
            rowsSeen.insert(c->y());
            QVERIFY2(c->geometry().right() < area->width(), qPrintable(c->text()));
        }
        QVERIFY2(rowsSeen.size() > 1, "the chips wrap onto several rows");
        QVERIFY(area->height() < 200);

        auto *list = screen->findChild<QListView *>(QStringLiteral("wrongList"));
        // In the tab's default order row 1 is 乙题.
        const QRect r = list->visualRect(screen->entriesModel()->index(1, 0));
        // One click opens it, as a tap does everywhere else.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        auto *detail = qobject_cast<WrongDetailScreen *>(f->nav()->top());
        QVERIFY(detail);
        QCOMPARE(detail->item().content, QStringLiteral("乙题"));
        QCOMPARE(f->nav()->depth(), 2);
    }

    void chipsShowTheirWholeLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("copy of a subject") << QStringLiteral("政治(2)");
        QTest::newRow("latin and digits") << QStringLiteral("English 2");
        QTest::newRow("brackets only") << QStringLiteral("(1)");
        QTest::newRow("mixed") << QStringLiteral("高数(上)(3)");
    }

    // A chip with room for its label must not cut it: rounding its measured width down did.
    void chipsShowTheirWholeLabel()
    {
        QFETCH(QString, label);
        FilterChip chip(label);
        // The chip takes the size it asks for, with no room added or removed.
        chip.resize(chip.sizeHint());
        const QFontMetricsF fm(Theme::font(14, QFont::Medium));
        // The painter elides against the inner width; the chip leaves at least the label's full width.
        QVERIFY2(chip.width() - 2 * 12 >= fm.horizontalAdvance(label),
                 qPrintable(QString::number(chip.width())));
        // Eliding against that inner width must leave the label unchanged.
        QCOMPARE(fm.elidedText(label, Qt::ElideRight, chip.width() - 2 * 12), label);
        // A chip whose label fits carries no tooltip.
        QVERIFY(chip.toolTip().isEmpty());
    }
};

// Provides main() for this test class.
TARNVIK_UI_TEST_MAIN(TestWrongListScreen)
#include "tst_wrong_list_screen.moc"
