/*
 * Shows a dialog with two wrapping two-digit spin boxes, for hour and minute, and returns the time
 * they hold when it is confirmed. A handler on accepted copies the spin values into a local QTime,
 * which is read only after run() returns. If run() gives no result or a false one, the function
 * returns nullopt.
 */
#include "time_picker_dialog.h"

#include "app_dialog.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {
/// Two digits always: 07:05 as the profile shows it.
class TwoDigitBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override
    {
        // Only the shown text is padded, so 7 appears as "07". The box's value stays the plain
        // integer.
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    }
};

QSpinBox *field(int max, int value, const QString &objectName, const QString &name)
{
    auto *box = new TwoDigitBox;
    box->setObjectName(objectName);
    box->setAccessibleName(name);
    box->setRange(0, max);
    // With wrapping on, stepping up from the maximum (23 or 59) goes to 0 and stepping down from 0
    // goes to the maximum.
    box->setWrapping(true);
    box->setValue(value);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(Theme::font(28, QFont::DemiBold));
    box->setMinimumHeight(64);
    box->setMinimumWidth(96);
    return box;
}
} // namespace

std::optional<QTime> showTimePickerDialog(QWidget *context, const QTime &initial)
{
    auto *dialog = new AppDialog(context, QStringLiteral("选择提醒时间"));
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QSpinBox *hour = field(23, initial.hour(), QStringLiteral("timePickerHour"), QStringLiteral("小时"));
    QSpinBox *minute
        = field(59, initial.minute(), QStringLiteral("timePickerMinute"), QStringLiteral("分钟"));
    auto *colon = new QLabel(QStringLiteral(":"));
    colon->setFont(Theme::font(28, QFont::DemiBold));
    layout->addStretch(1);
    layout->addWidget(hour);
    layout->addWidget(colon);
    layout->addWidget(minute);
    layout->addStretch(1);
    dialog->addContent(row);
    dialog->addButton(QStringLiteral("取消"), false, AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(QStringLiteral("确定"), true, AppDialog::ButtonStyle::Filled,
                      QStringLiteral("dialogConfirm"));
    dialog->setInitialFocus(hour);
    QTime picked;
    // picked is captured by reference and hour and minute by pointer. The dialog is the
    // connection's context, so the handler goes away with the dialog.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [&picked, hour, minute] { picked = QTime(hour->value(), minute->value()); });
    const std::optional<QVariant> result = dialog->run();
    // No result, or one that converts to false, counts as cancelled. picked is returned only
    // otherwise.
    if (!result || !result->toBool())
        return std::nullopt;
    return picked;
}
