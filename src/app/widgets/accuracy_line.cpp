/*
 * Draws the accuracy of recent exams as a line chart in a ChartView: gridlines and labels at 0, 50
 * and 100 percent, one point per exam spread evenly from left to right, joined by a teal line.
 * setExams() keeps the list and hands a summary to refresh(); layoutMarks() gives each point's
 * rect and label text, and paintChart() reads the points back through markRect().
 */
#include "accuracy_line.h"

#include "platform/clock.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// kAxisWidth leaves room for the percent labels on the left; kPoint is both the point's diameter
// and the top, right and bottom margin, so a point at 0% or 100% stays inside.
constexpr qreal kAxisWidth = 34;
constexpr qreal kPoint = 8;

QString examDate(const ExamAccuracy &exam)
{
    const QDateTime t = fromStoredTime(exam.answeredAt);
    // An unreadable stored time gives an empty date; a valid one reads like "3月5日".
    return t.isValid() ? QStringLiteral("%1月%2日").arg(t.date().month()).arg(t.date().day()) : QString();
}
} // namespace

AccuracyLine::AccuracyLine(QWidget *parent)
    : ChartView(parent)
{
    setObjectName(QStringLiteral("accuracyLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AccuracyLine::setExams(const QList<ExamAccuracy> &exams)
{
    m_exams = exams;
    if (exams.isEmpty()) {
        refresh(QStringLiteral("还没有练习考试"));
        return;
    }
    refresh(QStringLiteral("最近 %1 次考试，最近一次正确率 %2%")
                .arg(QString::number(exams.size()), QString::number(exams.last().percent())));
}

QRectF AccuracyLine::plot() const
{
    return QRectF(kAxisWidth, kPoint, width() - kAxisWidth - kPoint, height() - 2 * kPoint);
}

QList<ChartView::Mark> AccuracyLine::layoutMarks()
{
    QList<Mark> out;
    const QRectF area = plot();
    const qsizetype n = m_exams.size();
    for (qsizetype i = 0; i < n; ++i) {
        const ExamAccuracy &e = m_exams.at(i);
        // One exam sits in the middle; otherwise the exams spread over the width, e.g. 3 exams in
        // an area 200 wide land at left, left + 100 and left + 200.
        const qreal x = n == 1 ? area.center().x() : area.left() + area.width() * i / (n - 1);
        // Percent rises from the bottom: 75% in an area 100 high lands 75 above the bottom.
        const qreal y = area.bottom() - area.height() * e.percent() / 100.0;
        const QString date = examDate(e);
        out.append(
            { QRectF(x - kPoint / 2, y - kPoint / 2, kPoint, kPoint),
              QStringLiteral("%1第 %2 次考试 · 正确率 %3%（%4/%5）")
                  .arg(date.isEmpty() ? QString() : date + QStringLiteral(" · "), QString::number(i + 1),
                       QString::number(e.percent()), QString::number(e.correct), QString::number(e.total)) });
    }
    return out;
}

void AccuracyLine::paintChart(QPainter &p)
{
    const QRectF area = plot();
    p.setFont(Theme::font(11));
    for (int percent : { 0, 50, 100 }) {
        const qreal y = area.bottom() - area.height() * percent / 100.0;
        p.setPen(QPen(Colors::Divider, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(Colors::TextSecondary);
        p.drawText(QRectF(0, y - 8, kAxisWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1%").arg(percent));
    }
    // With no exams, only the grid and the summary text are drawn.
    if (m_exams.isEmpty()) {
        p.setPen(Colors::TextSecondary);
        p.drawText(area, Qt::AlignCenter, summary());
        return;
    }
    QPainterPath line;
    for (int i = 0; i < markCount(); ++i) {
        const QPointF c = markRect(i).center();
        if (i == 0)
            line.moveTo(c);
        else
            line.lineTo(c);
    }
    p.setPen(QPen(Colors::Teal, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(QPen(Colors::White, 1.5));
    p.setBrush(Colors::Teal);
    for (int i = 0; i < markCount(); ++i)
        p.drawEllipse(markRect(i));
}
