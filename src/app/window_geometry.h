#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

/// Where the main window goes. The first window fits the screen's available area (an 800-pixel-high
/// screen, or 150 % scaling, must still show the tab bar); the geometry is remembered in the preferences
/// ("window_geometry" as "x,y,width,height", "window_maximized") and restored fitted to the screen of today.
class WindowGeometry
{
public:
    static inline const QString GeometryKey = QStringLiteral("window_geometry");
    static inline const QString MaximizedKey = QStringLiteral("window_maximized");
    /// A window manager's title bar and borders, unknown before the window is first shown.
    static constexpr QMargins EstimatedFrame { 4, 36, 4, 4 };

    /// `wanted` (the inside of the window) shrunk and moved so that it and its `frame` lie within
    /// `available`. The size never drops below `minimum`, unless the screen itself is smaller.
    static QRect fit(const QRect &wanted, const QRect &available, const QSize &minimum,
                     const QMargins &frame = EstimatedFrame);

    /// Gives `window` its first geometry: the remembered one, or `defaultSize` centred on the primary
    /// screen; either fitted. The minimum size is lowered as far as a small screen needs.
    static void restore(QWidget *window, const QSize &defaultSize, const QSize &minimum);
    /// Once shown, when the real frame is known: moves and shrinks the window back onto its screen.
    static void keepOnScreen(QWidget *window);
    /// Remembers the window's normal geometry and whether it is maximised.
    static void save(const QWidget *window);
};
