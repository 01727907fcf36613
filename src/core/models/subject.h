#pragma once

#include "row.h"

#include <QDate>
#include <QString>

#include <optional>

/// A subject of the bank, optionally with an exam date (YYYY-MM-DD).
struct Subject
{
    std::optional<qint64> id;
    QString name;
    QString createdAt;
    std::optional<QString> examDate;

    static Subject fromMap(const Row &row);
    Row toMap() const;

    /// Whole days from `today` to the exam date; none without a usable exam date.
    std::optional<int> daysUntilExam(const QDate &today) const;
    /// As above, from the clock's today.
    std::optional<int> daysUntilExam() const;

    bool operator==(const Subject &) const = default;
};
