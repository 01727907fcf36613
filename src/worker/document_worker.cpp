/*
 * Starts the worker program for one file, passes the limits on its command line and reads its
 * framed answer from standard output in a polling loop. The loop hands progress frames to the
 * caller's hook and keeps a single text or failure answer. It kills the worker on cancellation, a
 * broken or overlong stream, anything sent after the answer, or a long silence. A failure frame is
 * thrown as it came; a text counts only from a worker that then exited normally with code 0 and
 * left no partial frame, and every other ending is reported as a damaged document.
 */
#include "document_worker.h"

#include "worker_frames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

namespace DocumentWorker {
namespace {
using Reason = DocumentTextError::Reason;

const QString ProgramName = QStringLiteral("tarnvik-document-worker");

[[noreturn]] void damaged()
{
    throw DocumentTextError(Reason::Damaged, damagedDocumentText());
}

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Kill, then wait up to five seconds so the process is reaped before its QProcess goes out of
// scope.
void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(5000);
}
} // namespace

QString program()
{
    // The environment variable wins over every search path and skips the executable check the
    // others get.
    const QString given = qEnvironmentVariable("TARNVIK_DOCUMENT_WORKER");
    if (!given.isEmpty())
        return given;
#if defined(Q_OS_WIN)
    const QString name = ProgramName + QStringLiteral(".exe");
#else
    const QString name = ProgramName;
#endif
    // applicationDirPath() needs an application object; without one, only the build path is left
    // to try.
    if (QCoreApplication::instance()) {
        const QDir dir(QCoreApplication::applicationDirPath());
        for (const QString &candidate :
             { dir.filePath(name), dir.filePath(QStringLiteral("../libexec/tarnvik/") + name) }) {
            if (isProgram(candidate))
                return QDir::cleanPath(candidate);
        }
    }
#if defined(TARNVIK_WORKER_BUILD_PATH)
    // A program of this build run from elsewhere in its build folder (tests, the app, the CLI).
    if (isProgram(QStringLiteral(TARNVIK_WORKER_BUILD_PATH)))
        return QStringLiteral(TARNVIK_WORKER_BUILD_PATH);
#endif
    return {};
}

// The default 60 CPU seconds a page gives 2 × 60 + 30 = 150 seconds of silence before the worker
// counts as stuck.
int stallSeconds(const WorkerLimits::Limits &limits)
{
    return 2 * limits.pageCpuSeconds + 30;
}

DocumentText read(const QString &path, const Hooks &hooks, const WorkerLimits::Limits &limits)
{
    if (path.isEmpty())
        throw DocumentTextError(Reason::Unreadable, QStringLiteral("没有给出文件路径"));
    const QFileInfo info(path);
    if (!info.exists())
        throw DocumentTextError(Reason::Unreadable, QStringLiteral("文件不存在"));
    if (info.isDir())
        throw DocumentTextError(Reason::Unreadable, QStringLiteral("这是一个文件夹，不是文件"));
    if (!info.isFile())
        throw DocumentTextError(Reason::Unreadable, QStringLiteral("这不是普通文件，无法读取"));
    const QString worker = program();
    if (worker.isEmpty())
        throw DocumentTextError(
            Reason::Unavailable,
            QStringLiteral("找不到文档读取程序（%1），请重新安装本应用").arg(ProgramName));

    QProcess process;
    process.setProgram(worker);
    process.setArguments(WorkerLimits::toArguments(limits, info.absoluteFilePath()));
    // Standard input is the null device, so the worker can never block reading it.
    process.setStandardInputFile(QProcess::nullDevice());
    // Library chatter about repaired files is not the student's; the answer comes in frames.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // A process that failed to start is still stopped before the throw, so no half-started child
    // is left behind.
    if (!process.waitForStarted(30000)) {
        stop(process);
        throw DocumentTextError(Reason::Unavailable,
                                QStringLiteral("无法启动文档读取程序（%1）").arg(process.errorString()));
    }

    const auto isCancelled = [&hooks] { return hooks.isCancelled && hooks.isCancelled(); };
    // A frame may carry outputBytes plus a small margin, which leaves room for the five bytes that
    // come before the text in a text frame; a longer claimed length breaks the reader.
    WorkerFrames::Reader frames(limits.outputBytes + 64);
    std::optional<DocumentText> result;
    std::optional<DocumentTextError> failure;
    // Measures silence, not total time: it restarts whenever a chunk of output arrives.
    QElapsedTimer quiet;
    quiet.start();
    const qint64 stallMs = qint64(stallSeconds(limits)) * 1000;
    for (;;) {
        if (isCancelled()) {
            stop(process);
            throw DocumentTextError(Reason::Cancelled, QStringLiteral("已取消"));
        }
        // The state is read before draining, so bytes written just before the exit are still read;
        // the loop ends only after a pass that found the process stopped and read nothing.
        const bool running = process.state() != QProcess::NotRunning;
        if (running)
            process.waitForReadyRead(100);
        const QByteArray bytes = process.readAllStandardOutput();
        if (!bytes.isEmpty()) {
            quiet.restart();
            frames.append(bytes);
        }
        while (const std::optional<WorkerFrames::Frame> frame = frames.next()) {
            // A progress frame after the answer, or a second answer, counts as damage.
            if (result || failure) {
                // Nothing may follow the answer.
                stop(process);
                damaged();
            }
            switch (frame->kind) {
            case WorkerFrames::Kind::Progress:
                if (const auto page = WorkerFrames::readProgress(frame->payload); page && hooks.progress)
                    hooks.progress(page->first, page->second);
                break;
            case WorkerFrames::Kind::Text:
                result = WorkerFrames::readText(frame->payload);
                if (!result)
                    damaged();
                break;
            case WorkerFrames::Kind::Failure:
                failure = WorkerFrames::readFailure(frame->payload);
                if (!failure)
                    damaged();
                break;
            }
        }
        if (frames.isBroken()) {
            stop(process);
            damaged();
        }
        if (!running && bytes.isEmpty())
            break;
        // Only a running worker can stall; a stopped one is drained and left by the break above.
        if (running && quiet.elapsed() > stallMs) {
            stop(process);
            damaged();
        }
    }
    // Checked before the exit status, because a worker that sends a failure frame then exits with
    // a non-zero code; in the other order every explained refusal would turn into "damaged".
    if (failure)
        throw *failure;
    // Killed by a limit or crashed: whatever it sent before counts for nothing.
    if (!result || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || frames.pending() > 0)
        damaged();
    return *result;
}
} // namespace DocumentWorker
