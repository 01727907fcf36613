// The store at realistic sizes: a bulk import, the reads of a refresh, backup export and restore.
#include "bench_ratio.h"
#include "large_store.h"
#include "models/question.h"
#include "platform/clock.h"
#include "services/backup_file.h"
#include "services/notification_service.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Rows per insert. The registration below names the run "BM_InsertQuestions/10000", and the
// BENCH_RATIO strings spell that number out, so changing kBatch also means changing those strings.
constexpr int kBatch = 10000;

void BM_InsertQuestions(benchmark::State &state)
{
    for (auto _ : state) {
        // Everything up to ResumeTiming is left out of the time. Each iteration gets a new
        // temporary folder, so every insert lands in an empty database holding one subject.
        state.PauseTiming();
        QTemporaryDir dir;
        // The service is a single shared instance, so it is reopened on the new file in each
        // iteration.
        DatabaseService &store = DatabaseService::instance();
        store.open(dir.filePath(QStringLiteral("bench.db")));
        const qint64 subject = *store.insertSubject(QStringLiteral("政治")).id;
        const QList<Question> batch = batchOf(subject, int(state.range(0)));
        state.ResumeTiming();

        benchmark::DoNotOptimize(store.insertQuestions(batch));

        // The store is closed while the temporary folder still exists, because QTemporaryDir
        // removes its folder when it goes out of scope at the end of the iteration.
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
    // Counts one item per row, so the report reads as rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertQuestions)->Arg(kBatch)->Unit(benchmark::kMillisecond);

// Baseline: the same rows through one raw prepared statement in one transaction, nothing else.
void BM_RawInsertBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        DatabaseService &store = DatabaseService::instance();
        store.open(dir.filePath(QStringLiteral("bench.db")));
        const qint64 subject = *store.insertSubject(QStringLiteral("政治")).id;
        const QList<Question> batch = batchOf(subject, int(state.range(0)));
        // The rows are built untimed, so the timed part is only statements and the transaction.
        // Each row gets a 1-based question_number (the first row gets "1") and a created_at value.
        QList<Row> rows;
        rows.reserve(batch.size());
        for (int i = 0; i < batch.size(); ++i) {
            Row r = batch.at(i).toMap();
            r.insert(QStringLiteral("question_number"), QString::number(i + 1));
            r.insert(QStringLiteral("created_at"), QStringLiteral("2026-03-05T07:04:09.123"));
            rows.append(r);
        }
        state.ResumeTiming();
        {
            // This inner block ends before close(), so the query and the transaction are destroyed
            // while the database is still open.
            const QSqlDatabase db = store.db();
            Transaction tx(db);
            // The column list and the placeholder count come from the first row only. Values are
            // then bound by position in each row's iteration order, so every row must have the
            // same keys in the same order.
            QSqlQuery insert = Sql::prepare(
                db,
                QStringLiteral("INSERT INTO questions (%1) VALUES (%2)")
                    .arg(rows.first().keys().join(QLatin1Char(',')), Sql::placeholders(rows.first().size())));
            for (const Row &r : rows) {
                int i = 0;
                for (const auto &e : r)
                    insert.bindValue(i++, e.second);
                insert.exec();
            }
            tx.commit();
        }
        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawInsertBaseline)->Arg(kBatch)->Unit(benchmark::kMillisecond);
// Both names are the ones Google Benchmark forms from the function name and its argument.
BENCH_RATIO("BM_InsertQuestions/10000", "BM_RawInsertBaseline/10000");

// What the app reads on every refresh: the app state, the reminder plan with its daily due counts,
// and the home screen's overviews.
void BM_RefreshReads(benchmark::State &state)
{
    // The large store is opened once, untimed. Every iteration reads the same rows.
    LargeStore::open(int(state.range(0)));
    DatabaseService &store = DatabaseService::instance();
    // Fixing the clock makes each iteration count the same questions as due. It is undone after
    // the loop.
    Clock::setFixed(LargeStore::Now);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getSubjects());
        benchmark::DoNotOptimize(store.getGlobalStats());
        benchmark::DoNotOptimize(store.countDueQuestions());
        // The plan receives the subjects and a callback that counts due questions at the moments
        // it asks about. The callback captures the store by reference.
        benchmark::DoNotOptimize(NotificationService::planReminders(
            {}, LargeStore::Now, store.getSubjects(),
            [&store](const QList<QDateTime> &moments) { return store.countDueQuestionsAt(moments); }));
        benchmark::DoNotOptimize(store.getSubjectOverviews());
    }
    Clock::reset();
}
BENCHMARK(BM_RefreshReads)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);

// Baseline for the reads: one raw scan that reads every row of the same questions table.
void BM_RawCountBaseline(benchmark::State &state)
{
    // The WHERE condition is checked on each row, so the count visits every row of the table.
    LargeStore::open(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Sql::scalar(DatabaseService::instance().db(),
                        QStringLiteral("SELECT COUNT(*) FROM questions WHERE review_count >= 0")));
}
BENCHMARK(BM_RawCountBaseline)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
// Ratios are taken only at the two larger sizes.
BENCH_RATIO("BM_RefreshReads/100000", "BM_RawCountBaseline/100000");
BENCH_RATIO("BM_RefreshReads/500000", "BM_RawCountBaseline/500000");

void BM_BackupExport(benchmark::State &state)
{
    LargeStore::open(int(state.range(0)));
    QTemporaryDir dir;
    // The same path is overwritten in each iteration, so the size read afterwards is that of the
    // last export.
    const QString path = dir.filePath(QStringLiteral("backup.qorvel"));
    // Created before the loop and reported after it, so it spans all iterations.
    PeakMemory peak;
    for (auto _ : state)
        backup_file::exportBackup(DatabaseService::instance(), path);
    peak.report(state);
    // Bytes divided by 1<<20 (1,048,576). For example, 52,428,800 bytes gives 50.
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
// A fixed three iterations. This adds "/iterations:3" to the names the BENCH_RATIO lines use.
BENCHMARK(BM_BackupExport)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupRestore(benchmark::State &state)
{
    const int n = int(state.range(0));
    LargeStore::open(n);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.qorvel"));
    // The backup is written from the large store before the shared instance is switched to
    // restore.db in the same folder.
    backup_file::exportBackup(DatabaseService::instance(), backup);
    DatabaseService &store = DatabaseService::instance();
    store.open(dir.filePath(QStringLiteral("restore.db")));
    PeakMemory peak;
    for (auto _ : state)
        backup_file::restoreBackup(store, backup_file::readBackupFile(backup));
    peak.report(state);
    // Closed before the temporary folder is removed.
    store.close();
}
BENCHMARK(BM_BackupRestore)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline for both: copying the database file, the least any move of all the data costs.
void BM_CopyDatabaseBaseline(benchmark::State &state)
{
    const QString from = LargeStore::path(int(state.range(0)));
    LargeStore::open(int(state.range(0)));
    // Closed again, so the copy reads the file with no connection open on it.
    DatabaseService::instance().close();
    QTemporaryDir dir;
    const QString to = dir.filePath(QStringLiteral("copy.db"));
    PeakMemory peak;
    for (auto _ : state) {
        // QFile::copy does not overwrite an existing file, so the previous copy is removed first.
        QFile::remove(to);
        QFile::copy(from, to);
    }
    peak.report(state);
    state.counters["file_MB"] = double(QFileInfo(from).size()) / (1 << 20);
}
BENCHMARK(BM_CopyDatabaseBaseline)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCH_RATIO("BM_BackupExport/100000/iterations:3", "BM_CopyDatabaseBaseline/100000/iterations:3");
BENCH_RATIO("BM_BackupRestore/100000/iterations:3", "BM_CopyDatabaseBaseline/100000/iterations:3");
BENCH_RATIO("BM_BackupExport/500000/iterations:3", "BM_CopyDatabaseBaseline/500000/iterations:3");
BENCH_RATIO("BM_BackupRestore/500000/iterations:3", "BM_CopyDatabaseBaseline/500000/iterations:3");

} // namespace
