/*
 * Builds rows from SQL records and reads typed values out of them strictly. Each RowRead reader
 * looks up a column by name, treats a missing column and SQL NULL alike, and throws StoreError
 * naming the column when the value is of another kind. The required and fallback readers are built
 * on optionalInt and optionalText.
 */
#include "row.h"

#include "store/store_error.h"

#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

Row rowFromRecord(const QSqlRecord &record)
{
    Row row;
    // Fields are keyed by name; if two fields share a name, the later value replaces the earlier
    // one in the first one's position.
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), record.value(i));
    return row;
}

namespace {
bool isNull(const QVariant &v)
{
    // Row::value returns an invalid QVariant for a missing column, so a missing column reads as
    // null.
    return !v.isValid() || v.isNull();
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    // Bool counts as an integer, so true reads as 1; doubles and digit strings still throw.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void wrongKind(const QString &column, const char *expected)
{
    throw StoreError(QStringLiteral("列 %1 的值不是%2").arg(column, QString::fromUtf8(expected)));
}
} // namespace

namespace RowRead {

std::optional<qint64> optionalInt(const Row &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    if (!isInteger(v))
        wrongKind(column, "整数");
    return v.toLongLong();
}

qint64 requiredInt(const Row &row, const QString &column)
{
    const auto v = optionalInt(row, column);
    if (!v)
        throw StoreError(QStringLiteral("列 %1 不能为空").arg(column));
    return *v;
}

int intOr(const Row &row, const QString &column, int fallback)
{
    // NULL gives the fallback; for example, 5000000000 reads as 2147483647.
    const auto v = optionalInt(row, column);
    // Saturate: a huge stored value must not wrap round to a small or negative one.
    return v ? int(std::clamp<qint64>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
             : fallback;
}

std::optional<QString> optionalText(const Row &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    // Only a QString passes; a number in a text column throws instead of being converted.
    if (v.typeId() != QMetaType::QString)
        wrongKind(column, "文字");
    return v.toString();
}

QString requiredText(const Row &row, const QString &column)
{
    const auto v = optionalText(row, column);
    if (!v)
        throw StoreError(QStringLiteral("列 %1 不能为空").arg(column));
    return *v;
}

QString textOr(const Row &row, const QString &column, const QString &fallback)
{
    return optionalText(row, column).value_or(fallback);
}

} // namespace RowRead
