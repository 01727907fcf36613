// The paste import with a whole bank in its box: the preview that builds one editable card per
// question, and the import that stores them. Runs offscreen.
#include "bench_ratio.h"
#include "screens/text_paste_import_screen.h"
#include "text/paste_import.h"
#include "text/txt_parser_service.h"

#include <QApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

QString bank(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i) {
        if (i % 2)
            text += QStringLiteral(
                        "%1、下列关于细胞结构的说法中，正确的是（第%1题）\nA. 细胞膜具有选择透过性\n"
                        "B. 线粒体是有氧呼吸的主要场所\nC. 核糖体没有膜结构\nD. "
                        "中心体只存在于动物细胞中\n答案：B\n")
                        .arg(i);
        else
            text += QStringLiteral("%1、简述光合作用的过程（第%"
                                   "1题）\n答：光反应在类囊体薄膜上进行\n暗反应在叶绿体基质中进行\n")
                        .arg(i);
    }
    return text;
}

// From the press of "解析预览" to the cards laid out.
void BM_PreviewDrafts(benchmark::State &state)
{
    const QString text = bank(int(state.range(0)));
    for (auto _ : state) {
        TextPasteImportScreen screen(text, false);
        screen.resize(480, 860);
        screen.show();
        QCoreApplication::processEvents(); // the preview runs once the screen is shown
        QCoreApplication::processEvents();
        if (screen.draftCount() != state.range(0))
            state.SkipWithError("the preview did not build every draft");
        state.PauseTiming();
        screen.hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Baseline: the same text parsed into drafts, without any widget.
void BM_ParseDraftsBaseline(benchmark::State &state)
{
    const QString text = bank(int(state.range(0)));
    for (auto _ : state) {
        const QList<ImportDraft> drafts = PasteImport::draftsFrom(TxtParserService::parse(text));
        benchmark::DoNotOptimize(drafts.size());
    }
}

} // namespace

BENCHMARK(BM_PreviewDrafts)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseDraftsBaseline)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCH_RATIO("BM_PreviewDrafts/500/real_time", "BM_ParseDraftsBaseline/500");
