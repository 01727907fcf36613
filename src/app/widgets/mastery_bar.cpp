/*
 * Draws three mastery counts as one rounded bar cut into coloured segments, with a legend of dot,
 * label and count per level underneath. setCounts stores the counts and hands ChartView a summary
 * string. layoutMarks turns the counts into one rectangle and text per non-empty level, and
 * paintChart fills marks() with an index that advances only for non-empty levels, so the two stay
 * in step.
 */
#include "mastery_bar.h"

#include "mastery_tag.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kBarHeight = 14;
constexpr qreal kBarTop = 4;

int total(const std::array<int, 3> &counts)
{
    return counts[0] + counts[1] + counts[2];
}
} // namespace

MasteryBar::MasteryBar(QWidget *parent)
    : ChartView(parent)
{
    setObjectName(QStringLiteral("masteryBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MasteryBar::setCounts(const std::array<int, 3> &counts)
{
    m_counts = counts;
    const int all = total(counts);
    // With no items at all the summary says so; otherwise it names the total and each level's
    // label and count.
    refresh(all == 0
                ? QStringLiteral("还没有问答题")
                : QStringLiteral("问答题 %1 道：%2 %3 · %4 %5 · %6 %7")
                      .arg(QString::number(all), masteryLabel(0), QString::number(counts[0]), masteryLabel(1),
                           QString::number(counts[1]), masteryLabel(2), QString::number(counts[2])));
}

QList<ChartView::Mark> MasteryBar::layoutMarks()
{
    QList<Mark> out;
    const int all = total(m_counts);
    if (all == 0)
        return out;
    const qreal w = width();
    qreal x = 0;
    for (int level = 0; level < 3; ++level) {
        const int n = m_counts[size_t(level)];
        if (n == 0)
            continue; // an empty level has nothing to point at; the summary names it
        // Each present level keeps a few pixels, so a single item still shows.
        const qreal segment = std::max<qreal>(4, w * n / all);
        // Percent rounded to nearest: with all = 3, n = 1 gives (100 + 1) / 3 = 33 and n = 2 gives
        // (200 + 1) / 3 = 67; qint64 keeps n × 100 in range for large counts.
        const int percent = int((qint64(n) * 100 + all / 2) / all);
        // Width capped at what is left of the bar: with w = 100 and counts 1, 0, 99 the first
        // segment is 4 px instead of 1, and the last starts at 4 and is cut to 96.
        out.append({ QRectF(x, kBarTop, std::min(segment, w - x), kBarHeight),
                     QStringLiteral("%1 · %2 题（%3%）")
                         .arg(masteryLabel(level), QString::number(n), QString::number(percent)) });
        x += segment;
    }
    // Rounding up small levels may overshoot: the last segment ends at the edge.
    out.last().rect.setRight(w);
    return out;
}

void MasteryBar::paintChart(QPainter &p)
{
    const QRectF bar(0, kBarTop, width(), kBarHeight);
    QPainterPath rounded;
    rounded.addRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    // The fills are plain rectangles; clipping to the rounded shape rounds whichever segments
    // touch the ends.
    p.setClipPath(rounded);
    p.fillRect(bar, Colors::GreyLight);
    int m = 0;
    for (int level = 0; level < 3; ++level) {
        if (m_counts[size_t(level)] == 0)
            continue;
        p.fillRect(marks().at(m++).rect, masteryColor(level));
    }
    p.setClipping(false);
    // The legend under the bar: each level's colour and count.
    p.setFont(Theme::font(11));
    const QFontMetricsF fm(p.font());
    qreal x = 0;
    const qreal y = kBarTop + kBarHeight + 6;
    for (int level = 0; level < 3; ++level) {
        const QString label
            = QStringLiteral("%1 %2").arg(masteryLabel(level), QString::number(m_counts[size_t(level)]));
        p.setPen(Qt::NoPen);
        p.setBrush(masteryColor(level));
        p.drawEllipse(QRectF(x, y + 3, 8, 8));
        p.setPen(Colors::TextSecondary);
        p.drawText(QPointF(x + 11, y + fm.ascent()), label);
        // The next legend entry starts after the 8 px dot, a 3 px gap, the label and 12 px of
        // spacing.
        x += 11 + fm.horizontalAdvance(label) + 12;
    }
}
