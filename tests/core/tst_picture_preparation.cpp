// Preparing photos and screenshots for OCR, measured on the prepared picture itself (no
// recognition): the text ends at the height the engine reads best whatever its size and slant,
// the paper is white however the light fell, light-on-dark text is turned round, and a picture
// that is already clean keeps its text.
#include "document_fixtures.h"
#include "documents/picture_preparation.h"
#include "documents/picture_text.h"

#include <QBuffer>
#include <QTest>

#include <leptonica/allheaders.h>

using DocumentFixtures::PhotoDefects;

namespace {
const QString kText = QStringLiteral("1、下列关于细胞膜的叙述，正确的是\nA．细胞膜主要由脂质和蛋白质组成\n"
                                     "B．细胞膜上的糖蛋白与细胞识别有关\nC．以上都对");

PixPtr decoded(const QByteArray &bytes)
{
    return PictureText::pageCount(bytes) == 1 ? PictureText::decode(bytes, 0) : PixPtr();
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The grey that `rank` of the pixels in the rectangle (as shares of the picture) stay below.
int greyAt(Pix *pix, double left, double top, double width, double height, double rank)
{
    BOX *box = boxCreate(l_int32(pixGetWidth(pix) * left), l_int32(pixGetHeight(pix) * top),
                         l_int32(pixGetWidth(pix) * width), l_int32(pixGetHeight(pix) * height));
    PIX *part = pixClipRectangle(pix, box, nullptr);
    l_uint32 value = 0;
    pixGetRankValue(part, 1, float(rank), &value);
    pixDestroy(&part);
    boxDestroy(&box);
    return int(value);
}

int textHeightOf(Pix *prepared)
{
    PIX *ink = pixThresholdToBinary(prepared, 128);
    const int height = PicturePreparation::textHeight(ink);
    pixDestroy(&ink);
    return height;
}
} // namespace

class TestPicturePreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textEndsAtTheHeightOcrReadsBest_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<int>("glyphs"); // the characters' height in pixels as drawn
        const QString sans = QStringLiteral("Noto Sans CJK SC");
        const QString serif = QStringLiteral("Noto Serif CJK SC");
        QTest::newRow("small screenshot") << png(DocumentFixtures::textPicture(kText, sans, 13, 520)) << 13;
        QTest::newRow("page at the right size")
            << png(DocumentFixtures::textPicture(kText, serif, 30, 1100)) << 30;
        QTest::newRow("close-up photo, turned 4 degrees") << DocumentFixtures::photographed(
            DocumentFixtures::textPicture(kText, serif, 96, 3200), PhotoDefects { 4, 2, 0.3, 1, 80, 3 })
                                                          << 96;
        QTest::newRow("dark-mode screenshot") << [&sans] {
            QImage dark = DocumentFixtures::textPicture(kText, sans, 15, 600);
            dark.invertPixels();
            return png(dark);
        }() << 15;
    }
    void textEndsAtTheHeightOcrReadsBest()
    {
        QFETCH(QByteArray, picture);
        const PixPtr source = decoded(picture);
        QVERIFY(source);
        const PixPtr prepared = PicturePreparation::prepare(source.get(), 48'000'000);
        QVERIFY(prepared);
        QCOMPARE(pixGetDepth(prepared.get()), 8);
        const int height = textHeightOf(prepared.get());
        QVERIFY2(height >= PicturePreparation::TextHeight * 3 / 4
                     && height <= PicturePreparation::TextHeight * 5 / 4,
                 qPrintable(QString::number(height)));
        // Paper is white (dark mode turned round), and ink remains.
        QVERIFY(greyAt(prepared.get(), 0, 0, 1, 1, 0.5) > 240);
        QVERIFY(greyAt(prepared.get(), 0, 0, 1, 1, 0.01) < 100);
    }

    // A photo whose far corner gets a third of the light of the near one: after preparing, the
    // paper is as white in the one as in the other.
    void unevenLightBecomesEvenPaper()
    {
        const QByteArray photo = DocumentFixtures::photographed(
            DocumentFixtures::textPicture(kText, QStringLiteral("Noto Sans CJK SC"), 40, 1400),
            PhotoDefects { 0, 1, 0.65, 1, 85, 4 });
        const PixPtr source = decoded(photo);
        QVERIFY(source);
        const PixPtr grey = PicturePreparation::toGrey(source.get());
        // The paper's grey: the brighter half of each corner's pixels.
        const int nearBefore = greyAt(grey.get(), 0, 0, 0.2, 0.2, 0.75);
        const int farBefore = greyAt(grey.get(), 0.8, 0.8, 0.2, 0.2, 0.75);
        QVERIFY2(
            nearBefore - farBefore > 60,
            qPrintable(QStringLiteral("%1 %2").arg(QString::number(nearBefore), QString::number(farBefore))));
        const PixPtr prepared = PicturePreparation::prepare(source.get(), 48'000'000);
        const int nearAfter = greyAt(prepared.get(), 0, 0, 0.2, 0.2, 0.75);
        const int farAfter = greyAt(prepared.get(), 0.8, 0.8, 0.2, 0.2, 0.75);
        QVERIFY2(
            nearAfter > 240 && farAfter > 240,
            qPrintable(QStringLiteral("%1 %2").arg(QString::number(nearAfter), QString::number(farAfter))));
    }

    // The scale never takes a picture past the bound the caller gives.
    void staysWithinThePixelBound()
    {
        const PixPtr source
            = decoded(png(DocumentFixtures::textPicture(kText, QStringLiteral("Noto Sans CJK SC"), 10, 400)));
        QVERIFY(source);
        const qint64 bound = qint64(pixGetWidth(source.get())) * pixGetHeight(source.get()) * 2;
        const PixPtr prepared = PicturePreparation::prepare(source.get(), bound);
        QVERIFY(qint64(pixGetWidth(prepared.get())) * pixGetHeight(prepared.get()) <= bound);
        QVERIFY(pixGetWidth(prepared.get()) > pixGetWidth(source.get()));
    }
};

QTEST_MAIN(TestPicturePreparation)
#include "tst_picture_preparation.moc"
