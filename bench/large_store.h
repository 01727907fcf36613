#pragma once

#include "models/question.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace benchmark {
class State;
}

/// Stores of realistic size for the benchmarks: `questions` questions in 200 subjects (a quarter with
/// an exam date), 600 exam records with their answers, a tenth of the questions in the wrong book, a
/// third of the items under review and some of those due. Each size is built once per run, in a
/// temporary folder.
namespace LargeStore {
/// The moment the stores are built and read at.
inline const QDateTime Now = QDateTime(QDate(2026, 3, 5), QTime(20, 0));
QString path(int questions);
/// Builds such a store in the file at `path` (which must not exist yet) and closes it.
void write(const QString &path, int questions, int subjects = 200);
/// Opens the store of that size in DatabaseService, building it first if needed.
void open(int questions);
} // namespace LargeStore

/// `n` questions for a subject: a third choice questions, the rest question-and-answer items.
QList<Question> batchOf(qint64 subjectId, int n);

/// The process's peak resident memory from construction to report(), as the counter "peak_MB".
class PeakMemory
{
public:
    PeakMemory();
    void report(benchmark::State &state) const;
};
