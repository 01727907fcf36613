#include "format_date.h"

#include <QDateTime>

QString formatDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("暂无");
    // No conversion of zones: the date is shown as it was written.
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return *text;
    const QDate d = parsed.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}
