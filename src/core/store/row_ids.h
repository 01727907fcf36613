#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

/// Ids for new rows of one table. Normally the database numbers them itself (AUTOINCREMENT). A row
/// whose id lies beyond JSON's safe integers (2^53), left by an old restore or a crafted file, would
/// make SQLite refuse every later insert once the numbering reaches the largest integer ("database
/// or disk is full"), and ids beyond 2^53 cannot pass through a backup either. In a table with such
/// a row, new rows continue after the highest safe id instead.
class RowIds
{
public:
    static constexpr qint64 kMaxSafeId = qint64(1) << 53;

    /// Looks at the table's numbering once; ask before the first insert of a batch.
    RowIds(const QSqlDatabase &db, const QString &table);
    /// The id to bind for the next row: null for the database's own numbering.
    QVariant next();

private:
    std::optional<qint64> m_next;
};
