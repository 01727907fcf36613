// What a student waits for in practice: opening an exam over a subject of 2,000 choice questions,
// turning from one question to the next (one frame is 16 ms), and a refresh under the wrong-answer
// book with 10,000 entries (its tab taps are timed on the large store in bench_ui.cpp). Runs offscreen,
// animations off, each step until painted.
#include "app.h"
#include "app_state.h"
#include "bench_ratio.h"
#include "large_store.h"
#include "main_shell.h"
#include "main_window.h"
#include "platform/clock.h"
#include "screens/answer_screen.h"
#include "screens/wrong_list_screen.h"
#include "store/database_service.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kExamQuestions = 2000;
constexpr int kWrongEntries = 10000;

struct PracticeStore
{
    qint64 exam = 0;
    qint64 book = 0;
};

/// One store: "考试" with 2,000 choice questions, "错题" with 10,000 all answered wrong once.
PracticeStore openPracticeStore()
{
    static QTemporaryDir dir;
    static PracticeStore ids;
    const QString path = dir.filePath(QStringLiteral("practice.db"));
    DatabaseService &store = DatabaseService::instance();
    if (ids.exam == 0) {
        store.open(path);
        Clock::setFixed(LargeStore::Now);
        ids.exam = *store.insertSubject(QStringLiteral("考试")).id;
        ids.book = *store.insertSubject(QStringLiteral("错题")).id;
        QList<Question> choices;
        for (const Question &q : batchOf(ids.exam, 3 * kExamQuestions)) {
            if (q.isMultipleChoice())
                choices.append(q);
        }
        store.insertQuestions(choices);
        choices.clear();
        for (const Question &q : batchOf(ids.book, 3 * kWrongEntries)) {
            if (q.isMultipleChoice())
                choices.append(q);
        }
        store.insertQuestions(choices);
        GradeResult wrong;
        for (const Question &q : store.getQuestionsBySubject(ids.book))
            wrong.answers.append({ q, QStringLiteral("以上都对"), false });
        store.saveExamResult(ids.book, wrong);
        Clock::reset();
    } else if (store.filePath() != path) {
        store.open(path);
    }
    return ids;
}

/// The window over the practice store, first refresh landed, animations off.
struct PracticeWindow
{
    PracticeWindow()
        : ids(openPracticeStore())
    {
        Motion::setEnabled(false);
        app.show();
        while (AppState::instance().revision() < 1)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        for (const Subject &s : AppState::instance().subjects()) {
            if (s.id == ids.exam)
                exam = s;
        }
    }
    ~PracticeWindow()
    {
        app.navigator()->popToRoot();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppState::destroyInstance();
        Motion::setEnabled(true);
    }

    /// Lays out and paints what changed, as the next frame would.
    void frame()
    {
        QCoreApplication::processEvents();
        app.repaint();
    }

    AnswerScreen *openExam()
    {
        openAnswerScreen(app.shell(), exam);
        auto *screen = qobject_cast<AnswerScreen *>(app.navigator()->top());
        while (!screen->isLoaded())
            QCoreApplication::processEvents();
        frame();
        return screen;
    }

    void close()
    {
        app.navigator()->popToRoot();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PracticeStore ids;
    Subject exam;
    MainWindow app;
};

// From the subject menu's choice to the first question on screen: the store read, the option
// order drawn, the first page built and painted.
void BM_OpenExam(benchmark::State &state)
{
    PracticeWindow window;
    for (auto _ : state) {
        AnswerScreen *screen = window.openExam();
        benchmark::DoNotOptimize(screen);
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenExam)->Unit(benchmark::kMillisecond);

// One turn to the next question (PageDown), its page built, laid out and painted.
void BM_NextQuestion(benchmark::State &state)
{
    PracticeWindow window;
    AnswerScreen *screen = window.openExam();
    int index = 0;
    for (auto _ : state) {
        if (++index >= kExamQuestions) {
            state.PauseTiming();
            screen->moveTo(0);
            window.frame();
            index = 1;
            state.ResumeTiming();
        }
        screen->moveTo(index);
        window.frame();
    }
    state.counters["questions"] = double(screen->questions().size());
}
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMillisecond);

// Jumps far away and back: pages never built before each time.
void BM_JumpQuestion(benchmark::State &state)
{
    PracticeWindow window;
    AnswerScreen *screen = window.openExam();
    int index = 0;
    for (auto _ : state) {
        index = (index + 997) % kExamQuestions;
        screen->moveTo(index);
        window.frame();
    }
}
BENCHMARK(BM_JumpQuestion)->Unit(benchmark::kMillisecond);

// Baseline: the store read the exam starts with.
void BM_ReadExamQuestions(benchmark::State &state)
{
    const PracticeStore ids = openPracticeStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseService::instance().getQuestionsBySubject(
            ids.exam, { .onlyChoice = true, .requireAnswer = true }));
}
BENCHMARK(BM_ReadExamQuestions)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_OpenExam", "BM_ReadExamQuestions");

// A refresh with the wrong-book tab shown and nothing changed: every entry read again and merged,
// no row touched.
void BM_WrongBookTabRefresh(benchmark::State &state)
{
    PracticeWindow window;
    window.app.shell()->selectTab(1);
    window.frame();
    for (auto _ : state) {
        AppState::instance().refresh();
        window.frame();
    }
}
BENCHMARK(BM_WrongBookTabRefresh)->Unit(benchmark::kMillisecond);

// Baseline: the store read alone.
void BM_ReadWrongBook(benchmark::State &state)
{
    openPracticeStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseService::instance().getWrongQuestions());
}
BENCHMARK(BM_ReadWrongBook)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_WrongBookTabRefresh", "BM_ReadWrongBook");

} // namespace
