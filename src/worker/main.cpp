// tarnvik-document-worker: reads one document or picture for the app or the command line, in a process of its
// own so that a hostile or broken file can cost neither of them anything. It limits itself before
// it opens the file (CPU time per page and in all, address space, the size of its answer) and
// answers on standard output in WorkerFrames; when a limit is hit the system ends it and its parent
// says the file is too complex or damaged.
#include "documents/pdf_text_extractor.h"
#include "documents/picture_text.h"
#include "documents/word_document.h"
#include "worker_frames.h"
#include "worker_limits.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {
using Reason = DocumentTextError::Reason;

/// Every byte of `frame` to standard output; a parent that went away ends the worker.
void send(const QByteArray &frame)
{
    const char *data = frame.constData();
    qsizetype left = frame.size();
    while (left > 0) {
#if defined(Q_OS_UNIX)
        const ssize_t n = ::write(STDOUT_FILENO, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
#else
        const qint64 n = qint64(std::fwrite(data, 1, size_t(left), stdout));
        std::fflush(stdout);
#endif
        if (n <= 0)
            std::_Exit(WorkerLimits::ExitLostParent);
        data += n;
        left -= n;
    }
}

#if defined(Q_OS_UNIX)
double cpuSecondsUsed()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit { soft, hard };
    setrlimit(resource, &limit);
}

/// The CPU time the next page may take, counted from now; the whole document stays under `total`.
void allowPage(const WorkerLimits::Limits &limits)
{
    const auto total = rlim_t(limits.cpuSeconds);
    const auto soft = std::min(total, rlim_t(cpuSecondsUsed()) + 1 + rlim_t(limits.pageCpuSeconds));
    setLimit(RLIMIT_CPU, soft, total + 1);
}

void limitSelf(const WorkerLimits::Limits &limits)
{
    setLimit(RLIMIT_CORE, 0, 0);
#if !defined(TARNVIK_SANITIZED)
    // The sanitizers reserve terabytes of address space up front; their builds go without.
    setLimit(RLIMIT_AS, rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes));
#endif
    allowPage(limits);
}
#else
void allowPage(const WorkerLimits::Limits &) { }
void limitSelf(const WorkerLimits::Limits &) { }
#endif

int run(const QString &path, const WorkerLimits::Limits &limits)
{
    PdfTextExtractor::Hooks hooks;
    hooks.progress = [&limits](int page, int pageCount) {
        allowPage(limits);
        send(WorkerFrames::progress(page, pageCount));
    };
    DocumentText result;
    if (PictureText::handles(path))
        result = PictureText::extract(path, hooks);
    else if (WordDocument::handles(path) || WordDocument::isLegacyWord(path))
        result = WordDocument::extract(path, hooks);
    else
        result = PdfTextExtractor::extract(path, hooks);
    QByteArray frame = WorkerFrames::text(result);
    result = {};
    if (frame.size() - WorkerFrames::HeaderSize > limits.outputBytes) {
        frame.clear();
        send(WorkerFrames::failure(Reason::Damaged, damagedDocumentText()));
        return WorkerLimits::ExitRefused;
    }
    send(frame);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Limits first, before anything of the document is touched; then the arguments (the limits'
    // own are read from the raw argv).
    const std::optional<WorkerLimits::Limits> limits = WorkerLimits::fromArguments(argc, argv);
    if (!limits) {
        std::fputs("usage: tarnvik-document-worker [--cpu-seconds N] [--page-cpu-seconds N] "
                   "[--memory-mb N] [--output-mb N] FILE\n",
                   stderr);
        return WorkerLimits::ExitUsage;
    }
    limitSelf(*limits);
    // The answer is written unbuffered; the process ends at once after it, without the libraries'
    // teardown (nothing of it matters for one file, and a leak report at exit would change the
    // exit status the parent checks).
    int status = 0;
    try {
        QCoreApplication app(argc, argv);
        const QString path = QCoreApplication::arguments().last();
        status = run(path, *limits);
    } catch (const DocumentTextError &e) {
        send(WorkerFrames::failure(e.reason(), e.message()));
        status = WorkerLimits::ExitRefused;
    } catch (const std::exception &) {
        // std::bad_alloc above all: the address-space limit was reached.
        send(WorkerFrames::failure(Reason::Damaged, damagedDocumentText()));
        status = WorkerLimits::ExitRefused;
    }
    std::_Exit(status);
}
