#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

/// A calendar in a dialog. `initial` is clamped into [first, last]. The picked date, or none when
/// cancelled or dismissed.
std::optional<QDate> showDatePickerDialog(QWidget *context, const QDate &initial, const QDate &first,
                                          const QDate &last, const QString &helpText = {});
