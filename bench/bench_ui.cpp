// What a student waits for in the window: a refresh with the home screen following it, the first
// frame at start-up, on large stores; opening and answering the recitation quiz. Runs offscreen.
#include "app.h"
#include "app_state.h"
#include "bench_ratio.h"
#include "large_store.h"
#include "main_shell.h"
#include "main_window.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "screens/review_list_screen.h"
#include "screens/voice_quiz_screen.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

/// Waits in the event loop until `done` holds.
template<typename F> void spinUntil(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// Notes the window's first paint.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

/// The app's window on a store of the given size, its first refresh landed and laid out.
struct Window
{
    explicit Window(int questions)
    {
        LargeStore::open(questions);
        app.show();
        spinUntil([] { return AppState::instance().revision() >= 1; });
        QCoreApplication::processEvents();
    }
    ~Window() { AppState::destroyInstance(); }
    MainWindow app;
};

// A refresh as every write in the app makes it: the app state's reads, the reminder plan, the home
// screen's overviews and its update in place, with the layout that follows.
void BM_RefreshWithHome(benchmark::State &state)
{
    Clock::setFixed(LargeStore::Now);
    Window window(int(state.range(0)));
    for (auto _ : state) {
        AppState::instance().refresh();
        QCoreApplication::processEvents();
    }
    Clock::reset();
}
BENCHMARK(BM_RefreshWithHome)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

/// Lays out and paints the window as the next frame would.
void frame(MainWindow &app)
{
    QCoreApplication::processEvents();
    app.repaint();
}

// A tap on a tab of the shell (0 home, 1 wrong book, 2 profile) coming from another one, nothing
// changed in between, until the window is painted: what a student does most.
void BM_TabTap(benchmark::State &state)
{
    Clock::setFixed(LargeStore::Now);
    Window window(100000);
    MainShell *shell = window.app.shell();
    const int tab = int(state.range(0));
    const int from = tab == 0 ? 1 : 0;
    // Every tab shown once: the first show of the wrong book is measured on its own below.
    for (int i : { 1, 2, 0 }) {
        shell->selectTab(i);
        frame(window.app);
    }
    for (auto _ : state) {
        state.PauseTiming();
        shell->selectTab(from);
        frame(window.app);
        state.ResumeTiming();
        shell->selectTab(tab);
        frame(window.app);
    }
    Clock::reset();
}
BENCHMARK(BM_TabTap)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The first tap on the wrong-book tab after start: 10,000 entries read, 200 subject chips built,
// the list laid out and painted.
void BM_WrongBookFirstShow(benchmark::State &state)
{
    Clock::setFixed(LargeStore::Now);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>(100000);
        frame(window->app);
        state.ResumeTiming();
        window->app.shell()->selectTab(1);
        frame(window->app);
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    Clock::reset();
}
BENCHMARK(BM_WrongBookFirstShow)->Unit(benchmark::kMillisecond);

// Baseline: the wrong book's entries read from the same store, nothing shown.
void BM_ReadLargeWrongBook(benchmark::State &state)
{
    LargeStore::open(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseService::instance().getWrongQuestions());
}
BENCHMARK(BM_ReadLargeWrongBook)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_TabTap/0", "BM_ReadLargeWrongBook");
BENCH_RATIO("BM_TabTap/1", "BM_ReadLargeWrongBook");
BENCH_RATIO("BM_WrongBookFirstShow", "BM_ReadLargeWrongBook");

// The same after a change the home screen must show: one subject renamed each time.
void BM_RefreshAfterRename(benchmark::State &state)
{
    Clock::setFixed(LargeStore::Now);
    Window window(int(state.range(0)));
    DatabaseService &store = DatabaseService::instance();
    const qint64 id = *store.getSubjects().first().id;
    int n = 0;
    for (auto _ : state) {
        store.updateSubjectName(id, QStringLiteral("改过的名字%1").arg(++n));
        AppState::instance().refresh();
        QCoreApplication::processEvents();
    }
    Clock::reset();
}
BENCHMARK(BM_RefreshAfterRename)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: one raw scan over every row of the questions table of the same store.
void BM_RawScanBaseline(benchmark::State &state)
{
    LargeStore::open(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Sql::scalar(DatabaseService::instance().db(),
                        QStringLiteral("SELECT COUNT(*) FROM questions WHERE review_count >= 0")));
}
BENCHMARK(BM_RawScanBaseline)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_RefreshWithHome/100000", "BM_RawScanBaseline/100000");
BENCH_RATIO("BM_RefreshWithHome/500000", "BM_RawScanBaseline/500000");

// Start-up as main() runs it: the store opened, the window built and shown, until its first paint;
// and until the first refresh has filled the home screen.
void startUp(benchmark::State &state, bool withData)
{
    const QString path = LargeStore::path(int(state.range(0)));
    LargeStore::open(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseService::instance().close();
        AppState::destroyInstance();
        state.ResumeTiming();

        DatabaseService::instance().open(path);
        {
            FirstPaint paint;
            MainWindow app;
            app.installEventFilter(&paint);
            app.show();
            spinUntil([&] { return paint.painted; });
            if (withData) {
                spinUntil([] { return AppState::instance().revision() >= 1; });
                QCoreApplication::processEvents();
            }
            state.PauseTiming();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    AppState::destroyInstance();
}
void BM_StartToFirstFrame(benchmark::State &state)
{
    startUp(state, false);
}
void BM_StartToHomeFilled(benchmark::State &state)
{
    startUp(state, true);
}
BENCHMARK(BM_StartToFirstFrame)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToHomeFilled)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Recitation: what a student waits for when a quiz opens, a page is drawn or an answer is judged ----

namespace {

/// About `chars` code units of a recitation answer: numbered points of five clauses each.
QString longAnswer(int chars)
{
    static const QString pool
        = QStringLiteral("社会主义核心价值观富强民主文明和谐自由平等公正法治爱国敬业诚信友善"
                         "实事求是群众路线独立自主理论联系实际解放思想与时俱进");
    QString out;
    quint32 x = 12345;
    for (int point = 1; out.size() < chars; ++point) {
        out += QString::number(point) + QLatin1Char('.');
        for (int clause = 0; clause < 5; ++clause) {
            for (int i = 0; i < 20; ++i) {
                x = x * 1103515245u + 12345u;
                out += pool.at(int((x >> 16) % quint32(pool.size())));
            }
            out += clause < 4 ? QChar(0xFF0C) : QChar(0x3002);
        }
        out += QLatin1Char('\n');
    }
    return out.left(chars);
}

/// What a student types for it: the answer with every ninth character left out.
QString typedFrom(const QString &answer)
{
    QString out;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        if (i % 9 != 8)
            out += answer.at(i);
    }
    return out;
}

/// A small store of its own, with its own data folder (preferences included), the clock fixed.
struct QuizStore
{
    QuizStore()
    {
        AppPaths::setDataDir(dir.path());
        Preferences::reload();
        Clock::setFixed(LargeStore::Now);
        DatabaseService::instance().openDefault();
        subject = DatabaseService::instance().insertSubject(QStringLiteral("政治"));
    }
    ~QuizStore()
    {
        DatabaseService::instance().close();
        AppState::destroyInstance();
        Clock::reset();
        AppPaths::setDataDir({});
        Preferences::reload();
    }
    QList<qint64> addEssays(int n, const QString &answer)
    {
        QList<Question> batch;
        for (int i = 0; i < n; ++i) {
            Question q;
            q.subjectId = *subject.id;
            q.questionType = QuestionType::Essay;
            q.content = QStringLiteral("第%1题 简述下列要点。").arg(i + 1);
            q.correctAnswer = answer;
            batch.append(q);
        }
        DatabaseService::instance().insertQuestions(batch);
        QList<qint64> ids;
        for (const Question &q : DatabaseService::instance().getQuestionsBySubject(*subject.id))
            ids.append(*q.id);
        return ids;
    }

    QTemporaryDir dir;
    Subject subject;
};

/// Shown at the window's size and laid out and painted, as the first frame after a tap.
void settle(QWidget *w)
{
    w->resize(480, 800);
    w->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void discard(QWidget *w)
{
    delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opening the quiz on one question whose answer is 5,000 characters: loading, the first page built,
// laid out and painted. Argument: 1 blank mode, 2 keyboard mode.
void BM_OpenQuizLongAnswer(benchmark::State &state)
{
    QuizStore store;
    store.addEssays(1, longAnswer(5000));
    for (auto _ : state) {
        auto *quiz = new VoiceQuizScreen(store.subject, QuizMode(state.range(0)));
        settle(quiz);
        state.PauseTiming();
        discard(quiz);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenQuizLongAnswer)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Baseline: a word-wrapped QLabel holding the same 5,000 characters, shown the same way.
void BM_LabelLongTextBaseline(benchmark::State &state)
{
    const QString text = longAnswer(5000);
    for (auto _ : state) {
        auto *label = new QLabel(text);
        label->setWordWrap(true);
        settle(label);
        state.PauseTiming();
        discard(label);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LabelLongTextBaseline)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_OpenQuizLongAnswer/1", "BM_LabelLongTextBaseline");
BENCH_RATIO("BM_OpenQuizLongAnswer/2", "BM_LabelLongTextBaseline");

// Opening a review run over 500 due questions, as "开始连背" does.
void BM_OpenReviewRun(benchmark::State &state)
{
    QuizStore store;
    const QList<qint64> ids
        = store.addEssays(int(state.range(0)),
                          QStringLiteral("1. 实事就是客观存在着的一切事物；2. 是就是客观事物的"
                                         "内部联系，即规律性；3. 求就是我们去研究。"));
    Subject today;
    today.id = -1;
    today.name = QStringLiteral("今日背诵");
    for (auto _ : state) {
        auto *quiz = new VoiceQuizScreen(today, std::nullopt, ids);
        settle(quiz);
        state.PauseTiming();
        discard(quiz);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenReviewRun)->Arg(500)->Unit(benchmark::kMillisecond);

// Opening today's list with 500 due questions.
void BM_OpenReviewList(benchmark::State &state)
{
    QuizStore store;
    for (qint64 id : store.addEssays(int(state.range(0)), QStringLiteral("天地玄黄，宇宙洪荒。")))
        DatabaseService::instance().recordReview(id, { .passed = true });
    Clock::setFixed(LargeStore::Now.addDays(2));
    for (auto _ : state) {
        auto *list = new ReviewListScreen;
        settle(list);
        state.PauseTiming();
        discard(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenReviewList)->Arg(500)->Unit(benchmark::kMillisecond);

// The blank page of a 5,000-character answer drawn anew ("换一组"): new blanks, the page built,
// laid out and painted.
void BM_BuildBlankPage(benchmark::State &state)
{
    QuizStore store;
    store.addEssays(1, longAnswer(5000));
    auto *quiz = new VoiceQuizScreen(store.subject, QuizMode::Blank);
    settle(quiz);
    auto *shuffle = quiz->findChild<QPushButton *>(QStringLiteral("shuffleBlanks"));
    for (auto _ : state) {
        shuffle->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        // The button of the new page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shuffle = quiz->findChild<QPushButton *>(QStringLiteral("shuffleBlanks"));
        state.ResumeTiming();
    }
    discard(quiz);
}
BENCHMARK(BM_BuildBlankPage)->Unit(benchmark::kMillisecond);

// A typed answer of about 4,400 characters submitted with Ctrl+Enter against the 5,000-character one:
// the comparison, the result view with its coloured lines, the recorded review and the refresh.
void BM_SubmitTypedAnswer(benchmark::State &state)
{
    QuizStore store;
    const QString answer = longAnswer(5000);
    store.addEssays(1, answer);
    const QString typed = typedFrom(answer);
    auto *quiz = new VoiceQuizScreen(store.subject, QuizMode::Keyboard);
    settle(quiz);
    for (auto _ : state) {
        state.PauseTiming();
        auto *input = quiz->findChild<QPlainTextEdit *>(QStringLiteral("answerInput"));
        input->setPlainText(typed);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        state.ResumeTiming();
        QCoreApplication::sendEvent(input, &press);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        quiz->findChild<QPushButton *>(QStringLiteral("retryAnswer"))->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    discard(quiz);
}
BENCHMARK(BM_SubmitTypedAnswer)->Unit(benchmark::kMillisecond);

} // namespace
