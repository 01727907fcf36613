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
class QuestionRows
{
public:
    /// The columns every read selects, in this order, before the `tail` of read().
    static const char *columns();

    /// Runs "SELECT <columns> FROM questions <tail>" with `args` (integers or texts) bound in order;
    /// room for `expected` rows is made first.
    QList<Question> read(sqlite3 *db, const QString &tail, const QVariantList &args, qsizetype expected = 0);
    /// The wrong book's entries that meet `where` (over `w`, the entries, and `q`, their questions),
    /// yellow after red, newest first.
    QList<WrongQuestionItem> readWrong(sqlite3 *db, const QString &where, const QVariantList &args);
    /// Forgets the parsed options (another store was opened).
    void clear() { m_options.clear(); }

private:
    struct Parsed
    {
        QByteArray json;
        OptionMap options;
    };
    /// The options of question `id` stored as `json`.
    const OptionMap &options(qint64 id, QByteArrayView json);

    QHash<qint64, Parsed> m_options;
};
