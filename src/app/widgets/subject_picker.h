#pragma once

#include "models/subject.h"

#include <QString>

#include <optional>

class QWidget;

/// What the student chose in a picker that leaves creating to the caller: an existing subject, or
/// the name of a new one. The caller stores the new subject together with what goes into it, so a
/// failed or empty import leaves no empty subject behind.
struct SubjectChoice
{
    std::optional<Subject> existing;
    QString newName;
};

/// A sheet listing every subject plus "新建科目"; the chosen or newly created subject, or none when
/// dismissed.
std::optional<Subject> showSubjectPickerDialog(QWidget *context, const QString &title);

/// The same sheet, with "新建科目" asking only for the name, and the entry of `preselected` (when
/// listed) focused and marked, so that Enter takes it.
std::optional<SubjectChoice> showSubjectChoiceDialog(QWidget *context, const QString &title,
                                                     std::optional<qint64> preselected = std::nullopt);

/// The dialog that creates a subject by name; the stored subject, or none when cancelled.
/// The app state is refreshed before it returns.
std::optional<Subject> showCreateSubjectDialog(QWidget *context);
