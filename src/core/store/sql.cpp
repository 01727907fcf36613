#include "sql.h"

#include "store_error.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
// The driver hands text to SQLite as UTF-16, and SQLite takes a leading U+FEFF there for a byte-order
// mark and drops it. One more in front is the one it drops, so the value is stored as it was.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.startsWith(QChar(0xFEFF)))
            return QString(QChar(0xFEFF) + text);
    }
    return value;
}
} // namespace

namespace Sql {

QSqlQuery prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError(q.lastError().text());
    return q;
}

void run(QSqlQuery &query, const QVariantList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i)
        query.bindValue(int(i), bindable(args.at(i)));
    if (!query.exec())
        throw StoreError(query.lastError().text());
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (args.isEmpty()) {
        if (!q.exec(sql))
            throw StoreError(q.lastError().text());
        return q;
    }
    if (!q.prepare(sql))
        throw StoreError(q.lastError().text());
    run(q, args);
    return q;
}

QList<Row> select(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = exec(db, sql, args);
    QList<Row> rows;
    while (q.next())
        rows.append(rowFromRecord(q.record()));
    if (q.lastError().isValid())
        throw StoreError(q.lastError().text());
    return rows;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = exec(db, sql, args);
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        throw StoreError(q.lastError().text());
    return {};
}

QString placeholders(qsizetype n)
{
    QString out;
    out.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('?');
    }
    return out;
}

} // namespace Sql

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (!m_db.transaction())
        throw StoreError(m_db.lastError().text());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit()) {
        const QString error = m_db.lastError().text();
        m_db.rollback();
        m_open = false;
        throw StoreError(error);
    }
    m_open = false;
}
