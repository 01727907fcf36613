// Pictures read by OCR through the document worker, as the app and the command line read them:
// screenshots and photos in every format the import takes, multi-page scans, Word files that are
// scans, and pictures whose headers claim sizes no page has.
#include "document_fixtures.h"
#include "document_worker.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QtEndian>

#include <leptonica/allheaders.h>

using DocumentFixtures::PhotoDefects;
using Reason = DocumentTextError::Reason;

namespace {
// These font families are passed by name to the fixtures that render the test pictures.
const QString kSans = QStringLiteral("Noto Sans CJK SC");
const QString kSerif = QStringLiteral("Noto Serif CJK SC");

// The expected OCR text of the rendered pages. The multi-page rows join page one and page two with
// a newline.
const QString kPageOne
    = QStringLiteral("1、中国的首都是哪座城市？\nA. 上海\nB. 北京\nC. 广州\nD. 长沙\n答案：B");
const QString kPageTwo = QStringLiteral("2、我国的根本政治制度是什么？\n答案：人民代表大会制度");

// Encodes the image in memory. A quality of −1 leaves the choice to Qt's default for the format.
// If saving fails, the result is empty, which picturesAreReadByOcr checks for.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

/// Qt writes neither WebP nor TIFF here; Leptonica, which reads them for the worker, does.
QByteArray throughLeptonica(const QList<QByteArray> &pngs, int format)
{
    // L_INSERT hands each decoded PIX to the PIXA, so destroying the PIXA at the end frees them
    // all.
    PIXA *pixa = pixaCreate(0);
    for (const QByteArray &png : pngs)
        pixaAddPix(pixa, pixReadMem(reinterpret_cast<const l_uint8 *>(png.constData()), size_t(png.size())),
                   L_INSERT);
    l_uint8 *data = nullptr;
    size_t size = 0;
    // Only the TIFF format writes every picture, as pages of one file. Any other format writes
    // just the first.
    if (format == IFF_TIFF_ZIP) {
        pixaWriteMemMultipageTiff(&data, &size, pixa);
    } else {
        // L_CLONE takes a reference, which must be released on its own before the PIXA is
        // destroyed.
        PIX *pix = pixaGetPix(pixa, 0, L_CLONE);
        pixWriteMem(&data, &size, pix, format);
        pixDestroy(&pix);
    }
    pixaDestroy(&pixa);
    // The bytes are copied into a QByteArray before the buffer Leptonica allocated is released
    // with its own free.
    const QByteArray out(reinterpret_cast<const char *>(data), qsizetype(size));
    lept_free(data);
    return out;
}

// This is the CRC-32 that PNG stores after each chunk, computed bit by bit with the reflected
// polynomial. `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the
// polynomial is XORed in only then.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    // The final inversion matches the starting value of all ones, as the standard CRC requires.
    return ~crc;
}

/// `picture` with its header saying 60000 × 60000 pixels: what a crafted file of a few hundred
/// bytes can claim.
QByteArray claimingHugeSize(QByteArray picture, const QByteArray &format)
{
    // Only the width and height fields are rewritten, and the rest of the picture stays as
    // encoded. 60000 × 60000 is 3.6 billion pixels, far beyond the 48 million the refusal message
    // names.
    if (format == "BMP") {
        // BITMAPINFOHEADER: width and height at 18 and 22, little-endian.
        qToLittleEndian(qint32(60000), picture.data() + 18);
        qToLittleEndian(qint32(60000), picture.data() + 22);
    } else if (format == "PNG") {
        // IHDR's data at 16, its CRC (over type and data) after it.
        qToBigEndian(quint32(60000), picture.data() + 16);
        // The 8-byte signature, 4-byte length and "IHDR" put the width at 16 and the height at 20.
        // The chunk's CRC must be redone, or the file would fail as damaged rather than as too
        // large.
        qToBigEndian(quint32(60000), picture.data() + 20);
        // The CRC covers the 4 type bytes plus the 13 data bytes, which is 17 bytes from offset
        // 12, and it is stored right after them at 29.
        qToBigEndian(crc32(picture.mid(12, 17)), picture.data() + 29);
    } else if (format == "JPG") {
        // The frame header: FF C0, length, precision, height, width.
        const qsizetype sof = picture.indexOf(QByteArray("\xFF\xC0", 2));
        // After the marker come 2 length bytes and 1 precision byte, so the height sits at sof+5
        // and the width at sof+7. quint16 holds 60000.
        qToBigEndian(quint16(60000), picture.data() + sof + 5);
        qToBigEndian(quint16(60000), picture.data() + sof + 7);
    }
    return picture;
}

/// A phone's photo taken upright: the pixels as the sensor saw them (turned a quarter to the left)
/// and an Exif orientation of 6 that says to turn them back.
QByteArray heldUpright(const QByteArray &jpeg)
{
    // Turning the picture −90° gives the sensor's sideways pixels. Re-encoding drops any Exif the
    // photo had.
    QImage sideways = QImage::fromData(jpeg).transformed(QTransform().rotate(-90));
    QByteArray bytes = encoded(sideways, "JPG", 85);
    const QByteArray exif("\xFF\xE1\x00\x22"
                          "Exif\x00\x00"
                          "MM\x00\x2A\x00\x00\x00\x08"
                          "\x00\x01"
                          "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                          "\x00\x00\x00\x00",
                          36);
    // Offset 2 is just past the JPEG start-of-image marker, so the Exif segment is the first one a
    // reader meets.
    return bytes.insert(2, exif);
}

using DocumentFixtures::Parts;
using DocumentFixtures::writeZip;

/// A .docx as a scanning app saves one: a page-sized picture per page, in the order the body
/// places them, which need not be the order of the media's names.
Parts scannedDocx(const QByteArray &first, const QByteArray &second, const QString &caption)
{
    // %1 stands for the relationship id of the picture's media part.
    const QByteArray picture
        = "<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
          "<a:blip r:embed=\"%1\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
          "</wp:inline></w:drawing></w:r></w:p>";
    // The body places rId9 before rId8. The relationships map rId9 to image2.png, which holds the
    // first page, and rId8 to image1.jpeg, which holds the second. Reading in name order would
    // therefore swap the pages.
    const QByteArray body
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
          "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
          "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>"
        + (caption.isEmpty() ? QByteArray() : "<w:p><w:r><w:t>" + caption.toUtf8() + "</w:t></w:r></w:p>")
        + QByteArray(picture).replace("%1", "rId9") + QByteArray(picture).replace("%1", "rId8")
        + "<w:sectPr/></w:body></w:document>";
    // The styles relationship points at a part the package does not contain, as rels may list
    // parts that go unused.
    const QByteArray rels
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/styles\" Target=\"styles.xml\"/>"
          "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/image\" Target=\"media/image1.jpeg\"/>"
          "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/image\" Target=\"media/image2.png\"/>"
          "</Relationships>";
    return { { QStringLiteral("word/document.xml"), body },
             { QStringLiteral("word/_rels/document.xml.rels"), rels },
             { QStringLiteral("word/media/image1.jpeg"), second },
             { QStringLiteral("word/media/image2.png"), first } };
}

// An OpenDocument text scan. content.xml shows Pictures/f3a1.png first, while name order puts
// Pictures/0b7c.png, the second page, first.
Parts scannedOdt(const QByteArray &first, const QByteArray &second)
{
    const QByteArray frame = "<text:p><draw:frame><draw:image xlink:href=\"%1\"/></draw:frame></text:p>";
    const QByteArray content
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
          "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
          "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
          "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>"
        + QByteArray(frame).replace("%1", "Pictures/f3a1.png")
        + QByteArray(frame).replace("%1", "Pictures/0b7c.png")
        + "</office:text></office:body></office:document-content>";
    // The mimetype entry comes first, where OpenDocument packages keep it.
    return { { QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text" },
             { QStringLiteral("content.xml"), content },
             { QStringLiteral("Pictures/0b7c.png"), second },
             { QStringLiteral("Pictures/f3a1.png"), first } };
}
} // namespace

class TestPictureReading : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the bytes under the given name in this test's temporary directory, which is removed
    // with the test object.
    QString write(const QString &name, const QByteArray &bytes)
    {
        return DocumentFixtures::writeInto(m_dir, name, bytes);
    }

private Q_SLOTS:
    // Stops the whole test case at once if the worker program cannot be found, rather than letting
    // every test fail on its own.
    void initTestCase() { QVERIFY(!DocumentWorker::program().isEmpty()); }

    void picturesAreReadByOcr_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The page numbers the progress hook is expected to report, in order.
        QTest::addColumn<QList<int>>("pages");

        const QImage screenshot = DocumentFixtures::textPicture(kPageOne, kSans, 17, 640);
        const QImage page = DocumentFixtures::textPicture(kPageOne, kSerif, 44, 1500);
        const QImage second = DocumentFixtures::textPicture(kPageTwo, kSerif, 44, 1500);
        const QByteArray png = encoded(screenshot, "PNG");
        // The tests pass file names, including Chinese ones and an upper-case extension, so that
        // each form reaches the worker.
        QTest::newRow("screenshot, png") << QStringLiteral("截图.png") << png << kPageOne << QList<int> { 1 };
        QTest::newRow("phone photo: turned, blurred, unevenly lit, jpeg")
            << QStringLiteral("IMG_2041.JPG")
            << DocumentFixtures::photographed(page, PhotoDefects { 3, 1, 0.45, 0.8, 75, 4 }) << kPageOne
            << QList<int> { 1 };
        QTest::newRow("phone held upright: Exif orientation")
            << QStringLiteral("IMG_2042.jpeg")
            << heldUpright(DocumentFixtures::photographed(page, PhotoDefects { -2, 1, 0.3, 0.8, 85, 3 }))
            << kPageOne << QList<int> { 1 };
        QTest::newRow("screenshot, bmp")
            << QStringLiteral("answer.bmp")
            << encoded(QImage(screenshot).convertToFormat(QImage::Format_RGB32), "BMP") << kPageOne
            << QList<int> { 1 };
        QImage dark = screenshot;
        // Inverting gives light text on a dark ground, which the OCR must still read.
        dark.invertPixels();
        QTest::newRow("dark-mode screenshot, webp")
            << QStringLiteral("wechat.webp") << throughLeptonica({ encoded(dark, "PNG") }, IFF_WEBP)
            << kPageOne << QList<int> { 1 };
        QTest::newRow("two-page scan, tiff")
            << QStringLiteral("scan.tif")
            << throughLeptonica({ encoded(page, "PNG"), encoded(second, "PNG") }, IFF_TIFF_ZIP)
            << kPageOne + u'\n' + kPageTwo << QList<int> { 1, 2 };
    }
    void picturesAreReadByOcr()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(QList<int>, pages);
        // An empty fixture would mean an encoder failed, not that the worker misread.
        QVERIFY(!bytes.isEmpty());
        QList<int> progress;
        DocumentWorker::Hooks hooks;
        hooks.progress = [&progress](int page, int) { progress.append(page); };
        DocumentText text;
        try {
            text = DocumentWorker::read(write(name, bytes), hooks);
        } catch (const DocumentTextError &e) {
            // A missing Chinese OCR language skips the test. Any other refusal fails it with the
            // worker's message.
            if (e.reason() == Reason::OcrUnavailable)
                QSKIP("no Chinese OCR data (tesseract-ocr-chi-sim)");
            QFAIL(qPrintable(e.message()));
        }
        const double accuracy = DocumentFixtures::characterAccuracy(expected, text.text);
        // OCR is not exact, so more than 90% character accuracy is required, and the message shows
        // the text that was actually read.
        QVERIFY2(accuracy > 0.9,
                 qPrintable(QStringLiteral("%1: %2").arg(QString::number(accuracy), text.text)));
        QVERIFY(text.ocr);
        QCOMPARE(text.pages, int(pages.size()));
        // Each page must be reported exactly once and in order.
        QCOMPARE(progress, pages);
    }

    // The size is read from the header and the picture refused before a byte of it is decoded:
    // decoding 60000 × 60000 pixels would need gigabytes.
    void picturesClaimingHugeSizesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QImage small = DocumentFixtures::textPicture(kPageTwo, kSans, 16, 300);
        // Each name serves as both Qt's save format and the key that claimingHugeSize switches on.
        // Lower-cased, it gives the names crafted.png, crafted.jpg and crafted.bmp.
        for (const char *format : { "PNG", "JPG", "BMP" }) {
            const QByteArray bytes = claimingHugeSize(encoded(small, format), format);
            QTest::newRow(format) << QStringLiteral("crafted.") + QString::fromLatin1(format).toLower()
                                  << bytes;
        }
    }
    void picturesClaimingHugeSizesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        try {
            // This uses the default hooks and limits, so the refusal comes from the size check and
            // not from a test limit.
            DocumentWorker::read(write(name, bytes));
            QFAIL("a picture of 3.6 billion pixels was read");
        } catch (const DocumentTextError &e) {
            QCOMPARE(e.reason(), Reason::Damaged);
            // The refusal is counted as damage, with its own message naming the pixel limit.
            QCOMPARE(e.message(), QStringLiteral("图片尺寸过大（超过 4800 万像素），无法识别"));
        }
    }

    void filesThatAreNoPictureAreRefused()
    {
        // A chat app's "图片" that is really a web page.
        const QString path = write(QStringLiteral("图片.png"), "<html><body>not found</body></html>");
        try {
            // The content is checked, not the .png extension, and a page that decodes as no
            // picture gets the format message.
            DocumentWorker::read(path);
            QFAIL("read");
        } catch (const DocumentTextError &e) {
            QCOMPARE(e.message(), QStringLiteral("无法读取这张图片（格式不支持或文件已损坏）"));
        }
    }

    // A scan saved as a word processor's file: the pictures are read in the order the body shows
    // them. A document with text of its own keeps it, and its pictures (a diagram) are not read.
    void scannedWordFilesAreReadByOcr_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("ocr");

        // The first page is a PNG and the second is a photographed JPEG, matching the media names
        // scannedDocx gives them.
        const QByteArray first = encoded(DocumentFixtures::textPicture(kPageOne, kSerif, 36, 1240), "PNG");
        const QByteArray second = DocumentFixtures::photographed(
            DocumentFixtures::textPicture(kPageTwo, kSerif, 36, 1240), PhotoDefects { 0, 0, 0, 1, 85, 0 });
        QTest::newRow("docx, pictures out of name order")
            << QStringLiteral("扫描件.docx") << scannedDocx(first, second, {}) << kPageOne + u'\n' + kPageTwo
            << true;
        // A caption of a few words is still read by OCR. The caption comes first, then the pages
        // in body order.
        QTest::newRow("docx with a scanning app's caption")
            << QStringLiteral("scan.docx") << scannedDocx(first, second, QStringLiteral("扫描全能王 创建"))
            << QStringLiteral("扫描全能王 创建\n") + kPageOne + u'\n' + kPageTwo << true;
        QTest::newRow("odt") << QStringLiteral("扫描件.odt") << scannedOdt(first, second)
                             << kPageOne + u'\n' + kPageTwo << true;
        const QString bank
            = QStringLiteral("1、下列哪个是我国的经济特区？如图所示。 A. 深圳 B. 兰州 答案：A");
        // A body with text of its own is returned as that text, and its pictures are not read.
        QTest::newRow("docx with its own text")
            << QStringLiteral("题库.docx") << scannedDocx(first, second, bank) << bank << false;
    }
    void scannedWordFilesAreReadByOcr()
    {
        QFETCH(QString, name);
        QFETCH(Parts, parts);
        QFETCH(QString, expected);
        QFETCH(bool, ocr);
        const QString path = m_dir.filePath(name);
        // The parts become a zip archive under the file's name. The extension tells the worker how
        // to read it.
        QVERIFY(writeZip(path, parts));
        DocumentText text;
        try {
            text = DocumentWorker::read(path);
        } catch (const DocumentTextError &e) {
            if (e.reason() == Reason::OcrUnavailable)
                QSKIP("no Chinese OCR data (tesseract-ocr-chi-sim)");
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(text.ocr, ocr);
        // Text taken straight from the body must match exactly apart from surrounding whitespace.
        if (!ocr) {
            QCOMPARE(text.text.trimmed(), expected);
            return;
        }
        const double accuracy = DocumentFixtures::characterAccuracy(expected, text.text);
        QVERIFY2(accuracy > 0.9,
                 qPrintable(QStringLiteral("%1: %2").arg(QString::number(accuracy), text.text)));
        // In the body's order: the first page's question before the second's.
        QVERIFY2(text.text.indexOf(QStringLiteral("首都"))
                     < text.text.indexOf(QStringLiteral("根本政治制度")),
                 qPrintable(text.text));
    }
};

// QTEST_MAIN makes a GUI application here, which the fixtures need to draw text with fonts.
QTEST_MAIN(TestPictureReading)
#include "tst_picture_reading.moc"
