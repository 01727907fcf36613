#pragma once

#include <QString>
#include <QStringList>

/// The five tables of schema version 5, in creation order (also the order of a backup).
namespace Schema {
inline const QStringList Tables
    = { QStringLiteral("subjects"), QStringLiteral("questions"), QStringLiteral("exam_records"),
        QStringLiteral("answer_details"), QStringLiteral("wrong_questions") };

QStringList createStatements();
} // namespace Schema
