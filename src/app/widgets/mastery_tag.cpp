/*
 * Maps a mastery level, clamped to 0 to 2, to its label and colour, and builds a small tag chip
 * from the two.
 */
#include "mastery_tag.h"

#include "theme/recite_colors.h"

#include <algorithm>

QString masteryLabel(int level)
{
    // Clamping sends -1 to the first label and 5 to the last.
    switch (std::clamp(level, 0, 2)) {
    case 0:
        return QStringLiteral("生疏");
    case 1:
        return QStringLiteral("模糊");
    default:
        return QStringLiteral("熟练");
    }
}

QColor masteryColor(int level)
{
    switch (std::clamp(level, 0, 2)) {
    case 0:
        return ReciteColors::MasteryRed;
    case 1:
        return ReciteColors::MasteryOrange;
    default:
        return ReciteColors::MasteryGreen;
    }
}

MasteryTag::MasteryTag(int level, QWidget *parent)
    : Chip(QString(), QString(), QColor(), QColor(), parent)
{
    setObjectName(QStringLiteral("masteryTag"));
    setLevel(level);
}

void MasteryTag::setLevel(int level)
{
    const QColor color = masteryColor(level);
    // The ground is the level's colour made mostly transparent, while the text keeps the full
    // colour.
    QColor pale = color;
    pale.setAlpha(36);
    set(QString(), masteryLabel(level), pale, color);
}
