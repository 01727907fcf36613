#pragma once

#include "ordered_map.h"

#include <QVariant>

#include <optional>

class QSqlRecord;

/// One table row: column name to value, in column order. A null QVariant is SQL NULL.
using Row = OrderedMap<QVariant>;

Row rowFromRecord(const QSqlRecord &record);

/// Strict readers for record conversion: a value of the wrong kind throws StoreError naming the column.
namespace RowRead {
qint64 requiredInt(const Row &row, const QString &column);
std::optional<qint64> optionalInt(const Row &row, const QString &column);
int intOr(const Row &row, const QString &column, int fallback);
QString requiredText(const Row &row, const QString &column);
std::optional<QString> optionalText(const Row &row, const QString &column);
QString textOr(const Row &row, const QString &column, const QString &fallback);
} // namespace RowRead

inline QVariant toVariant(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}
inline QVariant toVariant(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}
