#include "pdf_text_extractor.h"

#include "documents/ocr_engine.h"
#include "text/radicals.h"
#include "text/white_space.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace {
using Reason = DocumentTextError::Reason;

[[noreturn]] void fail(Reason reason, const QString &message)
{
    throw DocumentTextError(reason, message);
}

[[noreturn]] void cancelled()
{
    fail(Reason::Cancelled, QStringLiteral("已取消"));
}

QString fromPoppler(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    // Pages without text give a lone form feed; page breaks are ours to place.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).remove(QChar(u'\f'));
}

bool startsLikePdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Readers accept the header anywhere in the first kilobyte (some writers put junk before it).
    return f.read(1024).contains("%PDF-");
}

/// Renders pages that carry no text and reads them with one OCR engine for the document.
class PageReader
{
public:
    QString read(poppler::page &page, const std::function<bool()> &isCancelled)
    {
        // A page is rendered whole in memory: one the size of a wall (a few bytes of PDF can say
        // 19000 pt square) would need gigabytes. No printed page comes near the bound.
        const poppler::rectf box = page.page_rect();
        const double scale = PdfTextExtractor::OcrDpi / 72.0;
        if (!(box.width() * scale * box.height() * scale <= double(PdfTextExtractor::MaxOcrPixels)))
            fail(Reason::Damaged, damagedDocumentText());
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hints(poppler::page_renderer::antialiasing
                                  | poppler::page_renderer::text_antialiasing);
        const poppler::image image
            = renderer.render_page(&page, PdfTextExtractor::OcrDpi, PdfTextExtractor::OcrDpi);
        if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
            return {};
        return m_engine.read(reinterpret_cast<const unsigned char *>(image.const_data()), image.width(),
                             image.height(), image.bytes_per_row(), PdfTextExtractor::OcrDpi, isCancelled);
    }

private:
    OcrEngine m_engine;
};

bool isHan(QChar c)
{
    const char16_t u = c.unicode();
    return c.script() == QChar::Script_Han || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
}
} // namespace

QString PdfTextExtractor::tidyOcrText(const QString &raw)
{
    QStringList lines;
    for (QStringView line : QStringView(raw).split(u'\n')) {
        line = WhiteSpace::trimView(line);
        if (line.isEmpty())
            continue;
        QString out;
        out.reserve(line.size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == u' ' && !out.isEmpty() && isHan(out.back())) {
                qsizetype j = i;
                while (j < line.size() && line[j] == u' ')
                    ++j;
                if (j < line.size() && isHan(line[j])) {
                    i = j - 1;
                    continue;
                }
            }
            out.append(line[i]);
        }
        // An option's "A．" is small at the baseline, and the engine often reads it as a comma
        // ("A，细胞膜…"), which no bank reader takes for an option.
        if (out.size() > 2 && out[0] >= u'A' && out[0] <= u'H' && (out[1] == u'，' || out[1] == u',')
            && isHan(out[2]))
            out[1] = QChar(u'．');
        lines.append(out);
    }
    return lines.join(u'\n');
}

DocumentText PdfTextExtractor::extract(const QString &path, const Hooks &hooks)
{
    static std::once_flag quiet;
    // Poppler reports every repaired syntax error on standard error; the student sees our message.
    std::call_once(quiet,
                   [] { poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr); });

    const QFileInfo info(path);
    if (!info.exists())
        fail(Reason::Unreadable, QStringLiteral("文件不存在"));
    if (info.isDir())
        fail(Reason::Unreadable, QStringLiteral("这是一个文件夹，不是文件"));
    if (!info.isReadable())
        fail(Reason::Unreadable, QStringLiteral("没有读取这个文件的权限"));
    if (!startsLikePdf(path))
        fail(Reason::NotPdf, QStringLiteral("这不是 PDF 文件"));

    const std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!doc)
        fail(Reason::Damaged, damagedDocumentText());
    if (doc->is_locked())
        fail(Reason::Locked, QStringLiteral("PDF 有密码保护，请先在其他应用里去掉密码再导入"));

    const auto isCancelled = [&hooks] { return hooks.isCancelled && hooks.isCancelled(); };
    DocumentText result;
    result.pages = doc->pages();
    // What poppler makes of a file cut short or without a page tree.
    if (result.pages <= 0)
        fail(Reason::Damaged, damagedDocumentText());
    PageReader reader;
    QStringList pages;
    for (int i = 0; i < result.pages; ++i) {
        if (isCancelled())
            cancelled();
        if (hooks.progress)
            hooks.progress(i + 1, result.pages);
        const std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page)
            continue;
        QString text = fromPoppler(page->text());
        if (WhiteSpace::isBlank(text)) {
            text = tidyOcrText(reader.read(*page, hooks.isCancelled));
            result.ocr = result.ocr || !text.isEmpty();
        }
        while (!text.isEmpty() && WhiteSpace::isSpace(text.back().unicode()))
            text.chop(1);
        if (!text.isEmpty())
            pages.append(Radicals::toIdeographs(text));
    }
    result.text = pages.join(u'\n');
    return result;
}
