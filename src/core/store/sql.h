#pragma once

#include "models/row.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

struct sqlite3;
class QSqlError;
class StoreError;

/// Thin helpers over QSqlQuery that throw StoreError with the driver's text.
namespace Sql {
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
QList<Row> select(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
/// First column of the first row, or a null QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
/// A statement prepared once and run many times.
QSqlQuery prepare(const QSqlDatabase &db, const QString &sql);
void run(QSqlQuery &query, const QVariantList &args);
/// "?,?,?" for n parameters.
QString placeholders(qsizetype n);
/// The driver's failure as a StoreError: a Chinese text saying what happened and what to do, with
/// the driver's own text after it in brackets. A file still locked after the busy wait gets the
/// busy text.
StoreError error(const QSqlError &error);
/// The SQLite connection under a QSQLITE database, or null.
sqlite3 *handle(const QSqlDatabase &db);
} // namespace Sql

/// Groups writes: rolls back unless commit() was reached, so an exception leaves nothing half-done.
/// The outermost one takes the write lock at once (BEGIN IMMEDIATE): a deferred transaction that
/// reads first fails at once with "database is locked" when another writer got in between, without
/// waiting. Inside another transaction it is a savepoint, so operations nest.
class Transaction
{
public:
    enum class Mode
    {
        Write,
        /// A consistent snapshot for reading only (BEGIN DEFERRED): it works on a read-only store
        /// and never waits for another program's write.
        Read,
    };
    explicit Transaction(const QSqlDatabase &db, Mode mode = Mode::Write);
    ~Transaction();
    void commit();

private:
    Q_DISABLE_COPY_MOVE(Transaction)
    void rollback() noexcept;

    QSqlDatabase m_db;
    QString m_savepoint; // empty for the outermost transaction
    bool m_open = false;
};
