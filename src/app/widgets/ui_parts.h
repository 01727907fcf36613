#pragma once

#include <QFont>
#include <QString>

class QColor;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

/// A label in the theme's font at `pixelSize`, its text drawn in `color`.
QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                  QWidget *parent = nullptr);

/// A round borderless button showing the Material icon `icon` in `color`; `toolTip` also names it
/// for screen readers.
QToolButton *iconButton(const QString &icon, const QColor &color, const QString &toolTip,
                        const QString &objectName, QWidget *parent);

/// A text button for the teal app bar: white text, a light round highlight under the pointer.
QPushButton *barTextButton(const QString &text, const QString &objectName, QWidget *parent);

/// The rounded corners and inner margin of a tinted box, in pixels.
struct BoxShape
{
    int radius;
    int padding;
};

/// Selectable word-wrapped text in `ink` on a pale `ground` (hints, warnings, answers).
QLabel *tintedBox(const QString &text, const QColor &ink, const QColor &ground, BoxShape shape,
                  const QString &objectName, QWidget *parent);

/// A thin line between rows, kept clear of the sides.
QFrame *dividerLine(QWidget *parent);

/// A page showing `content` in its middle, a little above the centre.
QWidget *centredBox(QWidget *content, QWidget *parent, Qt::Alignment contentAlignment = {});

/// Lays `screen` out as a pushed screen or tab: the page background, a column without margins and
/// `bar` at its top. The column is returned for the screen's body.
QVBoxLayout *screenFrame(QWidget *screen, QWidget *bar);
