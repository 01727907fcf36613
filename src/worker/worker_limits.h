#pragma once

#include <QStringList>

#include <optional>

/// What one document may cost the worker that reads it, and how the limits travel on its command
/// line. The defaults leave room for a few hundred scanned pages (OCR takes one to three seconds of
/// CPU a page) and for Tesseract's Chinese model, and stop a page that would take minutes or
/// gigabytes.
namespace WorkerLimits {
struct Limits
{
    int pageCpuSeconds = 60;
    int cpuSeconds = 3600;
    qint64 memoryBytes = qint64(1536) * 1024 * 1024;
    /// The most text the worker sends back (UTF-8).
    qint64 outputBytes = qint64(64) * 1024 * 1024;
};

/// Exit codes besides 0: a refusal it explained in a failure frame, a parent that stopped
/// listening, arguments it does not understand.
constexpr int ExitRefused = 3;
constexpr int ExitLostParent = 4;
constexpr int ExitUsage = 64;

/// The worker's arguments for `limits` and `path`.
QStringList toArguments(const Limits &limits, const QString &path);
/// The limits in the worker's raw command line, which must end with the file; none when it is
/// malformed.
std::optional<Limits> fromArguments(int argc, char **argv);
} // namespace WorkerLimits
