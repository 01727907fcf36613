#pragma once

#include "models/row.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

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
} // namespace Sql

/// Groups writes: rolls back unless commit() was reached, so an exception leaves nothing half-done.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    void commit();

private:
    Q_DISABLE_COPY_MOVE(Transaction)
    QSqlDatabase m_db;
    bool m_open = false;
};
