#pragma once

#include "chip.h"

/// Label of a mastery level: 0 "生疏", 1 "模糊", 2 "熟练" (a level outside 0 to 2 reads as the nearest).
QString masteryLabel(int level);
/// Red, orange or green.
QColor masteryColor(int level);

/// A question's mastery as a small tag: the label in the level's colour on a pale ground of that colour.
class MasteryTag : public Chip
{
    Q_OBJECT
public:
    explicit MasteryTag(int level, QWidget *parent = nullptr);
    void setLevel(int level);
};
