#include "exam_countdown.h"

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
