#pragma once

#include "chart_view.h"
#include "models/study_stats.h"

/// One subject on the statistics screen, drawn as one card: its name, the exam countdown with what
/// is still due before the exam, the mastery spread as a stacked bar ("生疏", "模糊", "熟练") and the
/// accuracy of its last exams as a line. The bar's segments and the line's points are the marks;
/// the caption at the card's foot shows the numbers of the one pointed at or moved to.
/// One widget with a fixed height, so a screen of hundreds of subjects lays out at once.
class SubjectProgressCard : public ChartView
{
    Q_OBJECT
public:
    explicit SubjectProgressCard(QWidget *parent = nullptr);

    void setStats(const SubjectStudyStats &stats);
    const SubjectStudyStats &stats() const { return m_stats; }
    /// "距考试还有 3 天 · 考前还要复习 5 题", or the countdown alone.
    static QString countdownText(const SubjectStudyStats &stats);
    /// "问答题 16 道，熟练 12 道（75%）".
    static QString masterySummary(const std::array<int, 3> &counts);
    /// "最近 6 次考试，最近一次正确率 80%".
    static QString accuracySummary(const QList<ExamAccuracy> &exams);
    /// Marks before this index are the bar's segments, the rest the exams' points.
    int firstExamMark() const { return m_firstExamMark; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QList<Mark> layoutMarks() override;
    void paintChart(QPainter &painter) override;

private:
    QRectF barRect() const;
    QRectF plotRect() const;

    SubjectStudyStats m_stats;
    int m_firstExamMark = 0;
};
