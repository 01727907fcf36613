#include "date_picker_dialog.h"

#include "app_dialog.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTextCharFormat>
#include <QToolButton>

#include <algorithm>

std::optional<QDate> showDatePickerDialog(QWidget *context, const QDate &initial, const QDate &first,
                                          const QDate &last, const QString &helpText)
{
    auto *dialog = new AppDialog(context, helpText.isEmpty() ? QStringLiteral("选择日期") : helpText);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));

    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setMinimumHeight(300);
    calendar->setFont(Theme::font(15));

    QTextCharFormat header;
    header.setForeground(Colors::TextSecondary);
    header.setFont(Theme::font(13));
    calendar->setHeaderTextFormat(header);
    // Weekends in the ordinary ink: red here would read as a warning.
    calendar->setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
    calendar->setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
    if (auto *prev = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(Icons::icon(QStringLiteral("chevron_left"), Colors::Teal, 24));
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(Icons::icon(QStringLiteral("chevron_right"), Colors::Teal, 24));
    dialog->addContent(calendar);

    dialog->addButton(QStringLiteral("取消"), QVariant(), AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(QStringLiteral("确定"), AppDialog::ButtonStyle::Filled, QStringLiteral("datePickerOk"),
                      [dialog, calendar] { dialog->finish(calendar->selectedDate()); });
    QObject::connect(calendar, &QCalendarWidget::activated, dialog,
                     [dialog](const QDate &date) { dialog->finish(date); });

    const auto result = dialog->run();
    if (!result || !result->toDate().isValid())
        return std::nullopt;
    return result->toDate();
}
