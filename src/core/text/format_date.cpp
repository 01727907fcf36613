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
        .arg(QString::number(d.year()), QString::number(d.month()).rightJustified(2, QLatin1Char('0')),
             QString::number(d.day()).rightJustified(2, QLatin1Char('0')));
}
