#pragma once

#include "models/question.h"
#include "models/wrong_question.h"

#include <QByteArray>
#include <QHash>
#include <QVariantList>

struct sqlite3;

/// Reads whole `questions` rows (and the wrong book's entries with their questions) straight from SQLite into
/// Question values: columns by position, no row map, the fixed words ("multiple_choice", "txt", …) shared
/// instead of copied, and each question's options parsed once and kept for as long as its stored JSON stays
/// the same. A value of the wrong kind throws StoreError naming the column, as Question::fromMap does.
///
/// Questions read are also kept whole, so that reading them again costs an index scan: the connection
/// reports every row it changes (and a kept question is dropped then), and a commit by any other
/// connection drops them all. Nothing read inside a transaction is kept or taken from what is kept,
/// since that transaction may yet be rolled back.
class QuestionRows
{
public:
    QuestionRows() = default;
    // The connection calls back into this object: it must not move.
    Q_DISABLE_COPY_MOVE(QuestionRows)

    /// The columns every read selects, in this order, before the `tail` of read().
    static const char *columns();

    /// Starts keeping questions read through `db`, which must be the only connection these reads use
    /// until clear(); it learns of the connection's own changes from then on.
    void watch(sqlite3 *db);
    /// Runs "SELECT <columns> FROM questions <tail>" with `args` (integers or texts) bound in order;
    /// room for `expected` rows is made first.
    QList<Question> read(sqlite3 *db, const QString &tail, const QVariantList &args, qsizetype expected = 0);
    /// The wrong book's entries that meet `where` (over `w`, the entries, and `q`, their questions),
    /// yellow after red, newest first.
    QList<WrongQuestionItem> readWrong(sqlite3 *db, const QString &where, const QVariantList &args);
    /// Forgets everything kept and stops watching (the connection is closing).
    void clear();

    /// How many questions are kept whole (for tests and benchmarks).
    qsizetype keptCount() const { return m_kept.size(); }
    /// At most this many questions are kept; past it, what was kept is forgotten and keeping starts again.
    static constexpr qsizetype KeptLimit = 50000;

private:
    struct Parsed
    {
        QByteArray json;
        OptionMap options;
    };
    /// The options of question `id` stored as `json`.
    const OptionMap &options(qint64 id, QByteArrayView json);
    /// Every row of the query, decoded unless it is kept already; decoded rows are kept when `keep`.
    QList<Question> readRows(sqlite3 *db, const QByteArray &tail, const QVariantList &args,
                             qsizetype expected, bool keep);
    /// The kept questions of `ids`, those not kept read one by one and kept.
    QList<Question> assemble(sqlite3 *db, const QList<qint64> &ids);
    void keep(const Question &q);
    static void rowChanged(void *self, int operation, const char *database, const char *table, qint64 rowId);

    QHash<qint64, Parsed> m_options;
    QHash<qint64, Question> m_kept;
    sqlite3 *m_watched = nullptr;
    /// The connection's `data_version` when the kept questions were read.
    qint64 m_keptVersion = -1;
};
