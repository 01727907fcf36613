#include "picture_text.h"

#include "documents/ocr_engine.h"
#include "documents/picture_preparation.h"
#include "platform/document_files.h"
#include "text/radicals.h"
#include "text/white_space.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <climits>
#include <cstdlib>
#include <leptonica/allheaders.h>
#include <mutex>

namespace {
using Reason = DocumentTextError::Reason;

[[noreturn]] void fail(Reason reason, const QString &message)
{
    throw DocumentTextError(reason, message);
}

/// One page of one picture.
struct Page
{
    qsizetype picture = 0;
    int page = 0;
};

const l_uint8 *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const l_uint8 *>(data.constData());
}

bool fits(l_int32 width, l_int32 height)
{
    return width > 0 && height > 0 && qint64(width) * height <= PdfTextExtractor::MaxOcrPixels;
}

/// The picture's format from its first bytes, whatever its name says; IFF_UNKNOWN for the
/// formats not taken (Leptonica reads more, some of them, GIF among them, only by decoding all).
l_int32 formatOf(const QByteArray &data)
{
    l_int32 format = IFF_UNKNOWN;
    if (data.size() < 12 || findFileFormatBuffer(bytesOf(data), &format) != 0)
        return IFF_UNKNOWN;
    const bool taken = format == IFF_PNG || format == IFF_JFIF_JPEG || format == IFF_BMP || format == IFF_WEBP
        || L_FORMAT_IS_TIFF(format);
    return taken ? format : IFF_UNKNOWN;
}

/// A BMP's size from its header: Leptonica finds it only by decoding the whole picture.
bool bmpSize(const QByteArray &data, l_int32 &width, l_int32 &height)
{
    // The file header (14 bytes), then the info header's size, width and height.
    // Through a view: its data is never the empty array's, which GCC warns about reading past.
    const QByteArrayView bytes(data);
    if (bytes.size() < 26)
        return false;
    const qint64 w = qFromLittleEndian<qint32>(bytes.data() + 18);
    const qint64 h = qFromLittleEndian<qint32>(bytes.data() + 22);
    // A negative height is a picture stored top row first.
    width = l_int32(std::min<qint64>(std::abs(w), INT_MAX));
    height = l_int32(std::min<qint64>(std::abs(h), INT_MAX));
    return true;
}

/// The orientation a phone camera records in a JPEG's Exif data (1 to 8, 1 when upright or absent):
/// the pixels are stored as the sensor saw them, sideways when the phone was held upright.
int exifOrientation(const QByteArray &jpeg)
{
    const auto u16 = [](const char *p, bool little) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto u32 = [](const char *p, bool little) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const QByteArrayView bytes(jpeg);
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && quint8(bytes[at]) == 0xFF) {
        const quint8 marker = quint8(bytes[at + 1]);
        const qsizetype length = qFromBigEndian<quint16>(bytes.data() + at + 2);
        // Exif comes before the image data; past the frame header there is none.
        if (marker == 0xDA || length < 2 || at + 2 + length > bytes.size())
            return 1;
        const QByteArrayView segment = bytes.sliced(at + 4, length - 2);
        at += 2 + length;
        if (marker != 0xE1 || !segment.startsWith(QByteArrayView("Exif\0\0", 6)) || segment.size() < 14 + 2)
            continue;
        const char *tiff = segment.data() + 6;
        const qsizetype size = segment.size() - 6;
        const bool little = tiff[0] == 'I';
        const quint32 ifd = u32(tiff + 4, little);
        if (quint64(ifd) + 2 > quint64(size))
            return 1;
        const int entries = u16(tiff + ifd, little);
        for (int i = 0; i < entries; ++i) {
            const quint64 entry = quint64(ifd) + 2 + quint64(i) * 12;
            if (entry + 12 > quint64(size))
                return 1;
            if (u16(tiff + entry, little) == 0x0112) {
                const int value = u16(tiff + entry + 8, little);
                return value >= 1 && value <= 8 ? value : 1;
            }
        }
        return 1;
    }
    return 1;
}

/// `pix` turned (and mirrored) upright as Exif `orientation` says.
PixPtr upright(PixPtr pix, int orientation)
{
    // Clockwise quarter turns, then a mirror, for orientations 1 to 8.
    static constexpr int Quarters[] = { 0, 0, 0, 2, 0, 1, 1, 3, 3 };
    static constexpr bool Mirrored[] = { false, false, true, false, true, true, false, true, false };
    if (!pix || orientation <= 1 || orientation > 8)
        return pix;
    if (Quarters[orientation] != 0)
        if (Pix *turned = pixRotateOrth(pix.get(), Quarters[orientation]))
            pix.reset(turned);
    if (Mirrored[orientation]) {
        // Orientation 4 is a mirror top to bottom, the others left to right after the turn.
        Pix *flipped = orientation == 4 ? pixFlipTB(nullptr, pix.get()) : pixFlipLR(nullptr, pix.get());
        if (flipped)
            pix.reset(flipped);
    }
    return pix;
}

void quietLeptonica()
{
    static std::once_flag once;
    // Leptonica reports every file it cannot read on standard error; the student sees our message.
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}
} // namespace

QString PictureText::tooLargeText()
{
    return QStringLiteral("图片尺寸过大（超过 %1 万像素），无法识别")
        .arg(QString::number(PdfTextExtractor::MaxOcrPixels / 10000));
}

QString PictureText::notPictureText()
{
    return QStringLiteral("无法读取这张图片（格式不支持或文件已损坏）");
}

int PictureText::pageCount(const QByteArray &picture)
{
    quietLeptonica();
    const l_int32 format = formatOf(picture);
    if (format == IFF_UNKNOWN)
        return 0;
    if (L_FORMAT_IS_TIFF(format)) {
        int pages = 0;
        for (;; ++pages) {
            l_int32 width = 0;
            l_int32 height = 0;
            if (readHeaderMemTiff(bytesOf(picture), size_t(picture.size()), pages, &width, &height, nullptr,
                                  nullptr, nullptr, nullptr, nullptr)
                != 0)
                break;
            if (pages >= MaxPages)
                fail(Reason::Damaged, damagedDocumentText());
            if (!fits(width, height))
                fail(Reason::Damaged, tooLargeText());
        }
        return pages;
    }
    l_int32 width = 0;
    l_int32 height = 0;
    if (format == IFF_BMP ? !bmpSize(picture, width, height)
                          : pixReadHeaderMem(bytesOf(picture), size_t(picture.size()), nullptr, &width,
                                             &height, nullptr, nullptr, nullptr)
                != 0)
        return 0;
    if (!fits(width, height))
        fail(Reason::Damaged, tooLargeText());
    return 1;
}

PixPtr PictureText::decode(const QByteArray &picture, int page)
{
    quietLeptonica();
    const l_int32 format = formatOf(picture);
    if (L_FORMAT_IS_TIFF(format))
        return PixPtr(pixReadMemTiff(bytesOf(picture), size_t(picture.size()), page));
    if (page != 0)
        return nullptr;
    PixPtr pix(pixReadMem(bytesOf(picture), size_t(picture.size())));
    return format == IFF_JFIF_JPEG ? upright(std::move(pix), exifOrientation(picture)) : std::move(pix);
}

bool PictureText::handles(const QString &path)
{
    return DocumentFiles::kindOf(path) == DocumentFiles::Kind::Picture;
}

DocumentText PictureText::extract(const QString &path, const Hooks &hooks, Preparation preparation)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail(Reason::Unreadable, QStringLiteral("文件不存在"));
    if (info.isDir())
        fail(Reason::Unreadable, QStringLiteral("这是一个文件夹，不是文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(Reason::Unreadable, QStringLiteral("没有读取这个文件的权限"));
    // The size a pipe or device reports is no bound: read one byte more than allowed and see.
    const QByteArray data = file.read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes)
        fail(Reason::Damaged, damagedDocumentText());
    return extract(QList<QByteArray> { data }, hooks, preparation, false);
}

DocumentText PictureText::extract(const QList<QByteArray> &pictures, const Hooks &hooks,
                                  Preparation preparation, bool skipUnknown)
{
    QList<Page> pages;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const int count = pageCount(pictures[i]);
        if (count == 0 && !skipUnknown)
            fail(Reason::Damaged, notPictureText());
        if (pages.size() + count > MaxPages)
            fail(Reason::Damaged, damagedDocumentText());
        for (int page = 0; page < count; ++page)
            pages.append({ i, page });
    }

    const auto isCancelled = [&hooks] { return hooks.isCancelled && hooks.isCancelled(); };
    DocumentText result;
    result.pages = int(pages.size());
    OcrEngine engine;
    QStringList texts;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (isCancelled())
            fail(Reason::Cancelled, QStringLiteral("已取消"));
        if (hooks.progress)
            hooks.progress(int(i + 1), result.pages);
        const PixPtr pix = decode(pictures[pages[i].picture], pages[i].page);
        if (!pix) {
            if (skipUnknown)
                continue;
            fail(Reason::Damaged, notPictureText());
        }
        // Icons and rules hold no text worth a page.
        if (pixGetWidth(pix.get()) < 16 || pixGetHeight(pix.get()) < 16)
            continue;
        const PixPtr ready = preparation == Preparation::Photo
            ? PicturePreparation::prepare(pix.get(), PdfTextExtractor::MaxOcrPixels)
            : PicturePreparation::toGrey(pix.get());
        if (!ready)
            continue;
        QString text = PdfTextExtractor::tidyOcrText(
            engine.read(ready.get(), PicturePreparation::Dpi, hooks.isCancelled));
        if (!text.isEmpty())
            texts.append(Radicals::toIdeographs(text));
    }
    result.text = texts.join(u'\n');
    result.ocr = !result.text.isEmpty();
    return result;
}
