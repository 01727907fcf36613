#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

/// The few pieces of look the import hub, its document reading and the paste import share.
namespace ImportUi {
/// A word-wrapped label in the theme's font.
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent);
/// A coloured box of selectable text (hints, warnings).
QLabel *noteBox(const QString &text, const QColor &background, const QColor &foreground, int size,
                const QString &objectName, QWidget *parent);
/// Runs `work`; when memory runs out on the way (a bank of millions of questions) the screen says
/// so instead of the app ending. Whatever `work` stores is one transaction, rolled back on the way
/// out. False when memory ran out.
bool withinMemory(QWidget *screen, const std::function<void()> &work);
} // namespace ImportUi
