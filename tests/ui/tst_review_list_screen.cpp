// Today's review list, and the road from the home screen's due card through a run and back.
#include "app.h"
#include "app_state.h"
#include "platform/clock.h"
#include "screens/review_list_screen.h"
#include "screens/voice_quiz_screen.h"
#include "store/sql.h"
#include "ui_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/mastery_tag.h"
#include "widgets/navigator.h"
#include "widgets/pager.h"
#include "widgets/stat_card.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QDateTime Today9 = QDateTime(QDate(2026, 3, 5), QTime(9, 0));

QString homeDue(QWidget *home)
{
    return labelText(home, QStringLiteral("reviewCardTitle"));
}
bool activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

/// A key as the student presses it: to the focused widget.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target
        = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

/// Text as an input method commits it into the focused field.
void typeText(const QString &text)
{
    QWidget *w = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->insert(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->insertPlainText(text);
    else
        QFAIL("no text field has the focus");
}
} // namespace

class TestReviewListScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<UiFixture> f;
    qint64 subjectId = 0;

    /// An essay item due `hoursAgo` hours ago, with the given mastery and review count.
    qint64 due(const QString &content, int hoursAgo, int mastery = 0, int reviews = 1)
    {
        const qint64 id = f->store().addEssay(subjectId, content, QStringLiteral("天地玄黄"));
        Sql::exec(f->store().store().db(),
                  QStringLiteral("UPDATE questions SET review_stage = 0, next_review_at = ?, mastery = ?, "
                                 "review_count = ? WHERE id = ?"),
                  { toStoredTime(Today9.addSecs(-3600 * hoursAgo)), mastery, reviews, id });
        return id;
    }
    ReviewListScreen *openList()
    {
        openReviewListScreen(f->home());
        return qobject_cast<ReviewListScreen *>(f->nav()->top());
    }
    VoiceQuizScreen *quiz() const { return qobject_cast<VoiceQuizScreen *>(f->nav()->top()); }
    static QWidget *page(const QWidget *quiz) { return quiz->findChild<Pager *>()->currentPage(); }
    static QStringList contents(const ReviewListScreen *list)
    {
        QStringList out;
        for (const Question &q : list->model()->questions())
            out.append(q.content);
        return out;
    }
    static QListView *view(const QWidget *list)
    {
        return list->findChild<QListView *>(QStringLiteral("reviewList"));
    }
    QString wrongShown() const
    {
        auto *stat = qobject_cast<StatCard *>(findShown(f->home(), QStringLiteral("statWrongPending")));
        return stat ? stat->value() : QString();
    }
    void back() { QVERIFY(tapChild(f->nav()->top(), QStringLiteral("appBarBack"))); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<UiFixture>(Today9);
        subjectId = f->store().addSubject(QStringLiteral("民法"));
    }
    void cleanup() { f.reset(); }

    void cards()
    {
        due(QStringLiteral("一小时前到期"), 1, 1, 3);
        due(QStringLiteral("两天前到期"), 48, 0, 1);
        due(QStringLiteral("昨天到期，熟练"), 20, 2, 5);
        const qint64 notDue = f->store().addEssay(subjectId, QStringLiteral("明天到期"));
        f->store().store().recordReview(notDue, { .passed = true });
        QVERIFY(f->started());

        ReviewListScreen *list = openList();
        QVERIFY(list);
        QCOMPARE(list->findChild<AppBar *>()->title(), QStringLiteral("今日背诵"));
        QCOMPARE(labelText(list, QStringLiteral("reviewBannerTitle")), QStringLiteral("今日该背 3 题"));
        QCOMPARE(contents(list), strings({ "两天前到期", "昨天到期，熟练", "一小时前到期" }));
        QStringList tags;
        QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const int mastery = index.data(DueQuestionModel::MasteryRole).toInt();
            tags.append(QStringLiteral("%1 %2 已背 %3 次")
                            .arg(masteryLabel(mastery), masteryColor(mastery).name(),
                                 index.data(DueQuestionModel::ReviewCountRole).toString()));
        }
        QCOMPARE(tags,
                 strings({ "生疏 #f44336 已背 1 次", "熟练 #4caf50 已背 5 次", "模糊 #ff9800 已背 3 次" }));
        QVERIFY(view(list)->isVisible());
        // A day mixes subjects: each card names its own, and follows a rename.
        const qint64 other = f->store().addSubject(QStringLiteral("刑法"));
        const qint64 crime = f->store().addEssay(other, QStringLiteral("刑法题"), QStringLiteral("答"));
        Sql::exec(f->store().store().db(),
                  QStringLiteral("UPDATE questions SET review_stage = 0, next_review_at = ? WHERE id = ?"),
                  { toStoredTime(Today9.addSecs(-60)), crime });
        f->store().store().updateSubjectName(subjectId, QStringLiteral("民法总则"));
        f->refresh();
        QStringList subjects;
        for (int row = 0; row < model->rowCount(); ++row)
            subjects.append(model->index(row, 0).data(DueQuestionModel::SubjectRole).toString());
        QCOMPARE(subjects, strings({ "民法总则", "民法总则", "民法总则", "刑法" }));
        QVERIFY(!findShown(list, QStringLiteral("reviewEmpty")));
    }

    // A refresh changes only the rows that went, moved or came; a click opens the card under it.
    void listFollowsChanges()
    {
        const qint64 a = due(QStringLiteral("甲"), 30);
        const qint64 b = due(QStringLiteral("乙"), 20);
        const qint64 c = due(QStringLiteral("丙"), 10);
        QVERIFY(f->started());
        ReviewListScreen *list = openList();
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(contents(list), strings({ "甲", "乙", "丙" }));

        f->store().store().recordReview(b, { .passed = true });
        Sql::exec(f->store().store().db(),
                  QStringLiteral("UPDATE questions SET next_review_at = ? WHERE id = ?"),
                  { toStoredTime(Today9.addSecs(-3600 * 40)), c });
        due(QStringLiteral("丁"), 5);
        f->refresh();
        QCOMPARE(contents(list), strings({ "丙", "甲", "丁" }));
        QCOMPARE(labelText(list, QStringLiteral("reviewBannerTitle")), QStringLiteral("今日该背 3 题"));

        QListView *cards = view(list);
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                          cards->visualRect(list->model()->index(1, 0)).center());
        QVERIFY(quiz());
        QCOMPARE(quiz()->questions().size(), 1);
        QCOMPARE(*quiz()->questions().first().id, a);
    }

    // A day as a student spends it with the keyboard alone: the due card, the whole list in blank mode,
    // then a subject typed out; schedule, wrong book and home counts follow each step.
    void aDayByKeyboardOnly()
    {
        const qint64 first = due(QStringLiteral("默写一"), 30);
        const qint64 second = due(QStringLiteral("默写二"), 20);
        const qint64 fresh
            = f->store().addEssay(subjectId, QStringLiteral("新题"), QStringLiteral("宇宙洪荒"));
        QVERIFY(f->started());
        QVERIFY(activate(f->app()));
        QCOMPARE(homeDue(f->home()), QStringLiteral("今日该背 2 题"));

        // Tab to the due card, Enter; Ctrl+Enter runs the whole list in blank mode.
        QWidget *card = findShown(f->home(), QStringLiteral("reviewCard"));
        for (int i = 0; i < 30 && QApplication::focusWidget() != card; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card);
        press(Qt::Key_Return);
        QVERIFY(qobject_cast<ReviewListScreen *>(f->nav()->top()));
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(quiz());
        QCOMPARE(quiz()->mode(), QuizMode::Blank);

        // The first question: its first blank filled right, then 记住了 by key.
        {
            ModalDriver driver;
            driver.then([](QWidget *dialog) {
                QVERIFY(activate(dialog));
                typeText(QStringLiteral("天地玄黄"));
                press(Qt::Key_Return);
            });
            press(Qt::Key_Return);
            QVERIFY(driver.done());
        }
        QVERIFY(activate(f->app()));
        press(Qt::Key_Y);
        QCOMPARE(AppState::instance().dueCount(), 1);
        // The second: a wrong blank, 没记住.
        press(Qt::Key_PageDown);
        QCOMPARE(quiz()->currentIndex(), 1);
        {
            ModalDriver driver;
            driver.then([](QWidget *dialog) {
                QVERIFY(activate(dialog));
                typeText(QStringLiteral("天地玄皇"));
                press(Qt::Key_Return);
            });
            press(Qt::Key_Space);
            QVERIFY(driver.done());
        }
        QVERIFY(activate(f->app()));
        press(Qt::Key_N);
        QCOMPARE(f->store().store().getQuestionsByIds({ first }).first().nextReviewAt,
                 toStoredTime(Today9.addDays(2)));
        QCOMPARE(f->store().store().getQuestionsByIds({ second }).first().nextReviewAt,
                 toStoredTime(Today9.addDays(1)));

        // Esc back to the list, now empty, and Esc again to the home screen.
        press(Qt::Key_Escape);
        QVERIFY(findShown(f->nav()->top(), QStringLiteral("reviewEmpty")));
        press(Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
        QCOMPARE(homeDue(f->home()), QStringLiteral("今日无待复习题目"));
        QCOMPARE(wrongShown(), QStringLiteral("1"));

        // The subject's card, its menu by arrows, keyboard mode: every question typed and submitted.
        QWidget *subject = findShown(f->home(), QStringLiteral("subjectCard"));
        for (int i = 0; i < 30 && QApplication::focusWidget() != subject; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), subject);
        {
            ModalDriver driver;
            driver.then([](QWidget *sheet) {
                QVERIFY(activate(sheet));
                press(Qt::Key_Down);
                press(Qt::Key_Return);
            });
            press(Qt::Key_Return);
            QVERIFY(driver.done());
        }
        QVERIFY(quiz());
        QCOMPARE(quiz()->mode(), QuizMode::Keyboard);
        QVERIFY(activate(f->app()));
        QVERIFY(qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()));
        const QStringList answers = strings({ "天地玄黄", "天地玄黄", "宇宙" });
        for (int i = 0; i < answers.size(); ++i) {
            QCOMPARE(quiz()->currentIndex(), i);
            typeText(answers.at(i));
            press(Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(findShown(page(quiz()), QStringLiteral("matchRate")));
            press(Qt::Key_PageDown);
        }
        // 宇宙 for 宇宙洪荒 is half right: scheduled for tomorrow, and in the book to strengthen; the
        // second question, wrong in blank mode and typed right now, has left the book.
        const Question typed = f->store().store().getQuestionsByIds({ fresh }).first();
        QCOMPARE(typed.reviewStage, 0);
        QCOMPARE(typed.nextReviewAt, toStoredTime(Today9.addDays(1)));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT group_concat(question_id || ':' || level) FROM "
                                            "wrong_questions"))
                     .toString(),
                 QStringLiteral("%1:yellow").arg(fresh));
        press(Qt::Key_Escape);
        QCOMPARE(f->nav()->depth(), 1);
        QCOMPARE(homeDue(f->home()), QStringLiteral("今日无待复习题目"));
        QCOMPARE(wrongShown(), QStringLiteral("1"));
    }

    void nothingDue()
    {
        f->store().addEssay(subjectId);
        QVERIFY(f->started());
        ReviewListScreen *list = openList();
        QVERIFY(findShown(list, QStringLiteral("reviewEmpty")));
        QCOMPARE(labelText(list, QStringLiteral("reviewEmptyTitle")), QStringLiteral("今日没有待复习的题目"));
        QVERIFY(!list->findChild<QPushButton *>(QStringLiteral("startAllButton"))->isVisible());
        // Ctrl+Enter with nothing listed opens nothing.
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f->nav()->depth(), 2);
    }

    // From the home screen's due card, one card at a time: each recitation leaves the list and the
    // home count drops with it.
    void fromTheDueCardOneByOne()
    {
        const qint64 first = due(QStringLiteral("先到期"), 30);
        due(QStringLiteral("后到期"), 2);
        QVERIFY(f->started());
        QCOMPARE(homeDue(f->home()), QStringLiteral("今日该背 2 题"));
        QVERIFY(tapChild(f->home(), QStringLiteral("reviewCard")));
        auto *list = qobject_cast<ReviewListScreen *>(f->nav()->top());
        QVERIFY(list);

        // Enter on the current card opens a run over that question alone.
        QListView *cards = view(list);
        cards->setFocus();
        cards->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(cards, Qt::Key_Return);
        QVERIFY(quiz());
        QCOMPARE(quiz()->questions().size(), 1);
        QCOMPARE(*quiz()->questions().first().id, first);
        QCOMPARE(quiz()->mode(), QuizMode::Blank);
        QCOMPARE(quiz()->findChild<AppBar *>()->title(), QStringLiteral("今日背诵 · 民法 · 1/1"));
        QVERIFY(tapChild(page(quiz()), QStringLiteral("rememberedButton")));
        QCOMPARE(AppState::instance().dueCount(), 1);
        back();

        QCOMPARE(f->nav()->top(), list);
        QCOMPARE(contents(list), strings({ "后到期" }));
        QCOMPARE(labelText(list, QStringLiteral("reviewBannerTitle")), QStringLiteral("今日该背 1 题"));
        back();
        QCOMPARE(homeDue(f->home()), QStringLiteral("今日该背 1 题"));
    }

    // "开始连背" runs every listed question in order; a mode switch in the middle replaces the run in
    // place, and what was recited in either mode has left the list when it shows again.
    void startAllThroughAModeSwitch()
    {
        due(QStringLiteral("甲"), 30);
        due(QStringLiteral("乙"), 20);
        due(QStringLiteral("丙"), 10);
        QVERIFY(f->started());
        ReviewListScreen *list = openList();
        const QList<qint64> ids = list->listedIds();
        QCOMPARE(ids.size(), 3);

        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(quiz());
        QList<qint64> run;
        for (const Question &q : quiz()->questions())
            run.append(*q.id);
        QCOMPARE(run, ids);
        QCOMPARE(f->nav()->topRouteArguments().value(QStringLiteral("questionIds")).toList().size(), 3);

        // Blank mode: the first question remembered.
        QVERIFY(tapChild(page(quiz()), QStringLiteral("rememberedButton")));
        // Keyboard mode, in place: the run starts again at the first question; the second is typed.
        QVERIFY(tapChild(page(quiz()), QStringLiteral("switchToKeyboard")));
        QCOMPARE(f->nav()->depth(), 3);
        QCOMPARE(quiz()->mode(), QuizMode::Keyboard);
        QCOMPARE(quiz()->questions().size(), 3);
        QTest::keyClick(page(quiz()), Qt::Key_PageDown);
        QCOMPARE(quiz()->currentIndex(), 1);
        auto *input = findShown(page(quiz()), QStringLiteral("answerInput"));
        static_cast<QPlainTextEdit *>(input)->insertPlainText(QStringLiteral("天地玄黄"));
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
        back();

        QCOMPARE(f->nav()->top(), list);
        QCOMPARE(contents(list), strings({ "丙" }));
        QCOMPARE(AppState::instance().dueCount(), 1);
    }

    // A list that cannot be read says why instead of waiting forever, and mends on the next refresh.
    void failedLoad()
    {
        due(QStringLiteral("甲"), 3);
        QVERIFY(f->started());
        Sql::exec(f->store().store().db(), QStringLiteral("ALTER TABLE questions RENAME TO questions_away"));
        ReviewListScreen *list = openList();
        QVERIFY(labelText(list, QStringLiteral("reviewLoadError")).startsWith(QStringLiteral("加载失败: ")));
        QVERIFY(!view(list)->isVisible());

        Sql::exec(f->store().store().db(), QStringLiteral("ALTER TABLE questions_away RENAME TO questions"));
        f->refresh();
        QVERIFY(!findShown(list, QStringLiteral("reviewLoadError")));
        QCOMPARE(contents(list), strings({ "甲" }));
    }
};

TARNVIK_UI_TEST_MAIN(TestReviewListScreen)
#include "tst_review_list_screen.moc"
