// Full backup: every row of the five tables out to one JSON document, and back in.
#include "database_service.h"
#include "platform/clock.h"
#include "platform/json_io.h"
#include "schema.h"
#include "sql.h"
#include "store_error.h"

#include <QHash>
#include <QSqlRecord>

#include <limits>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

json toJsonValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        return v.toByteArray().toStdString();
    default:
        return toJsonString(v.toString());
    }
}

struct Column
{
    QString name;
    bool integer = false;
};

/// The columns of a table as the file has them (a migrated file has the same names as a new one).
QList<Column> columnsOf(const QSqlDatabase &db, const QString &table)
{
    QList<Column> out;
    for (const Row &row : Sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        Column c;
        c.name = row.value(QStringLiteral("name")).toString();
        c.integer = row.value(QStringLiteral("type"))
                        .toString()
                        .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive)
            == 0;
        out.append(c);
    }
    return out;
}

[[noreturn]] void refuse(const QString &table, qsizetype index, const QString &what)
{
    throw StoreError(QStringLiteral("%1 第 %2 行: %3").arg(table).arg(index + 1).arg(what));
}

/// The value to bind for one cell, or a refusal when it does not fit its column: a wrong kind
/// would later make the records unreadable and lock the student out of their own data.
QVariant cellValue(const QString &table, qsizetype index, const Column &column, const json &value)
{
    if (value.is_null())
        return {};
    if (value.is_object() || value.is_array())
        refuse(table, index, QStringLiteral("列 %1 的值不能是对象或数组").arg(column.name));
    if (column.integer) {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                refuse(table, index, QStringLiteral("列 %1 的整数超出范围").arg(column.name));
            return qint64(u);
        }
        if (value.is_number_integer())
            return qint64(value.get<std::int64_t>());
        refuse(table, index, QStringLiteral("列 %1 应为整数").arg(column.name));
    }
    if (!value.is_string())
        refuse(table, index, QStringLiteral("列 %1 应为文字").arg(column.name));
    const QString text = jsonToQString(value);
    if (table == QLatin1String("questions") && column.name == QLatin1String("options")) {
        try {
            decodeOptions(text);
        } catch (const StoreError &e) {
            refuse(table, index, e.message());
        }
    }
    return text;
}

struct PendingRow
{
    QStringList columns;
    QVariantList values;
};

} // namespace

nlohmann::ordered_json DatabaseService::exportAllToJson()
{
    const QSqlDatabase d = db();
    json doc = json::object();
    doc["app"] = "tarn_vik";
    doc["version"] = 2;
    doc["exported_at"] = toJsonString(toStoredTime(Clock::now()));
    for (const QString &table : Schema::Tables) {
        json rows = json::array();
        QSqlQuery q = Sql::exec(d, QStringLiteral("SELECT * FROM %1").arg(table));
        const QSqlRecord rec = q.record();
        std::vector<std::string> names;
        for (int i = 0; i < rec.count(); ++i)
            names.push_back(toJsonString(rec.fieldName(i)));
        while (q.next()) {
            json row = json::object();
            for (int i = 0; i < int(names.size()); ++i)
                row[names[size_t(i)]] = toJsonValue(q.value(i));
            rows.push_back(std::move(row));
        }
        doc[toJsonString(table)] = std::move(rows);
    }
    return doc;
}

void DatabaseService::restoreFromJson(const nlohmann::ordered_json &backup)
{
    if (!backup.is_object())
        throw StoreError(QStringLiteral("备份内容不是 JSON 对象"));
    const QSqlDatabase d = db();

    // Check every row before anything is deleted, so a refusal names the exact place.
    QHash<QString, QList<PendingRow>> pending;
    for (const QString &table : Schema::Tables) {
        const auto it = backup.find(toJsonString(table));
        if (it == backup.end() || it->is_null())
            continue;
        if (!it->is_array())
            throw StoreError(QStringLiteral("%1 不是数组").arg(table));
        QHash<QString, Column> columns;
        for (const Column &c : columnsOf(d, table))
            columns.insert(c.name, c);
        QList<PendingRow> &rows = pending[table];
        rows.reserve(qsizetype(it->size()));
        qsizetype index = 0;
        for (const json &element : *it) {
            if (!element.is_object())
                refuse(table, index, QStringLiteral("不是对象"));
            PendingRow row;
            for (const auto &[key, value] : element.items()) {
                const QString name = QString::fromStdString(key);
                const auto col = columns.constFind(name);
                if (col == columns.cend())
                    refuse(table, index, QStringLiteral("没有名为 %1 的列").arg(name));
                row.columns.append(name);
                row.values.append(cellValue(table, index, *col, value));
            }
            rows.append(std::move(row));
            ++index;
        }
    }

    Transaction tx(d);
    // Rows that refer to others go before the rows they refer to.
    for (const QString &table :
         { QStringLiteral("answer_details"), QStringLiteral("exam_records"),
           QStringLiteral("wrong_questions"), QStringLiteral("questions"), QStringLiteral("subjects") })
        Sql::exec(d, QStringLiteral("DELETE FROM %1").arg(table));

    for (const QString &table : Schema::Tables) {
        QHash<QString, QSqlQuery> statements;
        const QList<PendingRow> rows = pending.value(table);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const PendingRow &row = rows.at(i);
            const QString key = row.columns.join(QLatin1Char(','));
            auto st = statements.find(key);
            if (st == statements.end()) {
                QStringList quoted;
                for (const QString &c : row.columns)
                    quoted.append(QLatin1Char('"') + c + QLatin1Char('"'));
                const QString sql = row.columns.isEmpty()
                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, quoted.join(QLatin1Char(',')), Sql::placeholders(row.columns.size()));
                st = statements.insert(key, Sql::prepare(d, sql));
            }
            try {
                Sql::run(*st, row.values);
            } catch (const StoreError &e) {
                refuse(table, i, e.message());
            }
        }
    }
    tx.commit();
}
