#pragma once

#include "subject.h"

/// One subject with its counts, for the home screen.
struct SubjectOverview
{
    Subject subject;
    int questionCount = 0;
    int pendingWrongCount = 0;
    std::optional<QString> lastAnsweredAt;

    bool operator==(const SubjectOverview &) const = default;
};

/// App-wide totals.
struct GlobalStats
{
    int totalAnswered = 0;
    int totalCorrect = 0;
    int wrongTotal = 0;
    int wrongPending = 0;

    bool operator==(const GlobalStats &) const = default;
};
