/*
 * Picks ids for new rows of one table. When neither the highest id nor the AUTOINCREMENT counter
 * exceeds kMaxSafeId, next() returns null and SQLite numbers the row. Otherwise ids continue after
 * the highest id at or below kMaxSafeId, and next() throws once that range is used up.
 */
#include "row_ids.h"

#include "sql.h"
#include "store_error.h"

#include <algorithm>

RowIds::RowIds(const QSqlDatabase &db, const QString &table)
{
    const QVariant highest = Sql::scalar(db, QStringLiteral("SELECT MAX(id) FROM %1").arg(table));
    const QVariant sequence
        = Sql::scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), { table });
    const qint64 used = std::max(highest.isNull() ? 0 : highest.toLongLong(),
                                 sequence.isNull() ? 0 : sequence.toLongLong());
    if (used <= kMaxSafeId)
        return;
    const QVariant safe
        = Sql::scalar(db, QStringLiteral("SELECT MAX(id) FROM %1 WHERE id <= ?").arg(table), { kMaxSafeId });
    // A table whose every id lies past the safe range starts again at 1.
    m_next = safe.isNull() ? 1 : safe.toLongLong() + 1;
}

QVariant RowIds::next()
{
    if (!m_next)
        return {};
    if (*m_next > kMaxSafeId)
        throw StoreError(QStringLiteral("编号已用尽"));
    return (*m_next)++;
}
