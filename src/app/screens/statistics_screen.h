#pragma once

#include "models/study_stats.h"

#include <QHash>
#include <QWidget>

#include <optional>

class DueForecastChart;
class QComboBox;
class QLabel;
class QTimer;
class QVBoxLayout;
class RevisionFollower;
class StudyCalendar;
class SubjectProgressCard;

/// "学习统计": the last weeks as a calendar of days studied with the streaks, the coming days' due
/// counts, and each subject's mastery, exam accuracy and countdown, for all subjects or one.
class StatisticsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsScreen(QWidget *parent = nullptr);

    std::optional<qint64> subjectFilter() const { return m_filter; }
    void setSubjectFilter(std::optional<qint64> subjectId);
    /// What the screen shows now.
    const StudyStats &stats() const { return m_stats; }
    /// "已连续学习 N 天".
    static QString streakText(int days);
    /// Subjects whose cards are still to be loaded after the first frame.
    bool subjectsPending() const { return !m_pending.isEmpty(); }

    /// Subject cards made before the first frame, and in each later slice (a few milliseconds).
    static constexpr int kFirstSubjects = 3;
    static constexpr int kMoreSubjects = 8;
    /// The later slices wait this long after a reload: the window paints on a timer of its own,
    /// and slices due at once would all run before the first frame.
    static constexpr int kFirstSliceDelayMs = 16;

private:
    void reload();
    void loadSubjects(int count);
    void updateSubjectFilter();

    std::optional<qint64> m_filter;
    /// What is shown; its subjects grow as their slices load.
    StudyStats m_stats;
    QList<qint64> m_pending;
    QTimer *m_more;

    QComboBox *m_subjectBox;
    QLabel *m_streak;
    QLabel *m_longest;
    StudyCalendar *m_calendar;
    QLabel *m_calendarCaption;
    DueForecastChart *m_forecast;
    QLabel *m_forecastCaption;
    QVBoxLayout *m_subjectColumn;
    QLabel *m_noSubjects;
    QHash<qint64, SubjectProgressCard *> m_cards;
    QLabel *m_error;
    RevisionFollower *m_follower;
};
