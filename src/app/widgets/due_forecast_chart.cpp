/*
 * Draws one bar per coming day, scaled to the busiest day, with the count above each bar and a day
 * label below. setForecast stores the days, finds the highest count and the total, and calls
 * refresh(), which lays the bars out through layoutMarks(). paintChart draws each bar from those
 * mark rectangles by index, so the marks must be laid out for the same day list before painting.
 */
#include "due_forecast_chart.h"

#include "theme/colors.h"
#include "theme/theme.h"

#include <QPainter>

#include <algorithm>

namespace {
// Heights kept free above the plot for the counts and below it for the day labels.
constexpr int kValueRow = 16;
constexpr int kLabelRow = 20;

// Index 0 and 1 are named relative to today, and every other day by its month and day.
QString dayName(const QDate &date, int index)
{
    if (index == 0)
        return QStringLiteral("今天");
    if (index == 1)
        return QStringLiteral("明天");
    return QStringLiteral("%1月%2日").arg(QString::number(date.month()), QString::number(date.day()));
}
} // namespace

DueForecastChart::DueForecastChart(QWidget *parent)
    : ChartView(parent)
{
    setObjectName(QStringLiteral("dueForecast"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DueForecastChart::setForecast(const QList<DueDay> &days)
{
    m_days = days;
    m_highest = 0;
    int total = 0;
    for (const DueDay &d : days) {
        m_highest = std::max(m_highest, d.due);
        total += d.due;
    }
    // The summary is shown while no bar is current.
    refresh(total == 0 ? QStringLiteral("未来 %1 天没有要复习的题").arg(days.size())
                       : QStringLiteral("未来 %1 天共有 %2 题要复习")
                             .arg(QString::number(days.size()), QString::number(total)));
}

QRectF DueForecastChart::plot() const
{
    return QRectF(0, kValueRow, width(), height() - kValueRow - kLabelRow);
}

QList<ChartView::Mark> DueForecastChart::layoutMarks()
{
    QList<Mark> out;
    if (m_days.isEmpty())
        return out;
    const QRectF area = plot();
    // For example, a width of 420 with 7 days gives slots of 60 px and bars 38.4 px wide, centred
    // in their slots.
    const qreal slot = area.width() / m_days.size();
    const qreal barWidth = std::max<qreal>(4, slot * 0.64);
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const DueDay &d = m_days.at(i);
        // An empty day keeps a sliver of a bar, so it can be pointed at and reads as zero.
        const qreal h = m_highest > 0 ? std::max<qreal>(2, area.height() * d.due / m_highest) : 2;
        const qreal x = area.left() + i * slot + (slot - barWidth) / 2;
        // Today's text mentions overdue items only when today has some due.
        const QString text = i == 0 && d.due > 0
            ? QStringLiteral("今天 · %1 题待复习（含已过期）").arg(d.due)
            : QStringLiteral("%1 · %2 题待复习").arg(dayName(d.date, int(i)), QString::number(d.due));
        out.append({ QRectF(x, area.bottom() - h, barWidth, h), text });
    }
    return out;
}

void DueForecastChart::paintChart(QPainter &p)
{
    if (m_days.isEmpty())
        return;
    const QRectF area = plot();
    p.setPen(QPen(Colors::Divider, 1));
    // The half-pixel offset keeps the 1 px baseline on a single pixel row, so it stays sharp.
    p.drawLine(QPointF(area.left(), area.bottom() + 0.5), QPointF(area.right(), area.bottom() + 0.5));
    const qreal slot = area.width() / m_days.size();
    p.setFont(Theme::font(11));
    const QFontMetricsF fm(p.font());
    qreal labelEnd = -1;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const DueDay &d = m_days.at(i);
        const QRectF bar = marks().at(i).rect;
        p.setPen(Qt::NoPen);
        // Empty days are grey, today is orange when it has items due, and other days are teal.
        p.setBrush(d.due == 0 ? Colors::GreyLight : i == 0 ? Colors::DeepOrange : Colors::Teal);
        p.drawRoundedRect(bar, 2, 2);
        p.setPen(Colors::TextSecondary);
        if (d.due > 0)
            p.drawText(QRectF(area.left() + i * slot - 8, bar.top() - kValueRow, slot + 16, kValueRow),
                       Qt::AlignHCenter | Qt::AlignBottom, QString::number(d.due));
        // Day labels where they fit: today, then the day of the month.
        const QString label = i == 0 ? QStringLiteral("今天") : QString::number(d.date.day());
        const qreal w = fm.horizontalAdvance(label);
        // Centred under its bar; today's label may not start before the chart's edge.
        const qreal x = std::max(area.left(), area.left() + i * slot + (slot - w) / 2);
        // A label is skipped when it would start within 3 px of the end of the last label drawn.
        // labelEnd starts at -1, so today's label is always drawn.
        if (i > 0 && x < labelEnd + 3)
            continue;
        p.drawText(QPointF(x, height() - 5), label);
        labelEnd = x + w;
    }
}
