#pragma once

#include "subject.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

/// Log rows (recitations and graded exam answers) of one local calendar day.
struct StudyDay
{
    QDate date;
    int items = 0;

    bool operator==(const StudyDay &) const = default;
};

/// Items of the review schedule that come due on one day; today's count holds the overdue ones too.
struct DueDay
{
    QDate date;
    int due = 0;

    bool operator==(const DueDay &) const = default;
};

/// One stored practice exam: how many of its answers were right.
struct ExamAccuracy
{
    QString answeredAt;
    int total = 0;
    int correct = 0;

    /// Whole percent right, 0 for an exam without answers.
    int percent() const { return total > 0 ? int((qint64(correct) * 100 + total / 2) / total) : 0; }

    bool operator==(const ExamAccuracy &) const = default;
};

/// One subject's part of the statistics.
struct SubjectStudyStats
{
    Subject subject;
    /// Question-and-answer items at mastery 0 ("生疏"), 1 ("模糊") and 2 ("熟练").
    std::array<int, 3> mastery {};
    /// The most recent exams, oldest first.
    QList<ExamAccuracy> exams;
    /// Whole days until the exam date; none without one.
    std::optional<int> daysUntilExam;
    /// Items that are due before the exam begins (due now when it is today); none when there is no
    /// exam ahead.
    std::optional<int> dueBeforeExam;

    int masteryTotal() const { return mastery[0] + mastery[1] + mastery[2]; }

    bool operator==(const SubjectStudyStats &) const = default;
};

/// What the statistics show: the days studied, the streaks, what comes due, and each subject.
struct StudyStats
{
    static constexpr int kForecastDays = 14;
    static constexpr int kCalendarWeeks = 16;
    static constexpr int kRecentExams = 10;
    static constexpr int kMaxDays = 3660;

    QDate today;
    /// Every day of the span asked for, oldest first, today last (days without study hold 0).
    QList<StudyDay> days;
    /// Days in a row with study up to today, or up to yesterday while today has none yet.
    int currentStreak = 0;
    /// The longest run of days in a row with study in the whole log.
    int longestStreak = 0;
    /// The next kForecastDays days, today first.
    QList<DueDay> forecast;
    QList<SubjectStudyStats> subjects;

    /// Days a calendar of kCalendarWeeks week columns (Monday first) shows, the last column
    /// ending with `today`.
    static int calendarDays(const QDate &today) { return (kCalendarWeeks - 1) * 7 + today.dayOfWeek(); }

    bool operator==(const StudyStats &) const = default;
};

/// Which part of the log the statistics read.
struct StudyStatsQuery
{
    /// One subject, or all of them.
    std::optional<qint64> subjectId;
    /// How many days up to today `StudyStats::days` covers (1 to kMaxDays).
    int days = 7 * StudyStats::kCalendarWeeks;
};
