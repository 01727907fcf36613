// A subject of 20,000 questions in the question list: opening it, changing the filter, scrolling,
// against a plain read of the same rows. Runs offscreen.
#include "bench_ratio.h"
#include "large_store.h"
#include "platform/clock.h"
#include "screens/question_list_screen.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

/// One subject holding `n` questions, a quarter of them without an answer; built once per size.
Subject bigSubject(int n)
{
    static QTemporaryDir dir;
    static QHash<int, Subject> built;
    DatabaseService &store = DatabaseService::instance();
    const QString file = dir.filePath(QStringLiteral("subject-%1.db").arg(n));
    if (!built.contains(n)) {
        store.open(file);
        Clock::setFixed(LargeStore::Now);
        Subject s = store.insertSubject(QStringLiteral("马克思主义基本原理"));
        store.insertQuestions(batchOf(*s.id, n));
        Sql::exec(store.db(), QStringLiteral("UPDATE questions SET correct_answer = NULL WHERE id % 4 = 0"));
        Clock::reset();
        built.insert(n, s);
    }
    if (store.filePath() != file)
        store.open(file);
    return built.value(n);
}

/// Shown at the window's size, laid out and painted, as the first frame after a tap.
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

// Baseline: the store's read of the subject's questions, nothing shown. The store has read them
// before, as it has whenever the list reloads after a change elsewhere.
void BM_GetQuestionsBySubject(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseService::instance().getQuestionsBySubject(*s.id));
}
BENCHMARK(BM_GetQuestionsBySubject)->Arg(20000)->Unit(benchmark::kMillisecond);

// The first read after the store is opened: every row decoded.
void BM_GetQuestionsBySubjectFirst(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    DatabaseService &store = DatabaseService::instance();
    const QString file = store.filePath();
    for (auto _ : state) {
        state.PauseTiming();
        store.close();
        store.open(file);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.getQuestionsBySubject(*s.id));
    }
}
BENCHMARK(BM_GetQuestionsBySubjectFirst)->Arg(20000)->Unit(benchmark::kMillisecond);

// After one question of the subject changed: that row is read again, the others are kept.
void BM_GetQuestionsBySubjectOneChanged(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    DatabaseService &store = DatabaseService::instance();
    const qint64 first = *store.getQuestionsBySubject(*s.id).constFirst().id;
    int mastery = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Sql::exec(store.db(), QStringLiteral("UPDATE questions SET mastery = ? WHERE id = ?"),
                  { ++mastery % 3, first });
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.getQuestionsBySubject(*s.id));
    }
}
BENCHMARK(BM_GetQuestionsBySubjectOneChanged)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same read handed to the list's model (counts, filtered rows).
void BM_QuestionListModelLoad(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    for (auto _ : state) {
        QuestionListModel model;
        model.setQuestions(DatabaseService::instance().getQuestionsBySubject(*s.id));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_QuestionListModelLoad)->Arg(20000)->Unit(benchmark::kMillisecond);

// Opening the screen: the read, the model, the layout of every row and the first paint.
void BM_QuestionListOpen(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    for (auto _ : state) {
        auto *list = new QuestionListScreen(s);
        settle(list);
        state.PauseTiming();
        if (list->model()->rowCount() != state.range(0))
            state.SkipWithError("the list did not load");
        discard(list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuestionListOpen)->Arg(20000)->Unit(benchmark::kMillisecond);

// A tap on a filter chip of the open list, laid out and painted: all, formal, staging in turn.
void BM_QuestionListFilter(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    auto *list = new QuestionListScreen(s);
    settle(list);
    int filter = 0;
    for (auto _ : state) {
        filter = (filter + 1) % 3;
        list->setFilter(filter);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    discard(list);
}
BENCHMARK(BM_QuestionListFilter)->Arg(20000)->Unit(benchmark::kMillisecond);

// One page of scrolling through all questions, painted.
void BM_QuestionListScrollPage(benchmark::State &state)
{
    const Subject s = bigSubject(int(state.range(0)));
    auto *list = new QuestionListScreen(s);
    settle(list);
    QScrollBar *bar = list->listView()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        list->listView()->viewport()->repaint();
    }
    discard(list);
}
BENCHMARK(BM_QuestionListScrollPage)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCH_RATIO("BM_GetQuestionsBySubjectFirst/20000", "BM_GetQuestionsBySubject/20000");
BENCH_RATIO("BM_GetQuestionsBySubjectOneChanged/20000", "BM_GetQuestionsBySubject/20000");
BENCH_RATIO("BM_QuestionListModelLoad/20000", "BM_GetQuestionsBySubject/20000");
BENCH_RATIO("BM_QuestionListOpen/20000", "BM_GetQuestionsBySubject/20000");
BENCH_RATIO("BM_QuestionListFilter/20000", "BM_GetQuestionsBySubject/20000");

} // namespace
