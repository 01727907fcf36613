/*
 * Shows a run of days as week columns, Monday in the top row, each cell shaded against the busiest
 * day, with weekday labels at the left and month names above. setDays stores the days and their
 * maximum and hands a summary to refresh; layoutMarks places one mark per day in day order, and
 * paintChart indexes marks() with day indices on that basis. Cells take their size from the width,
 * which heightForWidth turns into a height.
 */
#include "study_calendar.h"

#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kGap = 3;
constexpr qreal kMaxCell = 22;
constexpr int kLabelWidth = 22;
constexpr int kMonthRow = 18;

QString dayText(const StudyDay &day)
{
    // Each day's mark text, such as "3月5日 · 学习 12 题", or the no-study wording when nothing was
    // done.
    const QString date
        = QStringLiteral("%1月%2日").arg(QString::number(day.date.month()), QString::number(day.date.day()));
    if (day.items == 0)
        return QStringLiteral("%1 · 没有学习").arg(date);
    return QStringLiteral("%1 · 学习 %2 题").arg(date, QString::number(day.items));
}

QColor shadeColor(int shade)
{
    static const QColor colors[] = { Colors::GreyLight, Colors::TealTint.darker(108), Colors::TealLight,
                                     Colors::Teal, Colors::TealDark };
    // The clamp keeps any shade index inside the five colours; 0, light grey, is the unstudied
    // day.
    return colors[std::clamp(shade, 0, 4)];
}
} // namespace

StudyCalendar::StudyCalendar(QWidget *parent)
    : ChartView(parent)
{
    setObjectName(QStringLiteral("studyCalendar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StudyCalendar::setDays(const QList<StudyDay> &days)
{
    m_days = days;
    m_busiest = 0;
    int studied = 0;
    for (const StudyDay &d : days) {
        m_busiest = std::max(m_busiest, d.items);
        studied += d.items > 0 ? 1 : 0;
    }
    updateGeometry();
    refresh(
        QStringLiteral("%1 天里学习了 %2 天").arg(QString::number(days.size()), QString::number(studied)));
}

int StudyCalendar::shade(int items, int busiest)
{
    if (items <= 0 || busiest <= 0)
        return 0;
    // A rounded-up quarter of the busiest day, in 64 bits so items * 4 cannot overflow: with
    // busiest 10, 1 item gives 1, 3 give 2, 10 give 4; the clamp holds counts above busiest at 4.
    return std::clamp(int((qint64(items) * 4 + busiest - 1) / busiest), 1, 4);
}

int StudyCalendar::columns() const
{
    if (m_days.isEmpty())
        return StudyStats::kCalendarWeeks;
    // Blank slots before the first day: 0 for a Monday up to 6 for a Sunday.
    const int leading = m_days.first().date.dayOfWeek() - 1;
    // Rounded-up weeks: starting on a Wednesday (2 blanks) with 30 days gives (2 + 30 + 6) / 7 = 5
    // columns.
    return int((leading + m_days.size() + 6) / 7);
}

qreal StudyCalendar::cellSize(int width) const
{
    const int cols = columns();
    // The width left after the label band and the gaps, shared by the columns and held between 6
    // and 22 px.
    return std::clamp((width - kLabelWidth - kGap * (cols - 1)) / cols, 6.0, kMaxCell);
}

int StudyCalendar::heightForWidth(int width) const
{
    // Month row, seven cells and six gaps, plus 2 px: at 22 px cells, 18 + 172 + 2 = 192.
    return kMonthRow + int(std::ceil(7 * cellSize(width) + 6 * kGap)) + 2;
}

QSize StudyCalendar::sizeHint() const
{
    return { kLabelWidth + columns() * int(kMaxCell + kGap),
             heightForWidth(kLabelWidth + columns() * int(kMaxCell + kGap)) };
}

QSize StudyCalendar::minimumSizeHint() const
{
    return { kLabelWidth + columns() * 12, heightForWidth(kLabelWidth + columns() * 12) };
}

QList<ChartView::Mark> StudyCalendar::layoutMarks()
{
    QList<Mark> out;
    if (m_days.isEmpty())
        return out;
    const qreal cell = cellSize(width());
    // The grid sits at the left, after the weekday labels.
    const int leading = m_days.first().date.dayOfWeek() - 1;
    out.reserve(m_days.size());
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        // Positions come from the index alone, so the days are taken to be consecutive; with 2
        // leading blanks, day 5 lands in slot 7, column 1, row 0.
        const int slot = int(leading + i);
        const int col = slot / 7;
        const int row = slot % 7;
        out.append({ QRectF(kLabelWidth + col * (cell + kGap), kMonthRow + row * (cell + kGap), cell, cell),
                     dayText(m_days.at(i)) });
    }
    return out;
}

void StudyCalendar::paintChart(QPainter &p)
{
    if (m_days.isEmpty())
        return;
    const qreal cell = cellSize(width());
    p.setFont(Theme::font(11));
    p.setPen(Colors::TextSecondary);
    // Weekday labels for Monday, Wednesday and Friday, as wall calendars abbreviate them.
    static const QString weekdays[] = { QStringLiteral("一"),
                                        QString(),
                                        QStringLiteral("三"),
                                        QString(),
                                        QStringLiteral("五"),
                                        QString(),
                                        QString() };
    for (int row = 0; row < 7; ++row) {
        if (!weekdays[row].isEmpty())
            p.drawText(QRectF(0, kMonthRow + row * (cell + kGap), kLabelWidth - 4, cell),
                       Qt::AlignRight | Qt::AlignVCenter, weekdays[row]);
    }
    // A month's name above the column where its first day falls.
    qreal lastLabelEnd = -1;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const QDate date = m_days.at(i).date;
        if (date.day() != 1 && i != 0)
            continue;
        const qreal x = marks().at(i).rect.left();
        const QString label = QStringLiteral("%1月").arg(date.month());
        const qreal w = p.fontMetrics().horizontalAdvance(label);
        // A label that would come within 4 px of the previous one or run past the right edge is
        // dropped.
        if (x < lastLabelEnd + 4 || x + w > width())
            continue;
        p.drawText(QPointF(x, kMonthRow - 5), label);
        lastLabelEnd = x + w;
    }
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        p.setBrush(shadeColor(shade(m_days.at(i).items, m_busiest)));
        p.drawRoundedRect(marks().at(i).rect, 2.5, 2.5);
    }
    // Today: a thin dark edge, so the student finds where the calendar ends.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Colors::GreyDark, 1));
    // The last day is outlined half a pixel inside its cell, so the 1 px pen lands on whole
    // pixels.
    p.drawRoundedRect(marks().last().rect.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
}

int StudyCalendar::keyStep(int key) const
{
    switch (key) {
    case Qt::Key_Left:
        // A column holds seven days, so a week sideways is seven steps through the day-ordered
        // marks.
        return -7;
    case Qt::Key_Right:
        return 7;
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}
