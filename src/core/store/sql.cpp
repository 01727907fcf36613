#include "sql.h"

#include "store_error.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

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

StoreError error(const QSqlError &error)
{
    // Qt reports SQLite's primary result code; SQLITE_BUSY and SQLITE_LOCKED both mean another
    // connection held the file for longer than the busy timeout.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    const int primary = ok ? (code & 0xFF) : -1;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return StoreError::busy();
    // RAISE() in a trigger: the text is the schema's own, written for the reader.
    if (ok && code == SQLITE_CONSTRAINT_TRIGGER)
        return StoreError(error.text());
    QString what;
    switch (primary) {
    case SQLITE_FULL:
        return StoreError(QStringLiteral("磁盘空间不足，无法写入数据库，请清理磁盘后重试"));
    case SQLITE_READONLY:
        return StoreError(StoreError::ReadOnlyMessage, StoreError::Kind::ReadOnly);
    case SQLITE_NOMEM:
        what = QStringLiteral("内存不足，请关闭其他程序后重试");
        break;
    case SQLITE_CONSTRAINT:
        what = QStringLiteral("数据不一致（编号重复或缺少必填内容），没有做任何改动");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        what = QStringLiteral("数据库文件已损坏，请从备份恢复");
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        what = QStringLiteral("读写数据库文件出错，请检查磁盘和文件权限后重试");
        break;
    case SQLITE_TOOBIG:
        what = QStringLiteral("内容过大，无法存入数据库");
        break;
    default:
        what = QStringLiteral("数据库出错，请重试");
        break;
    }
    const QString detail = error.text().trimmed();
    return StoreError(detail.isEmpty() ? what : QStringLiteral("%1（%2）").arg(what, detail));
}

sqlite3 *handle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw error(q.lastError());
    return q;
}

void run(QSqlQuery &query, const QVariantList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i)
        query.bindValue(int(i), bindable(args.at(i)));
    if (!query.exec())
        throw error(query.lastError());
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (args.isEmpty()) {
        if (!q.exec(sql))
            throw error(q.lastError());
        return q;
    }
    if (!q.prepare(sql))
        throw error(q.lastError());
    run(q, args);
    return q;
}

QList<Row> select(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = exec(db, sql, args);
    QList<Row> rows;
    // The column names once: a record per row copies every field's name and metadata, which costs
    // more than the values on lists of thousands of rows.
    QStringList names;
    while (q.next()) {
        if (names.isEmpty()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                names.append(record.fieldName(i));
        }
        Row row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), q.value(i));
        rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        throw error(q.lastError());
    return rows;
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = exec(db, sql, args);
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        throw error(q.lastError());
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

Transaction::Transaction(const QSqlDatabase &db, Mode mode)
    : m_db(db)
{
    sqlite3 *raw = Sql::handle(db);
    if (raw && sqlite3_get_autocommit(raw) == 0) {
        static quint64 serial = 0;
        m_savepoint = QStringLiteral("nested_%1").arg(++serial);
        Sql::exec(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        Sql::exec(m_db, mode == Mode::Write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    }
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

void Transaction::rollback() noexcept
{
    m_open = false;
    QSqlQuery q(m_db);
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

void Transaction::commit()
{
    QSqlQuery q(m_db);
    if (!q.exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT")
                                      : QStringLiteral("RELEASE ") + m_savepoint)) {
        const StoreError failure = Sql::error(q.lastError());
        rollback();
        throw failure;
    }
    m_open = false;
}
