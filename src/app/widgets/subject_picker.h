#pragma once

#include "models/subject.h"

#include <optional>

class QWidget;

/// A sheet listing every subject plus "新建科目"; the chosen or newly created subject, or none when
/// dismissed.
std::optional<Subject> showSubjectPickerDialog(QWidget *context, const QString &title);

/// The dialog that creates a subject by name; the stored subject, or none when cancelled.
/// The app state is refreshed before it returns.
std::optional<Subject> showCreateSubjectDialog(QWidget *context);
