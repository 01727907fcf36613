#pragma once

#include "models/question.h"

#include <QHash>
#include <QVariantList>

struct sqlite3;

/// Reads whole `questions` rows straight from SQLite into Question values: columns by position, no
/// row map, the fixed words ("multiple_choice", "txt", …) shared instead of copied, and each
/// question's options parsed once and kept for as long as its stored JSON stays the same. A value
/// of the wrong kind throws StoreError naming the column, as Question::fromMap does.
class QuestionRows
{
public:
    /// The columns every read selects, in this order, before the `tail` of read().
    static const char *columns();

    /// Runs "SELECT <columns> FROM questions <tail>" with `args` (integers or texts) bound in order.
    QList<Question> read(sqlite3 *db, const QString &tail, const QVariantList &args);
    /// Forgets the parsed options (another store was opened).
    void clear() { m_options.clear(); }

private:
    struct Parsed
    {
        QString json;
        OptionMap options;
    };
    /// The options of question `id` stored as `json`.
    const OptionMap &options(qint64 id, QStringView json);

    QHash<qint64, Parsed> m_options;
};
