#pragma once

#include "chart_view.h"
#include "models/study_stats.h"

/// Days as a calendar of week columns (Monday on top), each day shaded by how many items were
/// studied on it; today is the last day. Left and Right move a week, Up and Down a day.
class StudyCalendar : public ChartView
{
    Q_OBJECT
public:
    explicit StudyCalendar(QWidget *parent = nullptr);

    void setDays(const QList<StudyDay> &days);
    /// How dark a day is drawn: 0 for none studied, else 1 to 4 by its share of the busiest day.
    static int shade(int items, int busiest);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    QList<Mark> layoutMarks() override;
    void paintChart(QPainter &painter) override;
    int keyStep(int key) const override;
    int firstFocusMark() const override { return markCount() - 1; }

private:
    int columns() const;
    qreal cellSize(int width) const;

    QList<StudyDay> m_days;
    int m_busiest = 0;
};
