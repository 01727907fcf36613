#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QColor;
class QWidget;

/// The look of the app: style, palette, fonts and one style sheet.
class Theme
{
public:
    /// Applies style, palette, font and style sheet to the whole application.
    static void apply(QApplication &app);

    /// Latin family first, then a Simplified Chinese one; left alone Qt would pick the Japanese Han glyphs.
    static QStringList fontFamilies();
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    static QString styleSheet();

    /// Re-applies the style sheet after a dynamic property that selectors use has changed.
    static void repolish(QWidget *widget);
    /// Gives a screen (or the inside of a scroll area) the page background.
    static void markPage(QWidget *widget);
    /// Draws the text of `widget` (a label) in `color`, through its palette.
    static void setTextColor(QWidget *widget, const QColor &color);
    /// Sets a property that the style sheet selects on, and repolishes.
    static void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);
};
