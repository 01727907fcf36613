#pragma once

#include <QString>

#include <optional>

/// A stored time or date as YYYY-MM-DD for display: "暂无" when absent or empty, the text unchanged
/// when it is not a date-time.
QString formatDate(const std::optional<QString> &text);
