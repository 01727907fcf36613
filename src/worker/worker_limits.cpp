/*
 * Turns limits into the worker's command line and back. toArguments() writes each limit as a name
 * and value, then "--" and the path; fromArguments() reads the raw argv two at a time, checks each
 * value's range and requires "--" followed by exactly one file.
 */
#include "worker_limits.h"

#include <charconv>
#include <cstring>

namespace WorkerLimits {
namespace {
constexpr qint64 MiB = 1024 * 1024;

// from_chars refuses a leading "+", spaces and an empty string; the whole text must be used, and
// the value must lie in 1..max.
std::optional<qint64> positive(const char *text, qint64 max)
{
    qint64 value = 0;
    const char *end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    if (error != std::errc() || rest != end || value <= 0 || value > max)
        return std::nullopt;
    return value;
}
} // namespace

// Byte limits go out in whole MiB, rounded down but at least 1: 1536 MiB gives "1536", 100 KiB
// gives "1".
QStringList toArguments(const Limits &limits, const QString &path)
{
    return { QStringLiteral("--page-cpu-seconds"), QString::number(limits.pageCpuSeconds),
             QStringLiteral("--cpu-seconds"), QString::number(limits.cpuSeconds),
             QStringLiteral("--memory-mb"), QString::number(std::max<qint64>(1, limits.memoryBytes / MiB)),
             QStringLiteral("--output-mb"), QString::number(std::max<qint64>(1, limits.outputBytes / MiB)),
             // The file cannot be taken for an option whatever its name.
             QStringLiteral("--"), path };
}

// {prog, "--cpu-seconds", "10", "--", "f"}: the loop stops at i = 3 on "--", and 3 + 2 == 5
// passes. {prog, "f"} never enters the loop, and 1 + 2 != 2 fails.
std::optional<Limits> fromArguments(int argc, char **argv)
{
    Limits limits;
    int i = 1;
    // Steps two at a time while both a name and a value are present; an unknown name or a bad
    // value refuses the whole line.
    for (; i + 1 < argc; i += 2) {
        const char *name = argv[i];
        if (std::strcmp(name, "--") == 0)
            break;
        const char *value = argv[i + 1];
        if (std::strcmp(name, "--page-cpu-seconds") == 0) {
            const auto v = positive(value, 1 << 20);
            if (!v)
                return std::nullopt;
            limits.pageCpuSeconds = int(*v);
        } else if (std::strcmp(name, "--cpu-seconds") == 0) {
            const auto v = positive(value, 1 << 24);
            if (!v)
                return std::nullopt;
            limits.cpuSeconds = int(*v);
        } else if (std::strcmp(name, "--memory-mb") == 0) {
            const auto v = positive(value, 1 << 24);
            if (!v)
                return std::nullopt;
            // At most 2^24 MiB, so the product stays far inside qint64.
            limits.memoryBytes = *v * MiB;
        } else if (std::strcmp(name, "--output-mb") == 0) {
            const auto v = positive(value, 1 << 16);
            if (!v)
                return std::nullopt;
            limits.outputBytes = *v * MiB;
        } else {
            return std::nullopt;
        }
    }
    // "--" and then exactly one file.
    if (i + 2 != argc || std::strcmp(argv[i], "--") != 0)
        return std::nullopt;
    return limits;
}
} // namespace WorkerLimits
