#pragma once

#include <QString>

/// What a study log row records: a recitation of one item, or one graded answer of an exam.
namespace StudyKind {
inline const QString Recitation = QStringLiteral("recitation");
inline const QString Exam = QStringLiteral("exam");
} // namespace StudyKind
