#pragma once

#include "cli.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

class QCommandLineParser;
struct Subject;

namespace CliUtil {
inline const QString JsonOption = QStringLiteral("json");

void addJsonOption(QCommandLineParser &parser);
bool wantsJson(const QCommandLineParser &parser);
/// `value` as printJson() prints it, indented by two spaces a level.
QString jsonText(const nlohmann::ordered_json &value);
void printJson(Cli &cli, const nlohmann::ordered_json &value);

/// Exactly `count` positional arguments, or a usage error.
QStringList positionals(const QCommandLineParser &parser, int count);
/// The subject with this exact name (or, when the text is a number matching no name, this id).
Subject findSubject(const QString &nameOrId);
/// "2026-03-05", "2026-03-05T20:00" or "2026-03-05T20:00:00.000"; a usage error otherwise.
QDateTime parseIsoTime(const QString &text, const QString &option);
/// Writes bytes to a file atomically (never a half-written file). Throws CliError.
void writeFile(const QString &path, const QByteArray &bytes);
/// A text from the data or the arguments made safe to print on one line: control characters, which
/// a terminal would obey (escape sequences, bells, line breaks), become visible symbols.
QString shown(const QString &text);
} // namespace CliUtil
