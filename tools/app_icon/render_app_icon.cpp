// Draws the app icon once and writes it both as the scalable SVG and as the PNG sizes of the
// hicolor theme, so the two can never drift apart. The outputs are committed; rerun after a
// change to the drawing:
//   cmake --build build --target render_app_icon && build/tools/app_icon/render_app_icon packaging/icons
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// Builds one list of filled shapes in a 256-unit canvas, then hands the same list to two writers.
// The SVG writer turns each path into path data, and the PNG painter scales the paths to each
// pixel size. Only the background shape is flagged as a gradient, and each writer gives it its own
// identical two-stop ramp. main stops at the first folder, file or image that fails, returning 1;
// a wrong argument count returns 2.
constexpr int kCanvas = 256;

// When gradient is true, both writers ignore fill.
struct Shape
{
    QPainterPath path;
    QColor fill;
    bool gradient = false; // the background: teal, lighter at the top
};

// Mirroring about the canvas width keeps the spine at x 128; for the right page x(52) becomes 204.
QPainterPath page(bool left)
{
    // One page of an open book, drawn for the left side and mirrored for the right.
    const auto x = [left](qreal v) { return left ? v : kCanvas - v; };
    QPainterPath p;
    p.moveTo(x(128), 92);
    p.cubicTo(x(108), 78, x(80), 74, x(52), 80);
    p.lineTo(x(52), 178);
    p.cubicTo(x(80), 172, x(108), 176, x(128), 190);
    p.closeSubpath();
    return p;
}

std::vector<Shape> drawing()
{
    std::vector<Shape> shapes;
    QPainterPath background;
    // Inset 16 on each side, so the background spans 16 to 240, the same span the PNG gradient
    // runs over.
    background.addRoundedRect(QRectF(16, 16, 224, 224), 52, 52);
    shapes.push_back({ background, QColor(0x00, 0x96, 0x88), true });
    shapes.push_back({ page(true), QColor(0xFF, 0xFF, 0xFF) });
    shapes.push_back({ page(false), QColor(0xE0, 0xF2, 0xF1) });

    // Lines of text on the left page.
    for (int i = 0; i < 3; ++i) {
        QPainterPath line;
        // Three bars at y 102, 122 and 142, each 8 tall and 46 wide.
        line.addRoundedRect(QRectF(66, 102 + i * 20, 46, 8), 4, 4);
        shapes.push_back({ line, QColor(0x80, 0xCB, 0xC4) });
    }

    // The orange badge with a check: an item remembered.
    QPainterPath badge;
    badge.addEllipse(QPointF(184, 176), 34, 34);
    shapes.push_back({ badge, QColor(0xFF, 0x98, 0x00) });
    // A closed outline of six points gives the check a stroke width without using a pen.
    QPainterPath check;
    check.moveTo(166, 177);
    check.lineTo(179, 190);
    check.lineTo(203, 164);
    check.lineTo(196, 157);
    check.lineTo(179, 176);
    check.lineTo(173, 170);
    check.closeSubpath();
    shapes.push_back({ check, QColor(0xFF, 0xFF, 0xFF) });
    return shapes;
}

// Four significant digits keep the path data short; 52.3456 would be written as 52.35.
QString svgPath(const QPainterPath &path)
{
    QString d;
    QTextStream out(&d);
    out.setRealNumberPrecision(4);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out << 'M' << e.x << ' ' << e.y;
            break;
        case QPainterPath::LineToElement:
            out << 'L' << e.x << ' ' << e.y;
            break;
        case QPainterPath::CurveToElement: {
            // A curve is stored as three elements: this first control point, then two data
            // elements for the second control point and the end point.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out << 'C' << e.x << ' ' << e.y << ' ' << c2.x << ' ' << c2.y << ' ' << end.x << ' ' << end.y;
            // Skips the two data elements just written, so the data case below is only a
            // fallthrough guard.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    out << 'Z';
    return d;
}

bool writeSvg(const QString &file, const std::vector<Shape> &shapes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    // With the default bounding-box units, y from 0 to 1 stretches the gradient over the
    // background's own 16 to 240 extent, matching render().
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <defs><linearGradient id=\"bg\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        << "<stop offset=\"0\" stop-color=\"#26a69a\"/><stop offset=\"1\" stop-color=\"#00796b\"/>"
        << "</linearGradient></defs>\n";
    for (const Shape &s : shapes) {
        const QString fill = s.gradient ? QStringLiteral("url(#bg)") : s.fill.name();
        out << "  <path fill=\"" << fill << "\" d=\"" << svgPath(s.path) << "\"/>\n";
    }
    out << "</svg>\n";
    // Write errors are read here, before the file closes when f goes out of scope.
    return f.error() == QFile::NoError;
}

QImage render(int size, const std::vector<Shape> &shapes)
{
    // A transparent premultiplied image keeps the pixels outside the rounded corners clear.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For 16 px the factor is 0.0625, so the 52-unit corner radius becomes 3.25 px.
    p.scale(qreal(size) / kCanvas, qreal(size) / kCanvas);
    p.setPen(Qt::NoPen);
    for (const Shape &s : shapes) {
        if (s.gradient) {
            // Given in canvas units, because the painter is already scaled.
            QLinearGradient g(0, 16, 0, 240);
            g.setColorAt(0, QColor(0x26, 0xA6, 0x9A));
            g.setColorAt(1, QColor(0x00, 0x79, 0x6B));
            p.setBrush(g);
        } else {
            p.setBrush(s.fill);
        }
        p.drawPath(s.path);
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object exists, so rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_app_icon OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const std::vector<Shape> shapes = drawing();
    const QString scalable = root.filePath(QStringLiteral("hicolor/scalable/apps"));
    if (!QDir().mkpath(scalable) || !writeSvg(scalable + QStringLiteral("/com.solvane.Tarnvik.svg"), shapes))
        return 1;
    for (int size : { 16, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString folder = root.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        if (!QDir().mkpath(folder) || !render(size, shapes).save(folder + QStringLiteral("/com.solvane.Tarnvik.png")))
            return 1;
    }
    return 0;
}
