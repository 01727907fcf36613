/*
 * Paints a fixed-height card for one subject: its name and exam countdown, a stacked bar of three
 * mastery levels with a legend, recent exam accuracies as a line on a 0 to 100 percent plot, and a
 * caption. layoutMarks appends one bar segment per non-empty level, then one point per exam,
 * recording in m_firstExamMark where the points begin; paintChart walks marks() in that same order
 * to fill the bar and join the points. setStats stores the stats and hands a text summary to
 * refresh.
 */
#include "subject_progress_card.h"

#include "exam_countdown.h"
#include "mastery_tag.h"
#include "platform/clock.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// Vertical positions in pixels from the card's top, row after row; the caption row ends at 270,
// inside the 282 px height.
constexpr qreal kPad = 16;
constexpr qreal kNameTop = 14;
constexpr qreal kCountdownTop = 40;
constexpr qreal kMasteryHeading = 68;
constexpr qreal kBarTop = 90;
constexpr qreal kBarHeight = 14;
constexpr qreal kLegendTop = 110;
constexpr qreal kAccuracyHeading = 138;
constexpr qreal kPlotTop = 164;
constexpr qreal kPlotHeight = 76;
constexpr qreal kCaptionTop = 252;
constexpr int kHeight = 282;
constexpr qreal kAxisWidth = 34;
constexpr qreal kPoint = 8;

int percentOf(qint64 part, qint64 all)
{
    // Rounds half up: 2 of 3 gives (200 + 1) / 3 = 67; no items gives 0.
    return all > 0 ? int((part * 100 + all / 2) / all) : 0;
}

QString examDate(const ExamAccuracy &exam)
{
    const QDateTime t = fromStoredTime(exam.answeredAt);
    // An invalid stored time leaves the prefix out, so the mark text starts with the exam number.
    return t.isValid() ? QStringLiteral("%1月%2日 · ").arg(t.date().month()).arg(t.date().day()) : QString();
}

void drawLine(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    p.setFont(font);
    p.setPen(color);
    // Text too wide for its row is cut with an ellipsis rather than overflowing.
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}
} // namespace

SubjectProgressCard::SubjectProgressCard(QWidget *parent)
    : ChartView(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SubjectProgressCard::sizeHint() const
{
    // The height never varies, matching the fixed vertical size policy.
    return { 400, kHeight };
}

QSize SubjectProgressCard::minimumSizeHint() const
{
    return { 200, kHeight };
}

QString SubjectProgressCard::countdownText(const SubjectStudyStats &stats)
{
    const QString countdown = examCountdownText(stats.daysUntilExam);
    // Without a known count of items due before the exam, only the countdown is shown.
    if (!stats.dueBeforeExam)
        return countdown;
    if (*stats.dueBeforeExam == 0)
        return QStringLiteral("%1 · 考前没有待复习的题").arg(countdown);
    return QStringLiteral("%1 · 考前还要复习 %2 题").arg(countdown, QString::number(*stats.dueBeforeExam));
}

QString SubjectProgressCard::masterySummary(const std::array<int, 3> &counts)
{
    // Summed in 64 bits; with counts 3, 5 and 2 the summary names 10 items and 2 at level 2's
    // label, 20%.
    const qint64 all = qint64(counts[0]) + counts[1] + counts[2];
    if (all == 0)
        return QStringLiteral("还没有问答题");
    return QStringLiteral("问答题 %1 道，%2 %3 道（%4%）")
        .arg(QString::number(all), masteryLabel(2), QString::number(counts[2]),
             QString::number(percentOf(counts[2], all)));
}

QString SubjectProgressCard::accuracySummary(const QList<ExamAccuracy> &exams)
{
    if (exams.isEmpty())
        return QStringLiteral("还没有练习考试");
    // The last exam in the list is taken as the most recent.
    return QStringLiteral("最近 %1 次考试，最近一次正确率 %2%")
        .arg(QString::number(exams.size()), QString::number(exams.last().percent()));
}

void SubjectProgressCard::setStats(const SubjectStudyStats &stats)
{
    m_stats = stats;
    setAccessibleName(stats.subject.name);
    refresh(QStringLiteral("%1；%2").arg(masterySummary(stats.mastery), accuracySummary(stats.exams)));
}

QRectF SubjectProgressCard::barRect() const
{
    return QRectF(kPad, kBarTop, width() - 2 * kPad, kBarHeight);
}

QRectF SubjectProgressCard::plotRect() const
{
    // Inset by half a point at the top, bottom and right so points at 0%, 100% and the last exam
    // stay inside; the left starts after the axis labels.
    return QRectF(kPad + kAxisWidth, kPlotTop + kPoint / 2, width() - 2 * kPad - kAxisWidth - kPoint / 2,
                  kPlotHeight - kPoint);
}

QList<ChartView::Mark> SubjectProgressCard::layoutMarks()
{
    QList<Mark> out;
    const std::array<int, 3> &counts = m_stats.mastery;
    const qint64 all = qint64(counts[0]) + counts[1] + counts[2];
    const QRectF bar = barRect();
    qreal x = bar.left();
    // Skipped entirely when there are no items, leaving no bar marks and m_firstExamMark at 0.
    for (int level = 0; level < 3 && all > 0; ++level) {
        const int n = counts[size_t(level)];
        if (n == 0)
            continue; // an empty level has nothing to point at; the legend names it
        // Each present level keeps a few pixels, so a single item still shows.
        const qreal segment = std::max<qreal>(4, bar.width() * n / all);
        // Each segment is cut at the bar's end and never negative: counts 1, 0, 99 on a 300 px bar
        // give a 3 px level raised to 4, then 297 px clipped to 296.
        out.append(
            { QRectF(x, bar.top(), std::max<qreal>(0, std::min(segment, bar.right() - x)), bar.height()),
              QStringLiteral("%1 · %2 题（%3%）")
                  .arg(masteryLabel(level), QString::number(n), QString::number(percentOf(n, all))) });
        x += segment;
    }
    if (!out.isEmpty())
        out.last().rect.setRight(bar.right()); // rounding small levels up may overshoot
    m_firstExamMark = int(out.size());

    const QRectF plot = plotRect();
    const qsizetype n = m_stats.exams.size();
    for (qsizetype i = 0; i < n; ++i) {
        const ExamAccuracy &e = m_stats.exams.at(i);
        // A single exam sits in the middle; otherwise points spread evenly, e.g. three exams at
        // the left, middle and right of the plot.
        const qreal px = n == 1 ? plot.center().x() : plot.left() + plot.width() * qreal(i) / qreal(n - 1);
        // 100% is the plot's top, 0% its bottom.
        const qreal py = plot.bottom() - plot.height() * e.percent() / 100.0;
        out.append({ QRectF(px - kPoint / 2, py - kPoint / 2, kPoint, kPoint),
                     QStringLiteral("%1第 %2 次考试 · 正确率 %3%（%4/%5）")
                         .arg(examDate(e), QString::number(i + 1), QString::number(e.percent()),
                              QString::number(e.correct), QString::number(e.total)) });
    }
    return out;
}

void SubjectProgressCard::paintChart(QPainter &p)
{
    const qreal w = width();
    const qreal inner = w - 2 * kPad;
    // The card itself, as the app's cards look.
    p.setPen(QPen(Colors::CardBorder, 1));
    p.setBrush(Colors::Card);
    // Offset by half a pixel so the 1 px border lands on whole pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, height() - 1), Metrics::Radius, Metrics::Radius);

    drawLine(p, QRectF(kPad, kNameTop, inner, 22), m_stats.subject.name,
             Theme::font(Metrics::Body, QFont::DemiBold), Colors::Text);
    drawLine(p, QRectF(kPad, kCountdownTop, inner, 18), countdownText(m_stats), Theme::font(Metrics::Caption),
             m_stats.daysUntilExam ? Colors::TealDark : Colors::Grey);
    const QFont heading = Theme::font(Metrics::Caption, QFont::DemiBold);
    drawLine(p, QRectF(kPad, kMasteryHeading, inner, 18), QStringLiteral("掌握程度"), heading,
             Colors::GreyDark);
    drawLine(p, QRectF(kPad, kAccuracyHeading, inner, 18), QStringLiteral("最近考试正确率"), heading,
             Colors::GreyDark);

    // The stacked bar, rounded at its ends.
    const QRectF bar = barRect();
    QPainterPath rounded;
    rounded.addRoundedRect(bar, kBarHeight / 2, kBarHeight / 2);
    p.save();
    // Clipping to the rounded outline rounds the ends of the square segment fills; the grey fill
    // shows wherever no segment reaches.
    p.setClipPath(rounded);
    p.fillRect(bar, Colors::GreyLight);
    int m = 0;
    for (int level = 0; level < 3; ++level) {
        // Empty levels were skipped in layoutMarks too, so m counts only the marks that exist.
        if (m_stats.mastery[size_t(level)] > 0)
            p.fillRect(marks().at(m++).rect, masteryColor(level));
    }
    p.restore();
    // The legend: each level's colour and count.
    const QFont small = Theme::font(11);
    p.setFont(small);
    const QFontMetricsF fm(small);
    qreal x = kPad;
    // Every level gets a legend entry, zero counts included; each entry advances by its text width
    // plus 23 px.
    for (int level = 0; level < 3; ++level) {
        const QString label = QStringLiteral("%1 %2").arg(masteryLabel(level),
                                                          QString::number(m_stats.mastery[size_t(level)]));
        p.setPen(Qt::NoPen);
        p.setBrush(masteryColor(level));
        p.drawEllipse(QRectF(x, kLegendTop + 4, 8, 8));
        p.setPen(Colors::TextSecondary);
        p.drawText(QPointF(x + 11, kLegendTop + fm.ascent()), label);
        x += 11 + fm.horizontalAdvance(label) + 12;
    }

    // The accuracy line over gridlines at 0, 50 and 100 percent.
    const QRectF plot = plotRect();
    for (int percent : { 0, 50, 100 }) {
        const qreal y = plot.bottom() - plot.height() * percent / 100.0;
        p.setPen(QPen(Colors::Divider, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Colors::TextSecondary);
        p.drawText(QRectF(kPad, y - 8, kAxisWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1%").arg(percent));
    }
    // With no exams the plot shows the summary text in place of a line.
    if (m_stats.exams.isEmpty()) {
        p.setPen(Colors::TextSecondary);
        p.drawText(plot, Qt::AlignCenter, accuracySummary(m_stats.exams));
    } else {
        QPainterPath line;
        for (int i = m_firstExamMark; i < markCount(); ++i) {
            const QPointF c = markRect(i).center();
            if (i == m_firstExamMark)
                line.moveTo(c);
            else
                line.lineTo(c);
        }
        p.setPen(QPen(Colors::Teal, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        p.setPen(QPen(Colors::White, 1.5));
        p.setBrush(Colors::Teal);
        // Points are drawn after the line so they sit on top of it, with a white edge.
        for (int i = m_firstExamMark; i < markCount(); ++i)
            p.drawEllipse(markRect(i));
    }

    // The caption: the numbers of the current mark, else what the card says as a whole.
    drawLine(p, QRectF(kPad, kCaptionTop, inner, 18), currentText(), Theme::font(Metrics::Caption),
             Colors::TextSecondary);
}
