#pragma once

#include "models/wrong_question.h"

/// Texts the wrong-book screens show for an entry's status and level.
namespace WrongLabels {
/// "待复习", "已复习", "已掌握"; any other stored value unchanged.
inline QString status(const QString &status)
{
    if (status == WrongStatus::Pending)
        return QStringLiteral("待复习");
    if (status == WrongStatus::Reviewed)
        return QStringLiteral("已复习");
    if (status == WrongStatus::Mastered)
        return QStringLiteral("已掌握");
    return status;
}

/// "待加强" for a partly recalled entry, "没背出" for every other level.
inline QString level(const QString &level)
{
    return level == WrongLevel::Yellow ? QStringLiteral("待加强") : QStringLiteral("没背出");
}
} // namespace WrongLabels
