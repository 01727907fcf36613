#pragma once

#include "chart_view.h"
#include "models/study_stats.h"

/// The coming days' due counts as bars, today first (today's bar holds what is overdue too).
class DueForecastChart : public ChartView
{
    Q_OBJECT
public:
    explicit DueForecastChart(QWidget *parent = nullptr);

    void setForecast(const QList<DueDay> &days);

    QSize sizeHint() const override { return { 420, 150 }; }
    QSize minimumSizeHint() const override { return { 200, 150 }; }

protected:
    QList<Mark> layoutMarks() override;
    void paintChart(QPainter &painter) override;

private:
    QRectF plot() const;

    QList<DueDay> m_days;
    int m_highest = 0;
};
