/*
 * Supplies icons from two sources: the bundled icon font, where a name is a ligature that shapes
 * into one glyph, and a few vector shapes drawn with QPainter on a 24-unit grid. drawnIcons() maps
 * a name to a shape function and a filled flag; pixmap() looks there first and otherwise draws the
 * name as text in the icon font. exists() remembers per name whether the font turns it into
 * exactly one glyph, and icon() bundles pixmaps at ratios 1 and 2.
 */
#include "icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
// Outlined and filled twins on the 24-unit grid of Material icons: one shape each, stroked for the
// outlined icon and filled (and stroked, so both have the same size) for the filled one.
constexpr qreal Stroke = 2;

QPainterPath house()
{
    QPainterPath p;
    p.moveTo(12, 4);
    p.lineTo(20, 11.2);
    p.lineTo(20, 20);
    // The door: a gap 5 units wide (9.5 to 14.5) cut 5.5 units up from the bottom edge.
    p.lineTo(14.5, 20);
    p.lineTo(14.5, 14.5);
    p.lineTo(9.5, 14.5);
    p.lineTo(9.5, 20);
    p.lineTo(4, 20);
    p.lineTo(4, 11.2);
    p.closeSubpath();
    return p;
}

QPainterPath openBook()
{
    QPainterPath p;
    // Two pages meeting at the spine, their top edges curving down to it.
    p.moveTo(12, 7);
    p.cubicTo(9.6, 5.4, 6.2, 4.9, 3, 5.5);
    p.lineTo(3, 18.6);
    p.cubicTo(6.2, 18, 9.6, 18.5, 12, 20);
    p.closeSubpath();
    p.moveTo(12, 7);
    p.cubicTo(14.4, 5.4, 17.8, 4.9, 21, 5.5);
    p.lineTo(21, 18.6);
    p.cubicTo(17.8, 18, 14.4, 18.5, 12, 20);
    p.closeSubpath();
    return p;
}

QPainterPath person()
{
    QPainterPath p;
    // The head is its own closed subpath; the shoulders start a second one below it.
    p.addEllipse(QPointF(12, 8), 3.6, 3.6);
    p.moveTo(4.5, 20);
    p.lineTo(4.5, 18.2);
    p.cubicTo(4.5, 15.6, 9.2, 14.2, 12, 14.2);
    p.cubicTo(14.8, 14.2, 19.5, 15.6, 19.5, 18.2);
    p.lineTo(19.5, 20);
    p.closeSubpath();
    return p;
}

struct DrawnIcon
{
    // A plain function pointer, which drawIcon() compares with openBook to pick out the book.
    QPainterPath (*shape)();
    bool filled;
};

const QHash<QString, DrawnIcon> &drawnIcons()
{
    static const QHash<QString, DrawnIcon> icons = {
        { QStringLiteral("house_outlined"), { house, false } },
        { QStringLiteral("house_filled"), { house, true } },
        { QStringLiteral("book_outlined"), { openBook, false } },
        { QStringLiteral("book_filled"), { openBook, true } },
        { QStringLiteral("person_outlined"), { person, false } },
        { QStringLiteral("person_filled"), { person, true } },
    };
    return icons;
}

void drawIcon(QPainter &p, const DrawnIcon &icon, int size, const QColor &color)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto size pixels: at size 48 one unit is 2 pixels, so the 2-unit
    // stroke becomes 4.
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, Stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(icon.filled ? QBrush(color) : Qt::NoBrush);
    p.drawPath(icon.shape());
    if (icon.filled && icon.shape == openBook) {
        // The spine stays visible between two filled pages.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::transparent, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 8.2), QPointF(12, 18.6));
    }
}
} // namespace

QString Icons::family()
{
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("The bundled icon font could not be loaded");
            // If the font did not load, the family is asked for by this name instead.
            return QStringLiteral("Material Icons");
        }
        return families.first();
    }();
    return loaded;
}

QFont Icons::font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    // Keeps Qt from taking glyphs from other fonts for characters this one lacks.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool Icons::exists(const QString &name)
{
    if (drawnIcons().contains(name))
        return true;
    // Kept for the life of the process, since each check lays out text.
    static QHash<QString, bool> known;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    QTextLayout layout(name, font(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    const auto runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs)
        glyphs += run.glyphIndexes().size();
    // A known name such as "home" shapes into one ligature glyph; a misspelt one shapes into
    // several letters and an empty name into none, so both count as missing.
    known.insert(name, glyphs == 1);
    return glyphs == 1;
}

QPixmap Icons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    if (!name.isEmpty() && !exists(name))
        qWarning("Unknown icon name: %s", qPrintable(name));
    // A ratio of 0, the default, or below falls back to the application's ratio.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : qGuiApp->devicePixelRatio();
    // Size 24 at ratio 2 gives a 48×48 pixmap, while painting still uses 24 logical units.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (const auto it = drawnIcons().constFind(name); it != drawnIcons().constEnd()) {
        drawIcon(p, *it, size, color);
        return pm;
    }
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(font(size));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pm;
}

QIcon Icons::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    // Two pixmaps, at ratio 1 and 2, so QIcon can pick the sharper one on a high-density screen.
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

QIcon Icons::appIcon()
{
    QIcon icon;
    for (int size : { 32, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/app/app_icon_%1.png").arg(size), QSize(size, size));
    return icon;
}
