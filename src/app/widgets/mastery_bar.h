#pragma once

#include "chart_view.h"

#include <array>

/// A subject's question-and-answer items as one bar split by mastery: "生疏", "模糊", "熟练".
class MasteryBar : public ChartView
{
    Q_OBJECT
public:
    explicit MasteryBar(QWidget *parent = nullptr);

    void setCounts(const std::array<int, 3> &counts);

    QSize sizeHint() const override { return { 300, 40 }; }
    QSize minimumSizeHint() const override { return { 120, 40 }; }

protected:
    QList<Mark> layoutMarks() override;
    void paintChart(QPainter &painter) override;

private:
    std::array<int, 3> m_counts {};
};
