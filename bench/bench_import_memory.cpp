// Peak memory of importing a bank of 1,000,000 questions (`tarnvik-cli import`, which reads the
// parser's questions and stores them a batch at a time), beside reading the same text alone (the
// floor) and the whole-list import (parse all, convert all, store all) it replaced; then the same
// with --tolerant, and a paper laid out as exams print it, which the bank reader takes apart. Each
// runs in a child process of its own; the figure is the child's peak resident set, from wait4().
#include "store/database_service.h"
#include "text/paste_import.h"
#include "text/text_file.h"
#include "text/txt_parser_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int Questions = 1'000'000;

/// The bank on disk once per run: short questions, so that a million stay under the text limit.
const QString &bankFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bank.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        QByteArray chunk;
        for (int i = 1; i <= Questions; ++i) {
            const QByteArray n = QByteArray::number(i);
            chunk += n + "、题干" + n + "是什么\n答案：甲" + n + "\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        return file;
    }();
    return path;
}

/// Runs `work` in a child process; its peak resident set in MiB, or -1 when it failed.
double peakMiBOf(const std::function<int()> &work)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work());
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void report(benchmark::State &state, double peak)
{
    if (peak < 0)
        state.SkipWithError("the child failed");
    state.counters["peak_MiB"] = peak;
}

// The floor: the bank's text read and decoded, nothing else.
void BM_ReadBankText(benchmark::State &state)
{
    const QString file = bankFile();
    for (auto _ : state)
        report(state, peakMiBOf([&file] { return TextFile::read(file).isEmpty() ? 1 : 0; }));
}
BENCHMARK(BM_ReadBankText)->Unit(benchmark::kSecond)->Iterations(1);

// What the import did before: every question parsed, converted and stored as one list.
void BM_ImportWholeList(benchmark::State &state)
{
    const QString file = bankFile();
    for (auto _ : state) {
        QTemporaryDir data;
        report(state, peakMiBOf([&] {
                   DatabaseService &store = DatabaseService::instance();
                   store.open(data.filePath(QStringLiteral("bank.db")));
                   const QString text = TextFile::read(file);
                   const QList<ImportDraft> drafts = PasteImport::draftsFrom(TxtParserService::parse(text));
                   const auto made = PasteImport::importIntoNewSubject(store, QStringLiteral("题库"), drafts);
                   store.close();
                   return made && made->inserted == Questions ? 0 : 1;
               }));
    }
}
BENCHMARK(BM_ImportWholeList)->Unit(benchmark::kSecond)->Iterations(1);

/// A paper as exams print it: numbered stems, options two to a line, the answer key at the end,
/// so the bank reader (not the line parser) reads it. 100,000 questions, about 20 MB.
const QString &paperFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("paper.txt"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        constexpr int Paper = 100'000;
        f.write("2025-2026学年第一学期期末考试\n一、单项选择题（每小题2分）\n");
        QByteArray chunk;
        for (int i = 1; i <= Paper; ++i) {
            const QByteArray n = QByteArray::number(i);
            chunk += n + "．下列关于第" + n + "个概念的说法，正确的是（　　）\n"
                + "A．与能量有关　　B．与时间无关\nC．只在夏季发生　　D．以上都不对\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        chunk += "参考答案\n";
        for (int i = 1; i <= Paper; i += 5)
            chunk += QByteArray::number(i) + "-" + QByteArray::number(i + 4) + " BCADB\n";
        f.write(chunk);
        return file;
    }();
    return path;
}

/// The peak of `tarnvik-cli import FILE --subject 题库 --create [extra]` into an empty store, quiet
/// so that the figure is the import's alone. A null `extra` ends the arguments there.
void reportImport(benchmark::State &state, const QString &file, const char *extra)
{
    for (auto _ : state) {
        QTemporaryDir data;
        const QByteArray dir = QFile::encodeName(data.path());
        const QByteArray bank = QFile::encodeName(file);
        report(state, peakMiBOf([&] {
                   if (!freopen("/dev/null", "w", stdout))
                       return 126;
                   execl(TARNVIK_CLI_PATH, "tarnvik-cli", "--data-dir", dir.constData(), "import",
                         bank.constData(), "--subject", "题库", "--create", extra,
                         static_cast<char *>(nullptr));
                   return 127;
               }));
    }
}

// The command line's import as a student runs it.
void BM_ImportStreamed(benchmark::State &state)
{
    reportImport(state, bankFile(), nullptr);
}
BENCHMARK(BM_ImportStreamed)->Unit(benchmark::kSecond)->Iterations(1);

// The tolerant import of the same bank: the bank reader hands its questions over as it goes.
void BM_ImportTolerant(benchmark::State &state)
{
    reportImport(state, bankFile(), "--tolerant");
}
BENCHMARK(BM_ImportTolerant)->Unit(benchmark::kSecond)->Iterations(1);

// A paper layout the bank reader has to take apart, with its key at the end.
void BM_ImportPaperLayout(benchmark::State &state)
{
    reportImport(state, paperFile(), "--tolerant");
}
BENCHMARK(BM_ImportPaperLayout)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
