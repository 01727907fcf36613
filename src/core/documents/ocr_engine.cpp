#include "ocr_engine.h"

#include "documents/pdf_text_extractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#if defined(_OPENMP)
#include <omp.h>
#endif

namespace {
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
} // namespace

struct OcrEngine::Api
{
    tesseract::TessBaseAPI api;
    bool started = false;
};

OcrEngine::OcrEngine()
    : m_api(std::make_unique<Api>())
{ }

OcrEngine::~OcrEngine() = default;

void OcrEngine::start()
{
    if (m_api->started)
        return;
#if defined(_OPENMP)
    // What OMP_THREAD_LIMIT=1 does, for this thread only: the environment variable is read when
    // the OpenMP runtime loads, long before main(). Tesseract's parallel loops otherwise start
    // more threads than there are cores and run three times slower.
    omp_set_max_active_levels(0);
#endif
    const QByteArray dir = tessdataDir();
    if (m_api->api.Init(dir.isEmpty() ? nullptr : dir.constData(), PdfTextExtractor::OcrLanguage,
                        tesseract::OEM_LSTM_ONLY)
        != 0)
        throw DocumentTextError(
            DocumentTextError::Reason::OcrUnavailable,
            QStringLiteral("缺少中文文字识别数据（tesseract-ocr-chi-sim），无法识别扫描页"));
    // Mode 6, one uniform block: keeps two-column option rows in reading order.
    m_api->api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    m_api->api.SetVariable("debug_file", QFile::encodeName(QProcess::nullDevice()).constData());
    m_api->started = true;
}

QString OcrEngine::read(const unsigned char *grey, int width, int height, int bytesPerRow, int dpi,
                        const std::function<bool()> &isCancelled)
{
    start();
    m_api->api.SetImage(grey, width, height, 1, bytesPerRow);
    m_api->api.SetSourceResolution(dpi);
    return recognise(isCancelled);
}

QString OcrEngine::read(Pix *image, int dpi, const std::function<bool()> &isCancelled)
{
    start();
    m_api->api.SetImage(image);
    m_api->api.SetSourceResolution(dpi);
    return recognise(isCancelled);
}

QString OcrEngine::recognise(const std::function<bool()> &isCancelled)
{
    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = const_cast<std::function<bool()> *>(&isCancelled);
    monitor.cancel = [](void *hook, int) {
        const auto &f = *static_cast<const std::function<bool()> *>(hook);
        return f && f();
    };
    const int failed = m_api->api.Recognize(&monitor);
    if (isCancelled && isCancelled()) {
        m_api->api.Clear();
        throw DocumentTextError(DocumentTextError::Reason::Cancelled, QStringLiteral("已取消"));
    }
    if (failed != 0) {
        m_api->api.Clear();
        return {};
    }
    const std::unique_ptr<char[]> text(m_api->api.GetUTF8Text());
    m_api->api.Clear();
    return text ? QString::fromUtf8(text.get()) : QString();
}
