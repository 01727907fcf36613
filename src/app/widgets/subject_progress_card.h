#pragma once

#include "card.h"
#include "models/study_stats.h"

class AccuracyLine;
class MasteryBar;
class QLabel;

/// One subject on the statistics screen: its exam countdown with what is still due before the exam,
/// its mastery spread and the accuracy of its last exams, each chart with a caption that shows the
/// numbers of the mark pointed at or moved to.
class SubjectProgressCard : public Card
{
    Q_OBJECT
public:
    explicit SubjectProgressCard(QWidget *parent = nullptr);

    void setStats(const SubjectStudyStats &stats);
    /// "距考试还有 3 天 · 考前还要复习 5 题", or the countdown alone.
    static QString countdownText(const SubjectStudyStats &stats);

    QLabel *countdown() const { return m_countdown; }
    MasteryBar *masteryBar() const { return m_mastery; }
    AccuracyLine *accuracyLine() const { return m_accuracy; }

private:
    QLabel *m_name;
    QLabel *m_countdown;
    MasteryBar *m_mastery;
    QLabel *m_masteryCaption;
    AccuracyLine *m_accuracy;
    QLabel *m_accuracyCaption;
};
