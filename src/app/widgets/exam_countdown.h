#pragma once

#include <QString>

#include <optional>

/// How far away an exam is, from the whole days until it (none without a usable exam date).
QString examCountdownText(std::optional<int> days);
