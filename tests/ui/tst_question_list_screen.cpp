// A subject's question list (filters, the staging area, deleting one or a batch) and the question editor.
#include "app.h"
#include "app_state.h"
#include "screens/question_edit_screen.h"
#include "screens/question_list_screen.h"
#include "store/sql.h"
#include "theme/colors.h"
#include "ui_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/empty_state.h"
#include "widgets/filter_chip.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Returns the text of the snack bar currently on the widget's window, or an empty string when no
// bar is up, so comparing against an expected message fails instead of dereferencing null.
QString snackText(const QWidget *w)
{
    SnackBar *bar = SnackBar::current(w->window());
    return bar ? bar->text() : QString();
}

// True only when a descendant with this object name exists and is visible; a missing widget counts
// as not shown, so absence can be asserted without a separate null check.
bool shown(const QWidget *root, const QString &objectName)
{
    const QWidget *w = root->findChild<QWidget *>(objectName);
    return w && w->isVisible();
}

// Joins the three chip texts in the fixed order all, formal, staging with " / ", e.g. "全部 5 / 正式 3
// / 预备区 2" for the mixed subject, so one comparison checks every count; each chip is dereferenced
// unchecked, so the screen must contain all three.
QString chipLabels(const QWidget *list)
{
    QStringList out;
    for (const char *name : { "filterAll", "filterFormal", "filterStaging" })
        out.append(list->findChild<FilterChip *>(QLatin1String(name))->text());
    return out.join(QStringLiteral(" / "));
}

/// Answers the next confirmation dialog with "取消" or its red button, noting its title and text.
struct Confirm
{
    // Filled only when a dialog actually appears; both stay empty if the driver never ran.
    QString title;
    QString message;
    // Its done() tells a test that the dialog appeared and was answered, which is checked before
    // title or message are trusted.
    ModalDriver driver;

    // The handler captures this, so a Confirm must be built before the tap that opens the dialog
    // and must outlive it; every test therefore declares it as a local just ahead of the
    // triggering action.
    explicit Confirm(bool yes)
    {
        driver.then([this, yes](QWidget *dialog) {
            title = labelText(dialog, QStringLiteral("dialogTitle"));
            message = labelText(dialog, QStringLiteral("dialogMessage"));
            QVERIFY(tapChild(dialog, yes ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogCancel")));
        });
    }
};
} // namespace

class TestQuestionListScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;
    // Subject ids from init: mixed holds answered and unanswered questions, answered and
    // unanswered hold one question of that kind each, and empty holds none.
    qint64 mixed = 0;
    qint64 answered = 0;
    qint64 unanswered = 0;
    qint64 empty = 0;
    /// Questions of the mixed subject, in id order.
    qint64 q[5] = {};

    // Opens the list by looking the subject up in the app state and pushing it over home; if no
    // subject matches nothing is pushed, and the cast of the navigator's top yields null when that
    // top is not a list screen.
    QuestionListScreen *openList(qint64 subjectId)
    {
        for (const Subject &s : AppState::instance().subjects()) {
            if (s.id == subjectId)
                openQuestionListScreen(f->home(), s);
        }
        auto *list = qobject_cast<QuestionListScreen *>(f->nav()->top());
        // The model tester is parented to the list, so any inconsistent model signal fails the
        // running test through QtTest, and the tester goes away with the screen.
        if (list)
            new QAbstractItemModelTester(list->model(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest, list);
        return list;
    }
    // Question contents in the model's shown order, which follows the current filter.
    static QStringList contents(const QuestionListScreen *list)
    {
        QStringList out;
        for (const Question &x : list->model()->shown())
            out.append(x.content);
        return out;
    }
    // Centre of the row's visual rectangle, in the viewport coordinates that mouse events sent to
    // the viewport expect.
    static QPoint rowPoint(QuestionListScreen *list, int row)
    {
        return list->listView()->visualRect(list->model()->index(row)).center();
    }
    static void clickRow(QuestionListScreen *list, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, modifiers, rowPoint(list, row));
    }
    // Null unless the editor is on top, which lets a test tell whether a click opened it.
    QuestionEditScreen *editor() const { return qobject_cast<QuestionEditScreen *>(f->nav()->top()); }
    /// Questions of the mixed subject that meet `where`.
    int count(const QString &where = QStringLiteral("1"))
    {
        // `where` is pasted into the SQL as text while the subject id is bound; the default "1"
        // makes the condition true, so count() counts every question of the mixed subject.
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM questions WHERE subject_id = ? AND (%1)").arg(where),
                    { mixed })
            .toInt();
    }
    // Reads the row back by id; when the question has been deleted, value(0) returns a default
    // Question whose id is empty, which is how the deletion tests check removal.
    Question stored(qint64 id) { return f->store().store().getQuestionsByIds({ id }).value(0); }

private Q_SLOTS:
    // A fresh fixture for each test function. In the mixed subject q[1] has no answer and q[3]
    // only ASCII spaces plus an ideographic space, so both are expected in staging, while q[0],
    // q[2] and q[4] have answers and are formal, giving the 5 / 3 / 2 split.
    void init()
    {
        f = std::make_unique<UiFixture>();
        StoreFixture &s = f->store();
        mixed = s.addSubject(QStringLiteral("民法"));
        q[0] = s.addChoice(mixed, QStringLiteral("自然人的民事权利能力始于？"), QStringLiteral("B"));
        q[1] = s.addEssay(mixed, QStringLiteral("什么是诚信原则"), std::nullopt);
        q[2] = s.addEssay(mixed, QStringLiteral("简述公平原则"), QStringLiteral("合理确定权利义务"));
        q[3] = s.addEssay(mixed, QStringLiteral("只有空格的答案"), QStringLiteral("  \u3000 "));
        q[4] = s.addEssay(mixed, QStringLiteral("什么是民事法律行为"), QStringLiteral("意思表示"));
        answered = s.addSubject(QStringLiteral("刑法"));
        s.addEssay(answered, QStringLiteral("犯罪构成"), QStringLiteral("四要件"));
        unanswered = s.addSubject(QStringLiteral("英语"));
        s.addEssay(unanswered, QStringLiteral("main idea"), std::nullopt);
        empty = s.addSubject(QStringLiteral("高数"));
        // Checked only after every row above is written.
        QVERIFY(f->started());
    }
    // Dropping the fixture after each test keeps one test's screens and rows out of the next.
    void cleanup() { f.reset(); }

    // Each filter over each kind of subject: what is listed, the counts, the note, the actions.
    void filters_data()
    {
        // `filter` is the chip index, 0 all, 1 formal, 2 staging; an empty `noneShown` means the
        // empty-list label must be hidden, and an empty `clearAction` means the sweep button must
        // be hidden.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("chips");
        QTest::addColumn<QString>("noneShown");
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("clearAction");
        // The chip counts describe the whole subject rather than the filtered rows, so every mixed
        // row shares them.
        const QString mixedChips = QStringLiteral("全部 5 / 正式 3 / 预备区 2");
        QTest::newRow("all") << "mixed" << 0
                             << strings({ "自然人的民事权利能力始于？", "什么是诚信原则", "简述公平原则",
                                          "只有空格的答案", "什么是民事法律行为" })
                             << mixedChips << QString() << false << QString();
        QTest::newRow("formal") << "mixed" << 1
                                << strings(
                                       { "自然人的民事权利能力始于？", "简述公平原则", "什么是民事法律行为" })
                                << mixedChips << QString() << false << QString();
        // A blank answer counts as no answer, so q[3] sits in staging next to q[1], and only this
        // mixed row shows the note and the sweep button with the count in its tooltip.
        QTest::newRow("staging: no answer and a blank one")
            << "mixed" << 2 << strings({ "什么是诚信原则", "只有空格的答案" }) << mixedChips << QString()
            << true << QStringLiteral("清空预备区（2 题）");
        // One unanswered question: the formal list is empty and shows the generic empty label.
        QTest::newRow("formal, none answered")
            << "unanswered" << 1 << QStringList() << QStringLiteral("全部 1 / 正式 0 / 预备区 1")
            << QStringLiteral("这里没有题目") << false << QString();
        // Under staging the note still shows even when nothing is listed, but the sweep button
        // stays hidden because there is nothing to clear.
        QTest::newRow("staging, all answered")
            << "answered" << 2 << QStringList() << QStringLiteral("全部 1 / 正式 1 / 预备区 0")
            << QStringLiteral("预备区是空的，全部题目都就绪 🎉") << true << QString();
    }

    void filters()
    {
        QFETCH(QString, subject);
        QFETCH(int, filter);
        // Maps the row's subject name onto the ids from init; any other name falls through to
        // unanswered.
        const qint64 id = subject == QLatin1String("mixed") ? mixed
            : subject == QLatin1String("answered")          ? answered
                                                            : unanswered;
        QuestionListScreen *list = openList(id);
        QVERIFY(list);
        // Every list opens on the all filter, whatever subject it shows.
        QCOMPARE(list->filter(), 0);
        const char *chip[] = { "filterAll", "filterFormal", "filterStaging" };
        // The chip array is indexed by the filter number, so tapping chip[filter] must select
        // exactly that filter.
        QVERIFY(tapChild(list, QLatin1String(chip[filter])));
        QCOMPARE(list->filter(), filter);
        QTEST(contents(list), "listed");
        QTEST(chipLabels(list), "chips");
        // Exactly one chip is marked selected, the one matching the filter.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list->findChild<FilterChip *>(QLatin1String(chip[i]))->isSelected(), i == filter);
        QFETCH(QString, noneShown);
        QCOMPARE(shown(list, QStringLiteral("noQuestionsShown")), !noneShown.isEmpty());
        if (!noneShown.isEmpty())
            QCOMPARE(labelText(list, QStringLiteral("noQuestionsShown")), noneShown);
        QTEST(shown(list, QStringLiteral("stagingNote")), "note");
        QFETCH(QString, clearAction);
        auto *clear = list->findChild<QToolButton *>(QStringLiteral("clearStagingAction"));
        QCOMPARE(clear->isVisible(), !clearAction.isEmpty());
        if (!clearAction.isEmpty())
            QCOMPARE(clear->toolTip(), clearAction);
        // The selection mode action appears for each of these subjects because each has at least
        // one question, even when the current filter lists none.
        QVERIFY(shown(list, QStringLiteral("selectionModeAction")));
        const QHash<QString, QString> names { { QStringLiteral("mixed"), QStringLiteral("民法") },
                                              { QStringLiteral("answered"), QStringLiteral("刑法") },
                                              { QStringLiteral("unanswered"), QStringLiteral("英语") } };
        QCOMPARE(list->title(), names.value(subject) + QStringLiteral(" · 题目管理"));
        // Positions count within the filtered list.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString text = list->model()->index(row).data(Qt::AccessibleTextRole).toString();
            // E.g. the first staging row of mixed is q[1] but its text begins "1·", not the
            // position it has under the all filter.
            QVERIFY2(text.startsWith(QStringLiteral("%1·").arg(row + 1)), qPrintable(text));
        }
    }

    // A subject with no questions shows the empty state instead of the list, no loading indicator,
    // and none of the clear, selection mode or select-all actions.
    void emptySubject()
    {
        QuestionListScreen *list = openList(empty);
        QVERIFY(list);
        QCOMPARE(list->title(), QStringLiteral("高数 · 题目管理"));
        auto *state = list->findChild<EmptyState *>(QStringLiteral("questionListEmpty"));
        QVERIFY(state && state->isVisible());
        QCOMPARE(state->message(), QStringLiteral("该科目还没有题目"));
        QVERIFY(!shown(list, QStringLiteral("questionListLoading")));
        for (const char *action : { "clearStagingAction", "selectionModeAction", "selectAllButton" })
            QVERIFY2(!shown(list, QLatin1String(action)), action);
    }

    // The row title collapses "\n" and "\r\n" alike into single spaces and keeps at most 60
    // characters: 61 characters become the first 60 plus "…", while exactly 60 are kept whole.
    void titles_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::newRow("60 characters stay")
            << QString(60, QChar(u'甲')) << QString(60, QChar(u'甲')) << "问答";
        QTest::newRow("61 are cut to 60 and …")
            << QString(61, QChar(u'乙')) << QString(60, QChar(u'乙')) + QStringLiteral("…") << "问答";
        QTest::newRow("line breaks become spaces")
            << QStringLiteral("第一行\n第二行\r\n第三行") << QStringLiteral("第一行 第二行 第三行") << "问答";
        QTest::newRow("a choice question") << QStringLiteral("选择") << QStringLiteral("选择") << "选择";
    }

    void titles()
    {
        QFETCH(QString, content);
        QFETCH(QString, kind);
        // The question goes into the empty subject so it is the only row; the app state is
        // refreshed after writing straight to the store and before the list is opened.
        const qint64 id = kind == QStringLiteral("选择") ? f->store().addChoice(empty, content)
                                                         : f->store().addEssay(empty, content);
        f->refresh();
        QuestionListScreen *list = openList(empty);
        QVERIFY(list);
        QCOMPARE(list->listedIds(), QList<qint64> { id });
        QTEST(list->model()->index(0).data().toString(), "title");
        const QString text = list->model()->index(0).data(Qt::AccessibleTextRole).toString();
        // The accessible text begins with the position, "·", the kind and a space, e.g. "1·问答 "
        // for an essay.
        QVERIFY2(text.startsWith(QStringLiteral("1·%1 ").arg(kind)), qPrintable(text));
    }

    // 全选 ticks the shown questions and turns into 取消全选; a filter change keeps only the ticked
    // questions the new filter shows, so a batch never holds a question the student cannot see.
    void selectionFollowsTheFilter()
    {
        // Starts on formal to show that entering the mode switches to staging by itself, along
        // with the new title and the hidden note.
        QuestionListScreen *list = openList(mixed);
        list->setFilter(1);
        QVERIFY(tapChild(list, QStringLiteral("selectionModeAction")));
        QVERIFY(list->selectionMode());
        QCOMPARE(list->filter(), 2);
        QCOMPARE(list->title(), QStringLiteral("整理预备区"));
        QVERIFY(!shown(list, QStringLiteral("stagingNote")));
        auto *selectAll = list->findChild<QPushButton *>(QStringLiteral("selectAllButton"));
        auto *remove = list->findChild<QPushButton *>(QStringLiteral("deleteSelectedButton"));
        QVERIFY(selectAll->isVisible());
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));
        QVERIFY(!remove->isEnabled());
        QCOMPARE(labelText(list, QStringLiteral("selectedCount")), QStringLiteral("已选 0 题"));

        // 全选 ticks only the shown rows, here q[1] and q[3]; a second tap clears them and restores
        // the label.
        tap(selectAll);
        QCOMPARE(list->selectedIds(), (QSet<qint64> { q[1], q[3] }));
        QCOMPARE(selectAll->text(), QStringLiteral("取消全选"));
        QVERIFY(remove->isEnabled());
        tap(selectAll);
        QVERIFY(list->selectedIds().isEmpty());
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));

        // The chips work in the selection mode too.
        QVERIFY(tapChild(list, QStringLiteral("filterAll")));
        // Under the all filter 全选 ticks all 5; switching to formal drops q[1] and q[3] and keeps
        // 3, and the label stays 取消全选 because each shown row is still ticked.
        tap(selectAll);
        QCOMPARE(list->selectedIds().size(), 5);
        QVERIFY(tapChild(list, QStringLiteral("filterFormal")));
        QCOMPARE(list->selectedIds(), (QSet<qint64> { q[0], q[2], q[4] }));
        QCOMPARE(selectAll->text(), QStringLiteral("取消全选"));
        QCOMPARE(labelText(list, QStringLiteral("selectedCount")), QStringLiteral("已选 3 题"));
        QVERIFY(tapChild(list, QStringLiteral("filterStaging")));
        // None of q[0], q[2], q[4] is shown in staging, so all ticks go and 全选 comes back.
        QVERIFY(list->selectedIds().isEmpty());
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));

        // One formal question ticked, then one in the staging area: only the visible one is deleted.
        QVERIFY(tapChild(list, QStringLiteral("filterFormal")));
        // Row 0 under formal is q[0]; moving to staging unticks it, and row 1 there is q[3], so
        // the batch holds only q[3] and the dialog says 1 question.
        clickRow(list, 0);
        QVERIFY(tapChild(list, QStringLiteral("filterStaging")));
        clickRow(list, 1);
        QCOMPARE(list->selectedIds(), QSet<qint64> { q[3] });
        Confirm confirm(true);
        tap(remove);
        QVERIFY(confirm.driver.done());
        QCOMPARE(confirm.title, QStringLiteral("清掉所选 1 题？"));
        // Only q[3] is gone: 4 questions remain and q[0], ticked earlier, is still stored.
        QCOMPARE(count(), 4);
        QVERIFY(stored(q[0]).id.has_value());
        QVERIFY(!stored(q[3]).id.has_value());
    }

    // With nothing ticked nothing can be unticked or deleted: 全选 (greyed when nothing is shown) and
    // a 清掉所选 that looks as disabled as it is, not the active red.
    void nothingTickedOffersNothingToUndo()
    {
        // The answered subject's staging list is empty, so 全选 is disabled while keeping its label,
        // and the delete button is disabled too.
        QuestionListScreen *list = openList(answered);
        list->setSelectionMode(true);
        list->setFilter(2);
        auto *selectAll = list->findChild<QPushButton *>(QStringLiteral("selectAllButton"));
        auto *remove = list->findChild<QPushButton *>(QStringLiteral("deleteSelectedButton"));
        QVERIFY(selectAll && remove);
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));
        QVERIFY(!selectAll->isEnabled());
        QVERIFY(!remove->isEnabled());
        // The button is rendered to an image and the pixel 8 px from its left edge at mid-height
        // is sampled, so a disabled button that still paints the active red fails.
        const QImage look = remove->grab().toImage();
        QVERIFY(look.pixelColor(8, look.height() / 2) != QColor(Colors::Red));

        // Under the all filter the one answered question is shown, which is enough to enable 全选.
        list->setFilter(0);
        QVERIFY(selectAll->isEnabled());
        QCOMPARE(selectAll->text(), QStringLiteral("全选"));
    }

    // Clicks and keys of the selection mode: a click ticks, Ctrl-click adds, Shift-click ticks the
    // range from the last click, Ctrl+A ticks all, Esc leaves the mode and keeps the filter.
    void selectionGestures()
    {
        // Four more unanswered questions give the mixed staging list 6 rows (q[1], q[3] and
        // these), which the mode's staging filter shows; ids are taken in display order.
        for (int i = 0; i < 4; ++i)
            f->store().addEssay(mixed, QStringLiteral("待补 %1").arg(i), std::nullopt);
        f->refresh();
        QuestionListScreen *list = openList(mixed);
        list->setSelectionMode(true);
        QCOMPARE(list->model()->rowCount(), 6);
        const QList<qint64> ids = list->listedIds();
        // The window is made active so the key clicks below reach the focused widget.
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));

        // Click 0 ticks it, Ctrl-click 2 adds it, then Shift-click 5 ticks rows 2 to 5 from the
        // last click while keeping row 0: {0, 2, 3, 4, 5}.
        clickRow(list, 0);
        clickRow(list, 2, Qt::ControlModifier);
        QCOMPARE(list->selectedIds(), (QSet<qint64> { ids[0], ids[2] }));
        clickRow(list, 5, Qt::ShiftModifier);
        QCOMPARE(list->selectedIds(), (QSet<qint64> { ids[0], ids[2], ids[3], ids[4], ids[5] }));
        // A plain click on an already ticked row unticks it instead of replacing the selection,
        // leaving 4.
        clickRow(list, 3);
        QCOMPARE(list->selectedIds().size(), 4);
        QVERIFY(!list->isSelected(ids[3]));
        QCOMPARE(f->nav()->depth(), 2); // a click in this mode opens nothing

        list->listView()->setFocus();
        QTest::keyClick(list->listView(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list->selectedIds().size(), 6);
        QCOMPARE(list->findChild<QPushButton *>(QStringLiteral("selectAllButton"))->text(),
                 QStringLiteral("取消全选"));

        // Esc leaves the mode, clears every tick, keeps the staging filter, restores the subject
        // title and the note, and hides the selection bar, while the list itself stays open.
        QTest::keyClick(list->listView(), Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 2);
        QVERIFY(!list->selectionMode());
        QVERIFY(list->selectedIds().isEmpty());
        QCOMPARE(list->filter(), 2);
        QCOMPARE(list->title(), QStringLiteral("民法 · 题目管理"));
        QVERIFY(!shown(list, QStringLiteral("selectionBar")));
        QVERIFY(shown(list, QStringLiteral("stagingNote")));
        // Also with the focus on a chip rather than on the list.
        list->setSelectionMode(true);
        auto *chip = list->findChild<FilterChip *>(QStringLiteral("filterAll"));
        chip->setFocus();
        QTest::keyClick(chip, Qt::Key_Escape);
        QVERIFY(!list->selectionMode());
        QCOMPARE(f->nav()->depth(), 2);
        // Outside the mode Esc closes the screen as usual.
        QTest::keyClick(list->listView(), Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
    }

    // A batch delete: the rows leave the store with their records, the mode stays on, the counts
    // follow in the list and on the home screen.
    void batchDelete()
    {
        // Entering the mode switches to staging, so rows 0 and 1 are q[1] and q[3].
        QuestionListScreen *list = openList(mixed);
        QVERIFY(tapChild(list, QStringLiteral("selectionModeAction")));
        clickRow(list, 0);
        clickRow(list, 1);

        // Cancelling deletes nothing and keeps both ticks for the next attempt.
        Confirm cancel(false);
        QVERIFY(tapChild(list, QStringLiteral("deleteSelectedButton")));
        QVERIFY(cancel.driver.done());
        QCOMPARE(count(), 5);
        QCOMPARE(list->selectedIds().size(), 2);

        // Captured before confirming so the check below proves the delete raised the app state
        // revision.
        const int revision = AppState::instance().revision();
        Confirm confirm(true);
        QVERIFY(tapChild(list, QStringLiteral("deleteSelectedButton")));
        QVERIFY(confirm.driver.done());
        QCOMPARE(confirm.title, QStringLiteral("清掉所选 2 题？"));
        QCOMPARE(confirm.message,
                 QStringLiteral(
                     "这些题目将连同答题记录一起删除。\n\n建议：还没补答案的题留在预备区也不影响背诵，\n"
                     "只有确定不要的才清理。"));
        QCOMPARE(count(), 3);
        // Both deleted ids are gone while the 3 formal questions remain.
        QCOMPARE(count(QStringLiteral("id IN (%1, %2)").arg(QString::number(q[1]), QString::number(q[3]))),
                 0);
        // After the delete the mode stays on, the ticks are cleared, the delete button is disabled
        // again and the chips read 3 / 3 / 0.
        QVERIFY(list->selectionMode());
        QVERIFY(list->selectedIds().isEmpty());
        QCOMPARE(snackText(list), QStringLiteral("已清理"));
        QCOMPARE(chipLabels(list), QStringLiteral("全部 3 / 正式 3 / 预备区 0"));
        QVERIFY(AppState::instance().revision() > revision);
        QVERIFY(!list->findChild<QPushButton *>(QStringLiteral("deleteSelectedButton"))->isEnabled());

        // The home card for the subject must reflect the smaller count once the list is popped.
        f->nav()->popToRoot();
        QWidget *card = findWithProperty(f->home(), QStringLiteral("subjectCard"), "subjectId", mixed);
        QVERIFY(card);
        QVERIFY(labelText(card, QStringLiteral("subjectCardInfo")).startsWith(QStringLiteral("3 道题")));
    }

    // The sweep action deletes every question without an answer, and nothing else.
    void clearStaging()
    {
        // Saving an exam result with answer "x" for the unanswered q[1] creates records tied to
        // it, so the sweep can be seen removing answer details and wrong-question rows along with
        // the question.
        const qint64 wrong = q[1];
        GradedAnswer a;
        a.question = stored(wrong);
        a.userAnswer = QStringLiteral("x");
        f->store().store().saveExamResult(mixed, GradeResult { { a } });
        QuestionListScreen *list = openList(mixed);
        // The sweep button is hidden under the default all filter and appears only once staging is
        // chosen.
        QVERIFY(!shown(list, QStringLiteral("clearStagingAction")));
        QVERIFY(tapChild(list, QStringLiteral("filterStaging")));
        Confirm confirm(true);
        QVERIFY(tapChild(list, QStringLiteral("clearStagingAction")));
        QVERIFY(confirm.driver.done());
        // The title carries the staging count, q[1] and q[3], and the tables are counted across
        // all subjects, so no records at all may remain.
        QCOMPARE(confirm.title, QStringLiteral("清空预备区（2 题）？"));
        QCOMPARE(count(), 3);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt(), 0);
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM answer_details")).toInt(), 0);
        QCOMPARE(snackText(list), QStringLiteral("预备区已清空（2 题）"));
        QCOMPARE(labelText(list, QStringLiteral("noQuestionsShown")),
                 QStringLiteral("预备区是空的，全部题目都就绪 🎉"));
        QVERIFY(!shown(list, QStringLiteral("clearStagingAction")));
    }

    // The desktop twins of the swipe: the Delete key on the current entry, the context menu's
    // "删除" and a drag to the left; cancelled, the entry stays.
    void deleteOne_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("confirm");
        for (const char *how : { "key", "menu", "drag" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, confirmed").arg(QLatin1String(how)))) << how << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, cancelled").arg(QLatin1String(how))))
                << how << false;
        }
    }

    // Row 2 under the all filter is q[2], a formal question, which is why its deletion takes the
    // formal count from 3 to 2 and leaves staging at 2.
    void deleteOne()
    {
        QFETCH(QString, how);
        QFETCH(bool, confirm);
        QuestionListScreen *list = openList(mixed);
        QListView *view = list->listView();
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));
        const QPoint at = rowPoint(list, 2);

        // Built before any trigger, because the dialog can open while the triggering event is
        // still being handled.
        Confirm dialog(confirm);
        if (how == QLatin1String("key")) {
            view->setFocus();
            view->setCurrentIndex(list->model()->index(2));
            QTest::keyClick(view, Qt::Key_Delete);
        } else if (how == QLatin1String("menu")) {
            // Queued with zero delay before the event is sent, so it runs once the menu is up and
            // clicks the action named deleteAction after checking its label.
            QTimer::singleShot(0, [] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                for (QAction *action : menu->actions()) {
                    if (action->objectName() == QLatin1String("deleteAction")) {
                        QCOMPARE(action->text(), QStringLiteral("删除"));
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    }
                }
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &event);
        } else {
            // The drag moves left in 20 px steps to 260 px and releases there; that release must
            // neither open the editor nor skip the dialog.
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
            for (int dx = 20; dx <= 260; dx += 20)
                QTest::mouseMove(view->viewport(), at - QPoint(dx, 0));
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at - QPoint(260, 0));
        }
        // Polls until the driver has answered, since the dialog may open after the triggering
        // event returns.
        QTRY_VERIFY(dialog.driver.done());
        QCOMPARE(dialog.title, QStringLiteral("删除题目"));
        QCOMPARE(dialog.message,
                 QStringLiteral("确定删除此题吗？\n简述公平原则…\n\n关联的答题记录和错题也会一并删除。"));
        QCOMPARE(f->nav()->depth(), 2); // no editor opened by the drag's release
        QCOMPARE(count(), confirm ? 4 : 5);
        QCOMPARE(list->listedIds().contains(q[2]), !confirm);
        QCOMPARE(chipLabels(list),
                 confirm ? QStringLiteral("全部 4 / 正式 2 / 预备区 2")
                         : QStringLiteral("全部 5 / 正式 3 / 预备区 2"));
    }

    // A short drag springs back and deletes nothing; a click opens the editor.
    void shortDragIsNoDelete()
    {
        // A 30 px drag stays short of what triggers a delete, so no modal appears and nothing is
        // removed; processEvents first lets any queued reaction to the release run.
        QuestionListScreen *list = openList(mixed);
        QWidget *viewport = list->listView()->viewport();
        const QPoint at = rowPoint(list, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseMove(viewport, at - QPoint(30, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at - QPoint(30, 0));
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(count(), 5);
        QCOMPARE(f->nav()->depth(), 2);
        // Outside the selection mode a plain click opens the editor for that row.
        clickRow(list, 0);
        QVERIFY(editor());
    }

    // Editing a staging question's answer moves it to the formal ones; the stored row, the list and
    // the app state follow. The mastery is written only when it was changed.
    void editing_data()
    {
        // masteryChip -1 leaves mastery untouched; stage is the expected review stage, -1 unless
        // mastery is set to 生疏 (chip 0).
        QTest::addColumn<int>("masteryChip");
        QTest::addColumn<int>("stage");
        QTest::newRow("mastery unchanged") << -1 << -1;
        QTest::newRow("set to 生疏: due today") << 0 << 0;
        QTest::newRow("set to 熟练") << 2 << -1;
    }

    void editing()
    {
        QFETCH(int, masteryChip);
        // q[1] starts at mastery 1, so the editor preselects chip 1 and the unchanged case must
        // keep 1.
        Sql::exec(f->store().store().db(), QStringLiteral("UPDATE questions SET mastery = 1 WHERE id = ?"),
                  { q[1] });
        QuestionListScreen *list = openList(mixed);
        // Row 1 under the all filter is q[1], the unanswered staging question.
        clickRow(list, 1);
        QuestionEditScreen *edit = editor();
        QVERIFY(edit);
        QCOMPARE(f->nav()->topRouteName(), QStringLiteral("QuestionEditScreen"));
        QCOMPARE(edit->findChild<AppBar *>()->title(), QStringLiteral("编辑题目"));
        auto *content = edit->findChild<QPlainTextEdit *>(QStringLiteral("contentEdit"));
        auto *answer = edit->findChild<QPlainTextEdit *>(QStringLiteral("answerEdit"));
        QCOMPARE(content->toPlainText(), QStringLiteral("什么是诚信原则"));
        QCOMPARE(answer->toPlainText(), QString());
        for (int level = 0; level < 3; ++level) {
            auto *chip = qobject_cast<FilterChip *>(
                findWithProperty(edit, QStringLiteral("masteryChip"), "mastery", level));
            QVERIFY(chip);
            QCOMPARE(chip->isSelected(), level == 1);
        }

        // Both fields get leading and trailing whitespace and newlines that must be trimmed before
        // storing.
        content->setPlainText(QStringLiteral("  什么是诚实信用原则？ \n"));
        answer->setPlainText(QStringLiteral("\n秉持诚实，恪守承诺。  "));
        if (masteryChip >= 0)
            tap(findWithProperty(edit, QStringLiteral("masteryChip"), "mastery", masteryChip));
        const int revision = AppState::instance().revision();
        // The editor is deleted after the save pops it, possibly later, hence the guard and the
        // QTRY on isNull.
        QPointer<QuestionEditScreen> guard(edit);
        QVERIFY(tapChild(edit, QStringLiteral("saveButton")));

        QCOMPARE(f->nav()->top(), list);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(snackText(list), QStringLiteral("已保存"));
        QVERIFY(AppState::instance().revision() > revision);
        const Question after = stored(q[1]);
        QCOMPARE(after.content, QStringLiteral("什么是诚实信用原则？"));
        QCOMPARE(after.correctAnswer, QStringLiteral("秉持诚实，恪守承诺。"));
        // Only 生疏 writes review stage 0 and a next review time, making q[1] due today so dueCount
        // becomes 1; the other cases leave nothing due.
        QCOMPARE(after.mastery, masteryChip >= 0 ? masteryChip : 1);
        QTEST(after.reviewStage, "stage");
        QCOMPARE(after.nextReviewAt.has_value(), masteryChip == 0);
        // The new answer moves q[1] out of staging: formal 3 to 4, staging 2 to 1, and row 1 shows
        // the trimmed new content.
        QCOMPARE(chipLabels(list), QStringLiteral("全部 5 / 正式 4 / 预备区 1"));
        QCOMPARE(list->model()->index(1).data().toString(), QStringLiteral("什么是诚实信用原则？"));
        QCOMPARE(AppState::instance().dueCount(), masteryChip == 0 ? 1 : 0);
    }

    // "添加题目" opens the editor empty for this subject; the question saved there joins the list.
    void addQuestionByHand()
    {
        // The editor opens blank for this subject, titled 添加题目; since the question is saved with
        // an answer, it is counted as formal (4 / 2).
        QuestionListScreen *list = openList(mixed);
        QVERIFY(tapChild(list, QStringLiteral("addQuestionAction")));
        QuestionEditScreen *edit = editor();
        QVERIFY(edit);
        QVERIFY(edit->isNew());
        QCOMPARE(edit->findChild<AppBar *>()->title(), QStringLiteral("添加题目"));
        edit->findChild<QPlainTextEdit *>(QStringLiteral("contentEdit"))
            ->setPlainText(QStringLiteral("什么是公序良俗？"));
        edit->findChild<QPlainTextEdit *>(QStringLiteral("answerEdit"))
            ->setPlainText(QStringLiteral("公共秩序"));
        QVERIFY(tapChild(edit, QStringLiteral("saveButton")));
        QCOMPARE(f->nav()->top(), list);
        QCOMPARE(count(QStringLiteral("content = '什么是公序良俗？' AND question_type = 'essay'")), 1);
        // Polls because the list may reload after returning to the top.
        QTRY_COMPARE(list->model()->rowCount(), 6);
        QCOMPARE(chipLabels(list), QStringLiteral("全部 6 / 正式 4 / 预备区 2"));

        // Not while ticking questions for a batch delete.
        list->setSelectionMode(true);
        QVERIFY(!findShown(list, QStringLiteral("addQuestionAction")));
    }

    // A choice question's answer is stored as its letter, as the paste import stores it.
    void choiceAnswerNormalised_data()
    {
        // The stored answer is compared through value_or("NULL"), so the emptied case expects an
        // empty string and not a null column; row 0 is the choice question q[0] and row 2 the
        // essay q[2].
        QTest::addColumn<bool>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("letter with a dot") << true << "B."
                                           << "B";
        QTest::newRow("small letter in spaces") << true << "  a "
                                                << "A";
        // The letter is taken from within the text and upper-cased: "答案是A" and "  a " both store
        // "A", "B." stores "B".
        QTest::newRow("letter inside words") << true << "答案是A"
                                             << "A";
        QTest::newRow("no letter: kept trimmed") << true << " 对 "
                                                 << "对";
        QTest::newRow("emptied: back to the staging area") << true << "   "
                                                           << "";
        // An essay answer is only trimmed, so " B. " keeps its dot.
        QTest::newRow("an essay's answer is left alone") << false << " B. "
                                                         << "B.";
    }

    void choiceAnswerNormalised()
    {
        QFETCH(bool, choice);
        QFETCH(QString, typed);
        QuestionListScreen *list = openList(mixed);
        clickRow(list, choice ? 0 : 2);
        QuestionEditScreen *edit = editor();
        QVERIFY(edit);
        edit->findChild<QPlainTextEdit *>(QStringLiteral("answerEdit"))->setPlainText(typed);
        QVERIFY(tapChild(edit, QStringLiteral("saveButton")));
        QCOMPARE(f->nav()->top(), list);
        QTEST(stored(choice ? q[0] : q[2]).correctAnswer.value_or(QStringLiteral("NULL")), "stored");
    }

    // An empty content is refused and nothing is stored; a failed save says so and can be tried again.
    void refusedAndFailedSaves()
    {
        // Content of a space, a newline and an ideographic space counts as empty: the save is
        // refused with a message, the editor stays and the stored content is unchanged.
        QuestionListScreen *list = openList(mixed);
        clickRow(list, 2);
        QuestionEditScreen *edit = editor();
        QVERIFY(edit);
        auto *content = edit->findChild<QPlainTextEdit *>(QStringLiteral("contentEdit"));
        auto *save = edit->findChild<QPushButton *>(QStringLiteral("saveButton"));
        content->setPlainText(QStringLiteral(" \n\u3000"));
        tap(save);
        QCOMPARE(snackText(edit), QStringLiteral("题目不能为空"));
        QCOMPARE(f->nav()->top(), edit);
        QCOMPARE(stored(q[2]).content, QStringLiteral("简述公平原则"));

        // The trigger aborts every UPDATE on questions with its message, which the failed save
        // must show after "保存失败: " while leaving the editor open and the button usable again.
        Sql::exec(f->store().store().db(),
                  QStringLiteral("CREATE TRIGGER frozen BEFORE UPDATE ON questions "
                                 "BEGIN SELECT RAISE(ABORT, '题库只读'); END"));
        content->setPlainText(QStringLiteral("新的题目"));
        tap(save);
        QVERIFY2(snackText(edit).startsWith(QStringLiteral("保存失败: 题库只读")),
                 qPrintable(snackText(edit)));
        QCOMPARE(f->nav()->top(), edit);
        QVERIFY(!edit->isSaving());
        QVERIFY(save->isEnabled());
        QCOMPARE(save->text(), QStringLiteral("保存"));
        QCOMPARE(stored(q[2]).content, QStringLiteral("简述公平原则"));

        // With the trigger dropped the same edit is retried through Ctrl+S from the content field;
        // the window is made active first so the key reaches it.
        Sql::exec(f->store().store().db(), QStringLiteral("DROP TRIGGER frozen"));
        QApplication::setActiveWindow(f->app());
        QVERIFY(QTest::qWaitForWindowActive(f->app()));
        content->setFocus();
        QTest::keyClick(content, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f->nav()->top(), list);
        QCOMPARE(stored(q[2]).content, QStringLiteral("新的题目"));
    }

    // Leaving with changes asks first; without changes, or after "放弃", nothing is stored.
    void leavingWithChangesAsks()
    {
        // With nothing changed, pop succeeds at once without a dialog.
        QuestionListScreen *list = openList(mixed);
        clickRow(list, 0);
        QuestionEditScreen *edit = editor();
        QVERIFY(edit);
        QVERIFY(f->nav()->pop()); // nothing changed: no question
        QCOMPARE(f->nav()->top(), list);

        clickRow(list, 0);
        edit = editor();
        // Changing only the mastery chip is enough to count as an unsaved change.
        tap(findWithProperty(edit, QStringLiteral("masteryChip"), "mastery", 2));
        {
            Confirm stay(false);
            QVERIFY(!f->nav()->pop());
            QVERIFY(stay.driver.done());
            QCOMPARE(stay.title, QStringLiteral("放弃修改？"));
            QCOMPARE(f->nav()->top(), edit);
        }
        Confirm leave(true);
        QVERIFY(f->nav()->pop());
        QVERIFY(leave.driver.done());
        QCOMPARE(f->nav()->top(), list);
        // After discarding, the stored mastery is still the initial 0, not the tapped 2.
        QCOMPARE(stored(q[0]).mastery, 0);
    }

    // A load that fails says so instead of spinning.
    void failedLoad()
    {
        // Renaming the table makes the list's query fail, so the error state must appear with the
        // same message as the snack, and the loading indicator must not stay up.
        Sql::exec(f->store().store().db(), QStringLiteral("ALTER TABLE questions RENAME TO questions_away"));
        QuestionListScreen *list = openList(mixed);
        QVERIFY(list);
        auto *failure = list->findChild<EmptyState *>(QStringLiteral("questionListLoadError"));
        QVERIFY(failure && failure->isVisible());
        const QString text = failure->message();
        QVERIFY2(text.startsWith(QStringLiteral("加载失败: ")), qPrintable(text));
        QVERIFY(!shown(list, QStringLiteral("questionListLoading")));
        QCOMPARE(snackText(list), text);
    }
};

TARNVIK_UI_TEST_MAIN(TestQuestionListScreen)
#include "tst_question_list_screen.moc"
