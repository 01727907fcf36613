/*
 * Builds test documents and the means to score what is read back from them. It writes PDFs from Qt
 * whose pages hold real text or a full-page greyscale image of text, assembles raw PDF bytes
 * object by object with a cross-reference table, and writes zip archives. It also draws pictures
 * of text, degrades them as a camera would, and scores recognised text against expected text.
 * writeTextPdf, writeScannedPdf and writeMixedPdf all go through writePdf, which reads a "scan:"
 * prefix on each entry to choose the kind of page. writeLockedPdf and hostilePdf lay out their
 * objects the way pdfOf does.
 */
#include "document_fixtures.h"

#include <QBuffer>
#include <QByteArrayList>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// writePdf sets the writer to this resolution, so page coordinates there are in 150 dpi dots: the
// 110 and 120 margins are about 0.73 and 0.8 inch.
constexpr int ScanDpi = 150;

// Latin first, as the app sets its fonts: Qt writes no character map for the digits of Noto Sans
// CJK, so a PDF written with it alone has question numbers that no reader can extract.
QFont pageFont(int pixelSize)
{
    QFont f;
    f.setFamilies(
        { QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC") });
    f.setPixelSize(pixelSize);
    return f;
}

QImage scannedImage(const QString &text)
{
    // An A4 page at 150 dpi, as a phone scanner app saves it.
    QImage image(1240, 1754, QImage::Format_Grayscale8);
    // The 1240 × 1754 size is 8.27 × 11.69 inches times 150. Filling with white matters because a
    // newly constructed QImage holds uninitialised pixels.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(pageFont(34));
    p.setPen(Qt::black);
    p.drawText(image.rect().adjusted(110, 120, -110, -120), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               text);
    return image;
}

// Returns false when the painter cannot begin on the writer, or when ending the painter fails.
bool writePdf(const QString &path, const QStringList &pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(ScanDpi);
    QPainter p;
    if (!p.begin(&writer))
        return false;
    const QRect page(0, 0, writer.width(), writer.height());
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The writer already has its first page when painting begins, so newPage is called only
        // between entries; calling it for the first entry would leave a blank page at the front.
        if (i > 0)
            writer.newPage();
        const QString &entry = pages[i];
        if (entry.startsWith(QLatin1String("scan:"))) {
            // mid(5) drops the five-character "scan:" prefix. drawImage stretches the image to
            // fill the whole page rectangle.
            p.drawImage(page, scannedImage(entry.mid(5)));
        } else if (!entry.isEmpty()) {
            p.setFont(pageFont(22));
            p.drawText(page.adjusted(110, 120, -110, -120), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       entry);
        }
    }
    return p.end();
}

} // namespace

// Full-width forms U+FF01 to U+FF5E are folded by subtracting 0xFEE0, so "？" (U+FF1F) becomes "?"
// (U+003F) and "１" becomes "1". The ideographic space U+3000 is outside that range, but isSpace is
// true for it, so it is dropped.
QString DocumentFixtures::comparable(const QString &s)
{
    QString out;
    for (QChar c : s) {
        if (c.isSpace())
            continue;
        // Recognition gives ASCII "?" and ":" where the page has "？" and "：".
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFEE0));
        out.append(c);
    }
    return out;
}

QString DocumentFixtures::sampleBank()
{
    return QStringLiteral("1、中国的首都是哪座城市？\n"
                          "A. 上海\nB. 北京\nC. 广州\nD. 长沙\n"
                          "答案：B\n"
                          "2、简述实事求是的内涵\n"
                          "答：从实际出发，理论联系实际，长期坚持。\n"
                          "3、我国的根本政治制度是什么？\n"
                          "答案：人民代表大会制度");
}

bool DocumentFixtures::writeTextPdf(const QString &path, const QStringList &pages)
{
    for (const QString &page : pages) {
        if (page.startsWith(QLatin1String("scan:")))
            return false;
    }
    return writePdf(path, pages);
}

bool DocumentFixtures::writeScannedPdf(const QString &path, const QStringList &pages)
{
    QStringList scans;
    for (const QString &page : pages)
        scans.append(QStringLiteral("scan:") + page);
    return writePdf(path, scans);
}

bool DocumentFixtures::writeMixedPdf(const QString &path, const QStringList &pages)
{
    return writePdf(path, pages);
}

bool DocumentFixtures::writeLockedPdf(const QString &path)
{
    // Written by hand: Qt cannot encrypt. Readers try the empty user password first; these /O and
    // /U entries accept none, so a reader must ask for one.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Filter /Standard /V 1 /R 2 /P -44 /O <" + QByteArray(64, 'a') + "> /U <" + QByteArray(64, 'b')
            + "> >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Objects are numbered from 1 in list order, so /Root 1 0 R in the trailer is the catalog and
    // /Encrypt 4 0 R is the security dictionary. Each offset is the byte where the "N 0 obj" line
    // starts.
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // startxref must name the byte where "xref" begins, so the size is read before the table is
    // appended.
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R /Encrypt 4 0 R /ID [<0123456789abcdef0123456789abcdef> "
          "<0123456789abcdef0123456789abcdef>] >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return writeFile(path, pdf);
}

// Uses the same layout as writeLockedPdf but without /Encrypt or /ID. "%PDF-1.4\n" is 9 bytes, so
// object 1 always sits at offset 9; for two objects the trailer says /Size 3, counting the free
// entry 0.
QByteArray DocumentFixtures::pdfOf(const QList<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

namespace {
QByteArray streamOf(const QByteArray &data, const QByteArray &dictionary = {})
{
    // /Length counts the data bytes only; the line breaks after "stream" and before "endstream"
    // are outside the count, as the format measures it.
    return "<< /Length " + QByteArray::number(data.size()) + " " + dictionary + " >>\nstream\n" + data
        + "\nendstream";
}

QByteArray formOf(const QByteArray &drawing, int drawn)
{
    // A form on a 600 × 800 box whose only resource, /X, is object number `drawn`, so every "/X
    // Do" in the drawing paints that object.
    return streamOf(drawing,
                    "/Type /XObject /Subtype /Form /BBox [0 0 600 800] /Resources << /XObject << /X "
                        + QByteArray::number(drawn) + " 0 R >> >>");
}
} // namespace

QByteArray DocumentFixtures::hostilePdf(HostilePdf kind)
{
    const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const QByteArray onePage = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const QByteArray pageDrawingForm = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] "
                                       "/Resources << /XObject << /X 5 0 R >> >> /Contents 4 0 R >>";
    switch (kind) {
    case HostilePdf::NestedForms:
    case HostilePdf::Truncated: {
        constexpr int Depth = 12;
        // Objects 1 to 4 are the catalog, the page tree, the page and its content stream, and the
        // content stream paints /X, which is object 5. The forms then fill objects 5 to 16.
        QList<QByteArray> objects { catalog, onePage, pageDrawingForm, streamOf("/X Do") };
        QByteArrayList draws;
        for (int i = 0; i < 8; ++i)
            draws.append("q 1 0 0 1 1 1 cm /X Do Q");
        for (int i = 0; i < Depth; ++i)
            objects.append(formOf(draws.join(' '), i + 1 < Depth ? 5 + i + 1 : 5));
        const QByteArray pdf = pdfOf(objects);
        // The cross-reference table and trailer come last, so keeping the first third of the bytes
        // always loses them.
        return kind == HostilePdf::Truncated ? pdf.left(pdf.size() / 3) : pdf;
    }
    case HostilePdf::SelfReferencingForm:
        // Object 5 names itself as /X and paints it twice, so following form references never
        // reaches a form that has none.
        return pdfOf({ catalog, onePage, pageDrawingForm, streamOf("/X Do"), formOf("/X Do /X Do", 5) });
    case HostilePdf::HugeBlankPage:
        // 19000 pt is about 264 inches; at 150 dpi that is about 39583 px a side, roughly 1.6 ×
        // 10^9 pixels.
        return pdfOf({ catalog, onePage, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 19000 19000] >>" });
    case HostilePdf::NoPages:
        return pdfOf({ catalog, "<< /Type /Pages /Kids [] /Count 0 >>" });
    }
    return {};
}

bool DocumentFixtures::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write fails the same way a failed open does; the file is closed when f goes out of
    // scope.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString DocumentFixtures::writeInto(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

// Scores the longest common subsequence of the two normalised strings divided by the expected
// length, keeping only two rows of the table. Extra characters in `actual` cost nothing: "答案B"
// against "答B" scores 2/3, and against "答案XB" it scores 1.0.
double DocumentFixtures::characterAccuracy(const QString &expected, const QString &actual)
{
    // Longest common subsequence over characters.
    const QString a = comparable(expected);
    const QString b = comparable(actual);
    // Nothing expected counts as fully read, which also keeps the division below from dividing by
    // zero.
    if (a.isEmpty())
        return 1.0;
    std::vector<int> prev(size_t(b.size()) + 1, 0);
    std::vector<int> cur(prev.size(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            cur[size_t(j)] = a[i - 1] == b[j - 1] ? prev[size_t(j - 1)] + 1
                                                  : std::max(prev[size_t(j)], cur[size_t(j - 1)]);
        // cur[0] is never written and stays 0, so column zero is correct in both buffers after
        // every swap. After the last swap, prev holds the final row.
        std::swap(prev, cur);
    }
    return double(prev[size_t(b.size())]) / double(a.size());
}

QImage DocumentFixtures::textPicture(const QString &text, const QString &family, int pixelSize, int width)
{
    QFont font;
    font.setFamilies({ QStringLiteral("DejaVu Sans"), family });
    font.setPixelSize(pixelSize);
    const int margin = pixelSize * 2;
    // The 100000 px height only gives the measurement room, so the text is never cut short. With
    // pixelSize 20 the margin is 40 and the text is wrapped to width − 80.
    const QRect box(margin, margin, width - 2 * margin, 100000);
    QImage measure(1, 1, QImage::Format_RGB32);
    QRect used;
    {
        QPainter p(&measure);
        p.setFont(font);
        used = p.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    // The height is the bottom of the measured text plus one margin, so the picture ends just
    // below the last line.
    QImage image(width, used.bottom() + margin, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor(20, 20, 30));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return image;
}

namespace {
/// One pass of a box blur along rows, then along columns, of a grey image.
QImage boxBlur(const QImage &grey, int radius)
{
    if (radius <= 0)
        return grey;
    QImage out = grey;
    const int w = grey.width();
    const int h = grey.height();
    // A window of 2·radius+1 samples slides along each line: the sample entering is added and the
    // one leaving is subtracted, so the cost does not depend on the radius. The clamp repeats edge
    // pixels, so with radius 1 the first output is (p0 + p0 + p1) / 3.
    auto pass = [&](const QImage &from, QImage &to, bool rows) {
        const int lines = rows ? h : w;
        const int length = rows ? w : h;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](const QImage &img, int i) -> int {
                i = std::clamp(i, 0, length - 1);
                // Indexing scan lines as bytes requires one byte per pixel, as Format_Grayscale8
                // has.
                return rows ? img.constScanLine(line)[i] : img.constScanLine(i)[line];
            };
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += at(from, i);
            for (int i = 0; i < length; ++i) {
                uchar &target = rows ? to.scanLine(line)[i] : to.scanLine(i)[line];
                target = uchar(sum / (2 * radius + 1));
                sum += at(from, i + radius + 1) - at(from, i - radius);
            }
        }
    };
    // The row pass writes into a copy and the column pass reads that copy, so no pass reads its
    // own output; writing in place would feed blurred values back into the window.
    QImage middle = grey;
    pass(grey, middle, true);
    pass(middle, out, false);
    return out;
}
} // namespace

QByteArray DocumentFixtures::photographed(const QImage &page, const PhotoDefects &d)
{
    // The page turned on a white desk, seen by a camera of lower resolution.
    QTransform turn;
    // Converting to ARGB32 first makes the corners that the grown, rotated image uncovers
    // transparent, so the desk colour painted underneath shows through.
    turn.rotate(d.degrees);
    const QImage turned
        = page.convertToFormat(QImage::Format_ARGB32).transformed(turn, Qt::SmoothTransformation);
    // The corners the turn uncovers show the desk, not black.
    QImage photo(turned.size(), QImage::Format_RGB32);
    photo.fill(QColor(235, 232, 225));
    {
        QPainter p(&photo);
        p.drawImage(0, 0, turned);
    }
    // Each side keeps at least one pixel, so a very small scale cannot give an empty image.
    if (d.scale != 1.0)
        photo = photo.scaled(std::max(1, int(photo.width() * d.scale)),
                             std::max(1, int(photo.height() * d.scale)), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    // Blur is applied after scaling, so its radius is in the camera's pixels. lround makes 1.4
    // blur with radius 1 and 1.5 with radius 2.
    QImage grey = boxBlur(photo.convertToFormat(QImage::Format_Grayscale8), int(std::lround(d.blur)));

    // Light falling off from one corner, and sensor noise.
    QRandomGenerator random(7);
    const double diagonal = std::hypot(grey.width(), grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Light is full at the top-left pixel. Near the opposite corner hypot(x, y) approaches
            // the diagonal, so lighting 0.6 leaves a factor of about 0.4.
            const double light = 1.0 - d.lighting * std::hypot(x, y) / diagonal;
            int v = int(row[x] * light);
            if (d.noise > 0)
                v += int(random.bounded(2 * d.noise + 1)) - d.noise;
            row[x] = uchar(std::clamp(v, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Only a negative quality selects PNG; 0 still writes a JPEG.
    if (d.jpegQuality >= 0)
        grey.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", d.jpegQuality);
    else
        grey.save(&buffer, "PNG");
    return bytes;
}

// Entries are added in list order, and each is closed before the next opens. Opening the archive
// or an entry can fail and return false at once; otherwise the result is QuaZip's error state
// after the archive is closed.
bool DocumentFixtures::writeZip(const QString &path, const Parts &parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &[name, bytes] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return false;
        file.write(bytes);
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}
