/*
 * Stacks an icon, a large value and a smaller grey label, each centred, in one card column, and
 * formats correct-answer shares as percentage text.
 */
#include "stat_card.h"

#include "icon_label.h"
#include "theme/colors.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString &label, const QString &value, const QString &icon, const QColor &color,
                   QWidget *parent)
    : Card(parent)
    , m_color(color.isValid() ? color : Colors::Teal)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 14, 8, 12);
    col->setSpacing(4);

    auto *iconLabel = new IconLabel(icon, 26, m_color, this);
    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setFont(Theme::font(22, QFont::Bold));
    Theme::setTextColor(m_value, m_color);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("statLabel"));
    m_label->setFont(Theme::font(13));
    Theme::setTextColor(m_label, Colors::TextSecondary);

    col->addWidget(iconLabel, 0, Qt::AlignHCenter);
    col->addWidget(m_value, 0, Qt::AlignHCenter);
    col->addWidget(m_label, 0, Qt::AlignHCenter);
}

QString StatCard::percentText(int correct, int answered)
{
    // No answers, or a negative count, gives "0%" instead of dividing by zero.
    if (answered <= 0)
        return QStringLiteral("0%");
    // Rounded to the nearest percent: 5 correct of 6 is 83.3, shown as "83%".
    return QStringLiteral("%1%").arg(qRound(100.0 * correct / answered));
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::label() const
{
    return m_label->text();
}
