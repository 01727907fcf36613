/*
 * Keeps the main window on screen across runs. restore() reads "x,y,width,height" and a maximised
 * flag from the preferences, picks the screen holding the saved centre (or the primary one), and
 * fits the rectangle with an estimated frame. keepOnScreen() fits again once the real frame is
 * known, and save() writes the normal geometry back. fit() does the clamping for all three.
 */
#include "window_geometry.h"

#include "platform/preferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Accepts only four integers separated by commas, with spaces allowed. "10, 20, 800, 600" gives
// QRect(10, 20, 800, 600). A bad field or a width or height of zero or less gives nullopt, so
// restore() falls back to the default size.
std::optional<QRect> parseRect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

QRect availableOf(const QScreen *screen)
{
    // With no screen, a 1024×768 area is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
} // namespace

QRect WindowGeometry::fit(const QRect &wanted, const QRect &available, const QSize &minimum,
                          const QMargins &frame)
{
    // The window's inside must fit in the available area minus the frame.
    const QRect area = available.marginsRemoved(frame);
    QSize size = wanted.size().boundedTo(area.size());
    // The size is first capped to the area and then raised to the minimum, but the minimum is
    // itself capped to the area, so the screen always wins.
    size = size.expandedTo(minimum.boundedTo(area.size()));
    // std::max keeps clamp's upper bound at or above the lower one when the window fills the area.
    // For example, an area from 4 to 1915 with a width of 1000 allows x from 4 to 916.
    const int x = std::clamp(wanted.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y = std::clamp(wanted.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return { QPoint(x, y), size };
}

void WindowGeometry::restore(QWidget *window, const QSize &defaultSize, const QSize &minimum)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const std::optional<QRect> saved = parseRect(Preferences::getString(GeometryKey));
    if (saved) {
        // The screen it was on may be gone; then the primary one takes it.
        if (QScreen *on = QGuiApplication::screenAt(saved->center()))
            screen = on;
    }
    const QRect available = availableOf(screen);
    const QSize room = available.marginsRemoved(EstimatedFrame).size();
    // Lowers the minimum size so it fits a small screen, and fit() below uses the lowered value.
    window->setMinimumSize(minimum.boundedTo(room));
    QRect wanted = saved.value_or(QRect(QPoint(), defaultSize));
    if (!saved)
        wanted.moveCenter(available.marginsRemoved(EstimatedFrame).center());
    window->setGeometry(fit(wanted, available, window->minimumSize()));
    // The maximised flag is applied only together with a saved geometry.
    if (saved && Preferences::getBool(MaximizedKey, false))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void WindowGeometry::keepOnScreen(QWidget *window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QRect inside = window->geometry();
    const QRect outside = window->frameGeometry();
    // The real frame is the difference between the outer and inner rectangles, which exists only
    // once the window is shown.
    const QMargins frame(inside.left() - outside.left(), inside.top() - outside.top(),
                         outside.right() - inside.right(), outside.bottom() - inside.bottom());
    const QRect fitted = fit(inside, availableOf(window->screen()), window->minimumSize(), frame);
    // setGeometry is called only when fitting changed something.
    if (fitted != inside)
        window->setGeometry(fitted);
}

void WindowGeometry::save(const QWidget *window)
{
    // A maximised or full-screen window saves its normal geometry, so the next restore gets the
    // size from before maximising.
    const QRect r
        = window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : window->geometry();
    if (r.isValid())
        Preferences::setValue(GeometryKey,
                              QStringLiteral("%1,%2,%3,%4")
                                  .arg(QString::number(r.x()), QString::number(r.y()),
                                       QString::number(r.width()), QString::number(r.height())));
    // Written even when the geometry was not valid and went unsaved.
    Preferences::setValue(MaximizedKey, window->isMaximized());
}
