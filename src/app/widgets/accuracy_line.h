#pragma once

#include "chart_view.h"
#include "models/study_stats.h"

/// The accuracy of a subject's most recent practice exams as a line, oldest on the left.
class AccuracyLine : public ChartView
{
    Q_OBJECT
public:
    explicit AccuracyLine(QWidget *parent = nullptr);

    void setExams(const QList<ExamAccuracy> &exams);

    QSize sizeHint() const override { return { 300, 90 }; }
    QSize minimumSizeHint() const override { return { 120, 90 }; }

protected:
    QList<Mark> layoutMarks() override;
    void paintChart(QPainter &painter) override;

private:
    QRectF plot() const;

    QList<ExamAccuracy> m_exams;
};
