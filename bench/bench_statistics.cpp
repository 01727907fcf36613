// The statistics screen on a large store with a year of study: the store's reads alone, the screen
// opened over the window until its first paint, and a raw query over the log as the baseline.
#include "app.h"
#include "app_state.h"
#include "bench_ratio.h"
#include "large_store.h"
#include "main_window.h"
#include "platform/clock.h"
#include "screens/statistics_screen.h"
#include "store/database_service.h"
#include "store/sql.h"
#include "store/study_stats.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLogRows = 100000;
constexpr int kLogDays = 365;

/// A year of daily study up to LargeStore::Now in the open store: kLogRows rows over the essays of
/// every subject, a few days left out as a student would.
void addStudyYear()
{
    const QSqlDatabase d = DatabaseService::instance().db();
    if (Sql::scalar(d, QStringLiteral("SELECT COUNT(*) FROM study_log")).toInt() >= kLogRows)
        return;
    const QList<Row> essays = Sql::select(
        d,
        QStringLiteral(
            "SELECT id, subject_id FROM questions WHERE question_type = 'essay' ORDER BY id LIMIT 20000"));
    Transaction tx(d);
    QSqlQuery insert = Sql::prepare(d,
                                    QStringLiteral("INSERT INTO study_log (question_id, subject_id, "
                                                   "studied_at, kind, passed) VALUES (?, ?, ?, ?, ?)"));
    quint32 x = 2024;
    for (int i = 0; i < kLogRows; ++i) {
        x = x * 1103515245u + 12345u;
        int day = int((x >> 8) % kLogDays);
        if (day % 11 == 5)
            day = (day + 1) % kLogDays; // days off
        const Row &q = essays.at(int((x >> 4) % quint32(essays.size())));
        const QDateTime at = LargeStore::Now.addDays(-day).addSecs(-qint64((x >> 12) % (12 * 3600)));
        Sql::run(insert,
                 { q.value(QStringLiteral("id")), q.value(QStringLiteral("subject_id")), toStoredTime(at),
                   i % 9 == 0 ? QStringLiteral("exam") : QStringLiteral("recitation"), int(x & 1) });
    }
    tx.commit();
}

void openStudiedStore(int questions)
{
    Clock::setFixed(LargeStore::Now);
    LargeStore::open(questions);
    addStudyYear();
}

/// Notes the first paint of a widget.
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

// Baseline: the calendar's sixteen weeks of log counted by day, as one raw query.
void BM_StatisticsRawDayCount(benchmark::State &state)
{
    openStudiedStore(int(state.range(0)));
    const QString from
        = toStoredTime(LargeStore::Now.addDays(-StudyStats::calendarDays(LargeStore::Now.date())));
    for (auto _ : state) {
        QSqlQuery q = Sql::exec(DatabaseService::instance().db(),
                                QStringLiteral("SELECT substr(studied_at, 1, 10), COUNT(*) FROM study_log "
                                               "WHERE studied_at >= ? GROUP BY 1"),
                                { from });
        int rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    Clock::reset();
}
BENCHMARK(BM_StatisticsRawDayCount)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the screen reads: everything for all subjects (`mode` 0) or for one (1), and the overview
// the screen reads before its first frame (2: days, streaks and forecast of all subjects).
void BM_StatisticsRead(benchmark::State &state)
{
    openStudiedStore(int(state.range(0)));
    DatabaseService &store = DatabaseService::instance();
    const int mode = int(state.range(1));
    std::optional<qint64> subject;
    if (mode == 1)
        subject = store.getSubjects().first().id;
    const StudyStatsQuery query { subject, StudyStats::calendarDays(LargeStore::Now.date()) };
    for (auto _ : state) {
        if (mode == 2)
            benchmark::DoNotOptimize(StudyStatsReader::readOverview(store, query));
        else
            benchmark::DoNotOptimize(StudyStatsReader::read(store, query));
    }
    Clock::reset();
}
BENCHMARK(BM_StatisticsRead)
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1 })
    ->Args({ 100000, 2 })
    ->Unit(benchmark::kMillisecond);

/// Pushes a screen over the window with `open` and waits until it has painted and `done` holds.
template<typename Open, typename Done> void openScreens(benchmark::State &state, Open open, Done done)
{
    openStudiedStore(int(state.range(0)));
    {
        MainWindow app;
        app.resize(480, 860);
        app.show();
        while (AppState::instance().revision() < 1)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        Navigator *nav = navigatorKey();
        for (auto _ : state) {
            open(nav->top());
            FirstPaint paint;
            QWidget *screen = nav->top();
            screen->installEventFilter(&paint);
            while (!paint.painted || !done(screen))
                QCoreApplication::processEvents();
            state.PauseTiming();
            screen->removeEventFilter(&paint);
            nav->popToRoot();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
    }
    AppState::destroyInstance();
    Clock::reset();
}

// The statistics screen as the profile tab's entry opens it, over the window: until its first
// frame is painted (`all` 0), or until every subject's card has come in the slices after it (1).
void BM_StatisticsScreenOpen(benchmark::State &state)
{
    const bool all = state.range(1) != 0;
    openScreens(
        state, [](QWidget *context) { openStatisticsScreen(context); },
        [all](QWidget *screen) {
            return !all || !static_cast<StatisticsScreen *>(screen)->subjectsPending();
        });
}
BENCHMARK(BM_StatisticsScreenOpen)->Args({ 100000, 0 })->Args({ 100000, 1 })->Unit(benchmark::kMillisecond);

// Baseline for the window's own share: the simplest pushed screen (the contact screen, no data),
// through the same push and first paint.
void BM_PlainScreenOpen(benchmark::State &state)
{
    openScreens(
        state, [](QWidget *context) { openContactScreen(context); }, [](QWidget *) { return true; });
}
BENCHMARK(BM_PlainScreenOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

// The window's fixed share of any push on this store: an empty page through the same push and
// first paint (the home screen behind it is hidden and shown again each time).
void BM_EmptyScreenOpen(benchmark::State &state)
{
    openScreens(
        state,
        [](QWidget *context) {
            auto *page = new QWidget;
            page->setAttribute(Qt::WA_StyledBackground);
            Navigator::of(context)->push(page, QStringLiteral("/empty"));
        },
        [](QWidget *) { return true; });
}
BENCHMARK(BM_EmptyScreenOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCH_RATIO("BM_StatisticsRead/100000/0", "BM_StatisticsRawDayCount/100000");
BENCH_RATIO("BM_StatisticsScreenOpen/100000/0", "BM_StatisticsRawDayCount/100000");
BENCH_RATIO("BM_StatisticsScreenOpen/100000/0", "BM_PlainScreenOpen/100000");
BENCH_RATIO("BM_StatisticsScreenOpen/100000/0", "BM_EmptyScreenOpen/100000");
BENCH_RATIO("BM_StatisticsScreenOpen/100000/1", "BM_StatisticsRawDayCount/100000");

} // namespace
