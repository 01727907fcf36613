// What a student waits for in the window: a refresh with the home screen following it, and the
// first frame at start-up, on large stores. Runs offscreen.
#include "app.h"
#include "app_state.h"
#include "bench_ratio.h"
#include "large_store.h"
#include "main_shell.h"
#include "platform/clock.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>

#include <benchmark/benchmark.h>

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
    TarnVikApp app;
};

// A tab tap as the shell makes it: the app state's reads, the reminder plan, the home screen's overviews
// and its update in place, with the layout that follows.
void BM_RefreshWithHome(benchmark::State &state)
{
    Clock::setFixed(LargeStore::Now);
    Window window(int(state.range(0)));
    for (auto _ : state) {
        window.app.shell()->selectTab(0);
        QCoreApplication::processEvents();
    }
    Clock::reset();
}
BENCHMARK(BM_RefreshWithHome)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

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
            TarnVikApp app;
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
