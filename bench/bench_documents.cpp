// Document text: a long text PDF, and scanned pages read by OCR (a page must stay well under the
// 1-3 s the import promises the student).
#include "bench_ratio.h"
#include "document_fixtures.h"
#include "documents/pdf_text_extractor.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace {

// One temporary directory shared by every fixture; as a function-local static it is made on first
// use and removed when the program exits.
QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

QString questionPage(int page)
{
    // Builds eight numbered questions per page, numbered on across pages: page 2 holds questions 9
    // to 16, since n = (2 - 1) * 8 + i.
    QString text;
    for (int i = 1; i <= 8; ++i) {
        const int n = (page - 1) * 8 + i;
        text += QStringLiteral("%1、下列关于细胞结构的说法中，正确的是（第%2页）\n")
                    .arg(QString::number(n), QString::number(page));
        text += QStringLiteral("A. 细胞膜具有选择透过性 B. 线粒体是有氧呼吸的主要场所\n答案：A\n");
    }
    return text;
}

/// A fixture written once per run.
QString fixture(const QString &name, bool scanned, int pages)
{
    // The file is written only when absent, so the 200-page text PDF is built once per run and
    // each scan size gets a file name of its own.
    const QString path = dir().filePath(name);
    if (!QFile::exists(path)) {
        QStringList texts;
        // Every scanned page repeats the same sample bank, so the recognised text of any one page
        // can be scored against it.
        for (int p = 1; p <= pages; ++p)
            texts.append(scanned ? DocumentFixtures::sampleBank() : questionPage(p));
        const bool ok = scanned ? DocumentFixtures::writeScannedPdf(path, texts)
                                : DocumentFixtures::writeTextPdf(path, texts);
        // An empty path is returned when writing the PDF fails.
        if (!ok)
            return {};
    }
    return path;
}

std::unique_ptr<poppler::document> open(const QString &path)
{
    // Owns the pointer poppler returns, so each iteration frees the document it opened.
    return std::unique_ptr<poppler::document>(poppler::document::load_from_file(path.toStdString()));
}

void BM_ExtractTextPdf(benchmark::State &state)
{
    const QString path = fixture(QStringLiteral("text.pdf"), false, int(state.range(0)));
    for (auto _ : state) {
        const DocumentText d = PdfTextExtractor::extract(path);
        benchmark::DoNotOptimize(d.text.size());
    }
    // pages is a plain counter; per_page inverts the iteration-invariant rate, giving time per
    // page: 200 pages read in 400 ms shows 2 ms.
    state.counters["pages"] = double(state.range(0));
    state.counters["per_page"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: poppler's own text of every page, nothing done with it.
void BM_PopplerTextBaseline(benchmark::State &state)
{
    const QString path = fixture(QStringLiteral("text.pdf"), false, int(state.range(0)));
    for (auto _ : state) {
        const auto doc = open(path);
        size_t bytes = 0;
        // Each page is made, its text converted to UTF-8 and the page freed before the next; only
        // the byte total is kept.
        for (int i = 0; i < doc->pages(); ++i)
            bytes += std::unique_ptr<poppler::page>(doc->create_page(i))->text().to_utf8().size();
        benchmark::DoNotOptimize(bytes);
    }
}

// Scanned pages: render, recognise (the engine starts once per document).
void BM_OcrScannedPages(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QString path = fixture(QStringLiteral("scan-%1.pdf").arg(pages), true, pages);
    double accuracy = 0;
    for (auto _ : state) {
        const DocumentText d = PdfTextExtractor::extract(path);
        // Only the first 1/pages share of the text is scored, as one page's worth since every page
        // holds the same bank; the figure reported is the last iteration's.
        accuracy = DocumentFixtures::characterAccuracy(DocumentFixtures::sampleBank(),
                                                       d.text.left(d.text.size() / pages));
    }
    state.counters["per_page"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["accuracy"] = accuracy;
}

// Baseline: rendering the scanned page at the OCR resolution, without recognition.
void BM_RenderScannedPageBaseline(benchmark::State &state)
{
    const QString path = fixture(QStringLiteral("scan-1.pdf"), true, 1);
    for (auto _ : state) {
        const auto doc = open(path);
        const std::unique_ptr<poppler::page> page(doc->create_page(0));
        poppler::page_renderer r;
        // Gray8 at OcrDpi renders the image recognition would start from, so the ratio against the
        // one-page OCR run leaves recognition and engine start.
        r.set_image_format(poppler::image::format_gray8);
        const poppler::image image
            = r.render_page(page.get(), PdfTextExtractor::OcrDpi, PdfTextExtractor::OcrDpi);
        benchmark::DoNotOptimize(image.const_data());
    }
}

} // namespace

BENCHMARK(BM_ExtractTextPdf)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopplerTextBaseline)->Arg(200)->Unit(benchmark::kMillisecond);
// Three fixed iterations at one and five pages, so a per-page figure can be set beside the
// engine's once-per-document start.
BENCHMARK(BM_OcrScannedPages)->Arg(1)->Arg(5)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderScannedPageBaseline)->Unit(benchmark::kMillisecond);

// Ratio names must match the printed names, suffixes such as /real_time and /iterations:3
// included, or the main finds no mean and skips the ratio.
BENCH_RATIO("BM_ExtractTextPdf/200/real_time", "BM_PopplerTextBaseline/200");
BENCH_RATIO("BM_OcrScannedPages/1/iterations:3/real_time", "BM_RenderScannedPageBaseline");
