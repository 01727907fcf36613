#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

/// The few pieces of look the import hub, its document reading and the paste import share.
namespace ImportUi {
/// A word-wrapped label in the theme's font.
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent);
/// A coloured box of selectable text (hints, warnings).
QLabel *noteBox(const QString &text, const QColor &background, const QColor &foreground, int size,
                const QString &objectName, QWidget *parent);
/// The style sheet of an outlined text field named `objectName`.
QString outlinedEditStyle(const QString &objectName, const QColor &text);
} // namespace ImportUi
