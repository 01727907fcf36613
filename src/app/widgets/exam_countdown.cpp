#include "exam_countdown.h"

#include "icon_label.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr QChar WordJoiner(0x2060);

// Glues every character to the next, so the line breaker finds no break inside. Qt breaks after
// a space whatever follows it, so spaces become no-break spaces.
QString glued(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0)
            out += WordJoiner;
        out += text[i] == QLatin1Char(' ') ? QChar(QChar::Nbsp) : text[i];
    }
    return out;
}

// The one break left is the space before the number ("距考试还有 | 30 天（…）").
QString wrappable(const QString &line)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0)
        return glued(line);
    return glued(QStringView(line).left(space)) + QLatin1Char(' ') + glued(QStringView(line).mid(space + 1));
}
} // namespace

QString examCountdownText(std::optional<int> days)
{
    if (!days)
        return QStringLiteral("考试时间未设置");
    if (*days > 1)
        return QStringLiteral("距考试还有 %1 天").arg(*days);
    if (*days == 1)
        return QStringLiteral("明天考试");
    if (*days == 0)
        return QStringLiteral("今天考试");
    return QStringLiteral("考试已过 %1 天").arg(-*days);
}

QString examCountdownLine(std::optional<int> days, const std::optional<QString> &examDate)
{
    const QString countdown = examCountdownText(days);
    if (!examDate || examDate->isEmpty())
        return countdown;
    return QStringLiteral("%1（%2）").arg(countdown, *examDate);
}

ExamCountdownLine::ExamCountdownLine(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_icon = new IconLabel(QStringLiteral("calendar_today"), 14, Colors::Grey, this);
    m_label = new QLabel(this);
    m_label->setFont(Theme::font(Metrics::Caption));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    // The icon sits on the first line, centred on it, however many lines follow.
    const int firstLine = m_label->fontMetrics().height();
    m_icon->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
    row->setAlignment(m_icon, Qt::AlignTop);
    m_icon->setFixedHeight(std::max(firstLine, 14));
    m_icon->setAlignment(Qt::AlignCenter);
}

void ExamCountdownLine::set(std::optional<int> days, const std::optional<QString> &examDate)
{
    const bool dated = examDate && !examDate->isEmpty();
    const QColor tone = dated ? Colors::Teal : Colors::Grey;
    m_text = examCountdownLine(days, examDate);
    m_label->setText(wrappable(m_text));
    m_label->setAccessibleName(m_text);
    Theme::setTextColor(m_label, tone);
    m_icon->setColor(tone);
    setAccessibleName(m_text);
}
