// The store at realistic sizes: a bulk import, the reads of an app-state refresh, overviews, backup.
#include "bench_ratio.h"
#include "models/question.h"
#include "platform/clock.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

constexpr int kBatch = 10000;

Question sampleQuestion(qint64 subjectId, int i)
{
    Question q;
    q.subjectId = subjectId;
    q.source = QuestionSource::Text;
    if (i % 3 == 0) {
        q.questionType = QuestionType::MultipleChoice;
        q.content = QStringLiteral("第%1题 下列关于社会主义核心价值观的说法，正确的是").arg(i);
        q.options = OptionMap { { QStringLiteral("A"), QStringLiteral("富强、民主、文明、和谐") },
                                { QStringLiteral("B"), QStringLiteral("自由、平等、公正、法治") },
                                { QStringLiteral("C"), QStringLiteral("爱国、敬业、诚信、友善") },
                                { QStringLiteral("D"), QStringLiteral("以上都对") } };
        q.correctAnswer = QStringLiteral("D");
    } else {
        q.questionType = QuestionType::Essay;
        q.content = QStringLiteral("第%1题 简述实事求是的内涵。").arg(i);
        q.correctAnswer
            = QStringLiteral("1. 实事就是客观存在着的一切事物；2. 是就是客观事物的内部联系，即规律性；"
                             "3. 求就是我们去研究。");
    }
    return q;
}

QList<Question> batchOf(qint64 subjectId, int n)
{
    QList<Question> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(sampleQuestion(subjectId, i));
    return out;
}

void BM_InsertQuestions(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        DatabaseService &store = DatabaseService::instance();
        store.open(dir.filePath(QStringLiteral("bench.db")));
        const qint64 subject = *store.insertSubject(QStringLiteral("政治")).id;
        const QList<Question> batch = batchOf(subject, int(state.range(0)));
        state.ResumeTiming();

        benchmark::DoNotOptimize(store.insertQuestions(batch));

        state.PauseTiming();
        store.close();
        state.ResumeTiming();
    }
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
            const QSqlDatabase db = store.db();
            Transaction tx(db);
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
BENCH_RATIO("BM_InsertQuestions/10000", "BM_RawInsertBaseline/10000");

/// 100,000 questions in 200 subjects with exam records, answer details and wrong-book entries,
/// some of them scheduled for review. Built once and reused by the read benchmarks.
class LargeStore
{
public:
    static LargeStore &get()
    {
        static LargeStore s;
        return s;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("large.db")); }
    const nlohmann::ordered_json &backup() const { return m_backup; }

    void open() const
    {
        if (DatabaseService::instance().filePath() != path())
            DatabaseService::instance().open(path());
    }

private:
    LargeStore()
    {
        DatabaseService &store = DatabaseService::instance();
        store.open(path());
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(20, 0)));
        for (int s = 0; s < 200; ++s) {
            const qint64 subject = *store.insertSubject(QStringLiteral("科目%1").arg(s)).id;
            if (s % 4 == 0)
                store.updateSubjectExamDate(
                    subject, QStringLiteral("2026-06-%1").arg(s % 28 + 1, 2, 10, QLatin1Char('0')));
            store.insertQuestions(batchOf(subject, 500));
            const QList<Question> choices = store.getQuestionsBySubject(subject, { .onlyChoice = true });
            for (int e = 0; e < 3; ++e) {
                GradeResult result;
                for (int i = 0; i < 20; ++i)
                    result.answers.append(
                        GradedAnswer { choices.at(e * 20 + i), QStringLiteral("A"), i % 4 != 0 });
                store.saveExamResult(subject, result);
            }
        }
        // Schedule a tenth of the items, half of them due by now.
        Sql::exec(store.db(),
                  QStringLiteral("UPDATE questions SET review_stage = 1, next_review_at = "
                                 "CASE WHEN id % 20 = 0 THEN '2026-03-01T08:00:00.000' "
                                 "ELSE '2026-03-09T08:00:00.000' END WHERE id % 10 = 0"));
        m_backup = store.exportAllToJson();
        Clock::reset();
    }

    QTemporaryDir m_dir;
    nlohmann::ordered_json m_backup;
};

void BM_AppStateRefreshReads(benchmark::State &state)
{
    LargeStore::get().open();
    DatabaseService &store = DatabaseService::instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getSubjects());
        benchmark::DoNotOptimize(store.getGlobalStats());
        benchmark::DoNotOptimize(store.countDueQuestions());
    }
}
BENCHMARK(BM_AppStateRefreshReads)->Unit(benchmark::kMillisecond);

void BM_SubjectOverviews(benchmark::State &state)
{
    LargeStore::get().open();
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseService::instance().getSubjectOverviews());
}
BENCHMARK(BM_SubjectOverviews)->Unit(benchmark::kMillisecond);

// Baseline for the reads: one raw scan that reads every row of the same questions table.
void BM_RawCountBaseline(benchmark::State &state)
{
    LargeStore::get().open();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Sql::scalar(DatabaseService::instance().db(),
                        QStringLiteral("SELECT COUNT(*) FROM questions WHERE review_count >= 0")));
}
BENCHMARK(BM_RawCountBaseline)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_AppStateRefreshReads", "BM_RawCountBaseline");
BENCH_RATIO("BM_SubjectOverviews", "BM_RawCountBaseline");

void BM_ExportAllToJson(benchmark::State &state)
{
    LargeStore::get().open();
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseService::instance().exportAllToJson());
}
BENCHMARK(BM_ExportAllToJson)->Unit(benchmark::kMillisecond);

void BM_RestoreFromJson(benchmark::State &state)
{
    const LargeStore &large = LargeStore::get();
    QTemporaryDir dir;
    DatabaseService &store = DatabaseService::instance();
    store.open(dir.filePath(QStringLiteral("restore.db")));
    for (auto _ : state)
        store.restoreFromJson(large.backup());
    store.close();
}
BENCHMARK(BM_RestoreFromJson)->Unit(benchmark::kMillisecond);

} // namespace
