// Where questions stand in their subject's list, for screens that name a question by its number there.
#include "database_service.h"
#include "sql.h"

#include <QHash>

QHash<qint64, int> DatabaseService::questionPositions(const QList<qint64> &questionIds)
{
    // Subject lists are ordered by id, so a question's number is how many of its subject's questions
    // come up to it. The subject index makes each count a short range scan.
    constexpr qsizetype kSlice = 500;
    const QSqlDatabase d = db();
    QHash<qint64, int> positions;
    for (qsizetype from = 0; from < questionIds.size(); from += kSlice) {
        const qsizetype n = std::min(kSlice, questionIds.size() - from);
        QVariantList args;
        for (qsizetype i = from; i < from + n; ++i)
            args.append(questionIds.at(i));
        const QList<Row> rows = Sql::select(
            d,
            QStringLiteral(
                "SELECT q.id AS id, (SELECT COUNT(*) FROM questions p WHERE p.subject_id = q.subject_id "
                "AND p.id <= q.id) AS position FROM questions q WHERE q.id IN (%1)")
                .arg(Sql::placeholders(n)),
            args);
        for (const Row &row : rows)
            positions.insert(row.value(QStringLiteral("id")).toLongLong(),
                             int(row.value(QStringLiteral("position")).toLongLong()));
    }
    return positions;
}
