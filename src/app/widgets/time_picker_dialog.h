#pragma once

#include <QTime>

#include <optional>

class QWidget;

/// Hour and minute in a dialog, preset to `initial`. The picked time, or none when cancelled.
std::optional<QTime> showTimePickerDialog(QWidget *context, const QTime &initial);
