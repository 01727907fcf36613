/*
 * Builds benchmark databases of a chosen size through the DatabaseService singleton and measures
 * peak memory. write() opens the file and pins the clock so every stored timestamp is
 * reproducible. It then fills subjects with generated questions and exam results, uses raw SQL to
 * set review schedules and top up the wrong-question table, and finally restores the clock and
 * closes the store. open() builds each size at most once per process in a shared temporary folder
 * and reopens the singleton only when needed. PeakMemory clears the kernel's peak counter when
 * constructed, and report() reads that counter back as a benchmark counter.
 */
#include "large_store.h"

#include "platform/clock.h"
#include "services/grade_service.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Every third index (0, 3, 6 …) yields a four-option choice question answered D, and the rest are
// essay items with a fixed model answer, so a batch of 500 holds 167 choice questions.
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

QTemporaryDir &folder()
{
    // A function-local static, so the folder is created on first use and lives with its files
    // until the process ends.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void LargeStore::write(const QString &path, int questions, int subjects)
{
    DatabaseService &store = DatabaseService::instance();
    store.open(path);
    Clock::setFixed(LargeStore::Now);
    for (int s = 0; s < subjects; ++s) {
        // The inserted subject's id keys its questions and exam results below.
        const qint64 subject = *store.insertSubject(QStringLiteral("科目%1").arg(s)).id;
        // Every fourth subject gets an exam date whose day is s % 28 + 1, zero-padded to two
        // digits, so subject 32 gets day 05.
        if (s % 4 == 0)
            store.updateSubjectExamDate(
                subject, QStringLiteral("2026-06-%1").arg(s % 28 + 1, 2, 10, QLatin1Char('0')));
        // Integer division drops the remainder: 100,000 questions over 200 subjects is 500 each,
        // but 1,000 over 300 is 3 each and 100 questions are never written.
        store.insertQuestions(batchOf(subject, questions / subjects));
        const QList<Question> choices = store.getQuestionsBySubject(subject, { .onlyChoice = true });
        // At most three exams per subject, each on its own run of 20 choice questions, stopping
        // once fewer than (e + 1) * 20 exist: 167 choices give three exams, 30 give one.
        for (int e = 0; e < 3 && choices.size() >= (e + 1) * 20; ++e) {
            GradeResult result;
            // Every answer is "A" and counts as right unless i % 4 == 0, so 15 of 20 are right.
            for (int i = 0; i < 20; ++i)
                result.answers.append(
                    GradedAnswer { choices.at(e * 20 + i), QStringLiteral("A"), i % 4 != 0 });
            store.saveExamResult(subject, result);
        }
    }
    // A third of the items under review, spread over the coming week, a sixth of them due by now.
    Sql::exec(store.db(),
              QStringLiteral("UPDATE questions SET review_stage = id % 5, next_review_at = "
                             "CASE WHEN id % 6 = 0 THEN '2026-03-01T08:00:00.000' "
                             "ELSE '2026-03-0' || (5 + id % 5) || 'T08:00:00.000' END WHERE id % 3 <> 0"));
    // The wrong book holds a tenth of the bank: the exams' entries, then questions from every subject.
    const int wrong = Sql::scalar(store.db(), QStringLiteral("SELECT COUNT(*) FROM wrong_questions")).toInt();
    // How many rows the wrong book still lacks to reach a tenth of the questions, floored at 1
    // because it divides below. For example, 100,000 questions with 2,000 entries already present
    // gives 8,000.
    const int missing = std::max(1, questions / 10 - wrong);
    // Takes every k-th question not yet present, with k = questions / missing - 1, in id order and
    // capped by the limit. With 100,000 and 8,000 missing, k is 11 and about 9,000 multiples
    // qualify, so the limit rather than the stride fixes the count.
    Sql::exec(
        store.db(),
        QStringLiteral("INSERT INTO wrong_questions (question_id, subject_id, user_answer, status, added_at, "
                       "level) SELECT id, subject_id, 'A', CASE id % 3 WHEN 0 THEN 'pending' WHEN 1 THEN "
                       "'reviewed' ELSE 'mastered' END, '2026-03-0' || (1 + id % 4) || 'T09:00:00.000', "
                       "CASE WHEN id % 2 = 0 THEN 'red' ELSE 'yellow' END FROM questions "
                       "WHERE id NOT IN (SELECT question_id FROM wrong_questions) AND id % ? = 0 "
                       "ORDER BY id LIMIT ?"),
        { std::max(1, questions / missing - 1), questions / 10 - wrong });
    // The clock is reset only after all writes, so every timestamp the store set comes from the
    // fixed moment.
    Clock::reset();
    store.close();
}

namespace {

// Reads VmHWM, the peak resident size in kB, and converts it to MB: "VmHWM:   123456 kB" gives
// about 120.6. Returns 0 without the file or the line.
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

// The index restarts at 0 for each subject, so every subject gets the same mix and the same
// numbered texts.
QList<Question> batchOf(qint64 subjectId, int n)
{
    QList<Question> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(sampleQuestion(subjectId, i));
    return out;
}

QString LargeStore::path(int questions)
{
    // One file per question count inside the shared folder, for example large-100000.db.
    return folder().filePath(QStringLiteral("large-%1.db").arg(questions));
}

void LargeStore::open(int questions)
{
    // Remembers built sizes for the whole run, so each size is written once, with the default 200
    // subjects, and later benchmarks reuse the file.
    static QHash<int, bool> built;
    const QString file = path(questions);
    if (!built.value(questions)) {
        write(file, questions);
        built.insert(questions, true);
    }
    // Skips reopening when the singleton already holds this file, so successive benchmarks of one
    // size keep their connection.
    if (DatabaseService::instance().filePath() != file)
        DatabaseService::instance().open(file);
}

PeakMemory::PeakMemory()
{
    // Linux resets the peak ("VmHWM") when 5 is written here; elsewhere the figure is the whole run's.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void PeakMemory::report(benchmark::State &state) const
{
    // Peak since the reset done at construction on Linux, and 0 where /proc is absent.
    state.counters["peak_MB"] = peakResidentMB();
}
