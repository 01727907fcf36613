#pragma once

#include <QString>
#include <QStringList>

/// The six tables of the current schema, in creation order (also the order of a backup).
namespace Schema {
inline const QStringList Tables
    = { QStringLiteral("subjects"),       QStringLiteral("questions"),       QStringLiteral("exam_records"),
        QStringLiteral("answer_details"), QStringLiteral("wrong_questions"), QStringLiteral("study_log") };

QStringList createStatements();
/// The study log: one row per recorded recitation and per graded exam answer, kept so that the
/// history survives the next review of the same question.
QString studyLogStatement();
} // namespace Schema
