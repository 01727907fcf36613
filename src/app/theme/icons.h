#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

/// Material icons by their ligature name ("home", "event_available", ...), drawn from the bundled font,
/// and a few drawn here in outlined and filled pairs, for the tab bar, which the font lacks:
/// "house_outlined", "house_filled", "book_outlined", "book_filled", "person_outlined", "person_filled".
class Icons
{
public:
    /// The icon font's family; loads the bundled font on first use.
    static QString family();
    static QFont font(int pixelSize);
    /// Whether `name` is one glyph of the font (a misspelt name would render as letters).
    static bool exists(const QString &name);
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
    /// The app's own icon (the one installed for the launcher), for its windows.
    static QIcon appIcon();
};
