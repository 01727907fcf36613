#include "pdf_text_extractor.h"

#include "text/radicals.h"
#include "text/white_space.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#if defined(_OPENMP)
#include <omp.h>
#endif

#include <memory>
#include <mutex>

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

/// Tesseract's language data: next to the program when it ships its own (Windows), else where
/// the system installed it.
QByteArray tessdataDir()
{
    if (!qEnvironmentVariableIsEmpty("TESSDATA_PREFIX") || !QCoreApplication::instance())
        return {};
    const QDir bundled(QCoreApplication::applicationDirPath() + QStringLiteral("/tessdata"));
    if (bundled.exists(QStringLiteral("%1.traineddata").arg(QLatin1String(PdfTextExtractor::OcrLanguage))))
        return QFile::encodeName(bundled.absolutePath());
    return {};
}

/// One Tesseract engine for the pages of one document, started on the first page that needs it.
class PageReader
{
public:
    QString read(poppler::page &page, const std::function<bool()> &isCancelled)
    {
        start();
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
        m_api.SetImage(reinterpret_cast<const unsigned char *>(image.const_data()), image.width(),
                       image.height(), 1, image.bytes_per_row());
        m_api.SetSourceResolution(PdfTextExtractor::OcrDpi);

        tesseract::ETEXT_DESC monitor;
        monitor.cancel_this = const_cast<std::function<bool()> *>(&isCancelled);
        monitor.cancel = [](void *hook, int) {
            const auto &f = *static_cast<const std::function<bool()> *>(hook);
            return f && f();
        };
        const int failed = m_api.Recognize(&monitor);
        if (isCancelled && isCancelled())
            cancelled();
        if (failed != 0)
            return {};
        const std::unique_ptr<char[]> text(m_api.GetUTF8Text());
        m_api.Clear();
        return text ? QString::fromUtf8(text.get()) : QString();
    }

private:
    void start()
    {
        if (m_started)
            return;
#if defined(_OPENMP)
        // What OMP_THREAD_LIMIT=1 does, for this thread only: the environment variable is read when
        // the OpenMP runtime loads, long before main(). Tesseract's parallel loops otherwise start
        // more threads than there are cores and run three times slower.
        omp_set_max_active_levels(0);
#endif
        const QByteArray dir = tessdataDir();
        if (m_api.Init(dir.isEmpty() ? nullptr : dir.constData(), PdfTextExtractor::OcrLanguage,
                       tesseract::OEM_LSTM_ONLY)
            != 0)
            fail(Reason::OcrUnavailable,
                 QStringLiteral("缺少中文文字识别数据（tesseract-ocr-chi-sim），无法识别扫描页"));
        // Mode 6, one uniform block: keeps two-column option rows in reading order.
        m_api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        m_api.SetVariable("debug_file", QFile::encodeName(QProcess::nullDevice()).constData());
        m_started = true;
    }

    tesseract::TessBaseAPI m_api;
    bool m_started = false;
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
