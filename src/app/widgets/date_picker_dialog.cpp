/*
 * Shows a QCalendarWidget in an AppDialog under a custom header that replaces the calendar's own
 * navigation bar. The header follows the calendar's currentPageChanged signal to relabel its year
 * and month buttons and enable its arrows. The year spin box and the month menu drive the calendar
 * back through setCurrentPage and setSelectedDate. The dialog finishes with the selected date on
 * "确定" or when a day is activated; a dismissed dialog, or a result that is no valid date, yields
 * no value.
 */
#include "date_picker_dialog.h"

#include "app_dialog.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>

#include <algorithm>

namespace {
// Auto-repeat lets a held button keep stepping through months. The accessible name repeats the
// tooltip because the button shows only an icon.
QToolButton *arrowButton(const QString &icon, const QString &toolTip, const QString &objectName,
                         QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setProperty("variant", QStringLiteral("icon"));
    b->setIcon(Icons::icon(icon, Colors::Teal, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRepeat(true);
    return b;
}

// The outer and inner paddings of the year and month buttons (theme.cpp), added up.
constexpr int HeaderPadding = 8;

// No width is fixed here: showHeader sets it from the text each time the page changes.
QToolButton *headerButton(const QString &objectName, const QString &toolTip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(Theme::font(17, QFont::DemiBold));
    b->setMinimumHeight(40);
    return b;
}

/// The calendar's own header ("三月 2026", arrows of 16 px) replaced by "2026年3月": the year opens a
/// spin box, the month a list of the twelve months; the arrows are 40 px targets.
class DatePickerHeader : public QWidget
{
public:
    DatePickerHeader(QCalendarWidget *calendar, QWidget *parent)
        : QWidget(parent)
        , m_calendar(calendar)
    {
        setObjectName(QStringLiteral("datePickerHeader"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 4);
        row->setSpacing(0);
        m_prev = arrowButton(QStringLiteral("chevron_left"), QStringLiteral("上个月"),
                             QStringLiteral("datePickerPrev"), this);
        m_next = arrowButton(QStringLiteral("chevron_right"), QStringLiteral("下个月"),
                             QStringLiteral("datePickerNext"), this);
        m_year = headerButton(QStringLiteral("datePickerYear"), QStringLiteral("选择年份"), this);
        m_month = headerButton(QStringLiteral("datePickerMonth"), QStringLiteral("选择月份"), this);
        // Read as one heading, "2026年3月": each button exactly as wide as its text and paddings.
        m_year->setProperty("variant", QStringLiteral("headerYear"));
        m_month->setProperty("variant", QStringLiteral("headerMonth"));
        m_yearSpin = new QSpinBox(this);
        m_yearSpin->setObjectName(QStringLiteral("datePickerYearSpin"));
        // The spin box offers only the calendar's years, but a border year may still hold just
        // some months; showPage clamps those.
        m_yearSpin->setRange(calendar->minimumDate().year(), calendar->maximumDate().year());
        m_yearSpin->setSuffix(QStringLiteral("年"));
        m_yearSpin->setFont(Theme::font(16));
        m_yearSpin->setMinimumHeight(36);
        m_yearSpin->hide();
        // The filter lets the header see Enter and Esc before the spin box or the dialog does.
        m_yearSpin->installEventFilter(this);

        m_months = new QMenu(this);
        m_months->setObjectName(QStringLiteral("datePickerMonthList"));
        for (int m = 1; m <= 12; ++m) {
            QAction *a = m_months->addAction(QStringLiteral("%1月").arg(m));
            a->setCheckable(true);
            a->setData(m);
            // Each action keeps its own month number, but the year is read when it is triggered,
            // so it follows the page shown at that moment.
            connect(a, &QAction::triggered, this, [this, m] { showPage(m_calendar->yearShown(), m); });
        }

        row->addWidget(m_prev);
        row->addStretch(1);
        row->addWidget(m_year);
        row->addWidget(m_yearSpin);
        row->addWidget(m_month);
        row->addStretch(1);
        row->addWidget(m_next);

        connect(m_prev, &QToolButton::clicked, calendar, &QCalendarWidget::showPreviousMonth);
        connect(m_next, &QToolButton::clicked, calendar, &QCalendarWidget::showNextMonth);
        connect(m_year, &QToolButton::clicked, this, &DatePickerHeader::editYear);
        connect(m_month, &QToolButton::clicked, this, [this] {
            // Refreshed on every opening: the month shown gets the check mark, and months with no
            // day in the date range are disabled for the year shown. For example, with a minimum
            // of 2026-03-15, January and February 2026 are disabled and March stays enabled.
            for (QAction *a : m_months->actions()) {
                const int m = a->data().toInt();
                a->setChecked(m == m_calendar->monthShown());
                a->setEnabled(inRange(m_calendar->yearShown(), m));
            }
            // Pops up just below the month button, aligned to its left edge.
            m_months->popup(m_month->mapToGlobal(QPoint(0, m_month->height())));
        });
        connect(m_yearSpin, &QSpinBox::editingFinished, this, &DatePickerHeader::commitYear);
        connect(calendar, &QCalendarWidget::currentPageChanged, this, &DatePickerHeader::showHeader);
        // Called once here so the labels and arrows are right before the first page change.
        showHeader();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter takes the year and Esc leaves it as it was; neither reaches the dialog, which
        // would take them for "确定" and "取消".
        if (watched == m_yearSpin && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Escape:
                closeYear();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // interpretText makes the typed year count even if the spin box has not parsed it
                // yet, so commitYear reads the year as typed.
                m_yearSpin->interpretText();
                commitYear();
                return true;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // A month counts when any of its days is in range: its first day is not after the maximum, and
    // the first day of the next month is after the minimum.
    bool inRange(int year, int month) const
    {
        const QDate first(year, month, 1);
        return first <= m_calendar->maximumDate() && first.addMonths(1) > m_calendar->minimumDate();
    }

    // Both bounds are first-of-month dates, so the clamp compares whole months. For example, with
    // a range of 2026-03-15 to 2026-08-10, asking for December 2025 shows March 2026.
    void showPage(int year, int month)
    {
        // A month outside the range moves to the nearest month inside it.
        const QDate first(m_calendar->minimumDate().year(), m_calendar->minimumDate().month(), 1);
        const QDate last(m_calendar->maximumDate().year(), m_calendar->maximumDate().month(), 1);
        const QDate page = std::clamp(QDate(year, month, 1), first, last);
        m_calendar->setCurrentPage(page.year(), page.month());
        // The selected day follows, so that Enter picks a day on the page shown.
        const QDate selected = m_calendar->selectedDate();
        // The day is first cut to the page's length, so 31 January moving to February 2026 becomes
        // the 28th. It is then clamped into the date range, so the 10th on a page whose minimum is
        // 15 March becomes 15 March.
        const int day = std::min(selected.day(), page.daysInMonth());
        m_calendar->setSelectedDate(std::clamp(QDate(page.year(), page.month(), day),
                                               m_calendar->minimumDate(), m_calendar->maximumDate()));
    }

    void editYear()
    {
        // Starts from the year of the page shown, not from the selected date.
        m_yearSpin->setValue(m_calendar->yearShown());
        m_year->hide();
        m_yearSpin->show();
        m_yearSpin->setFocus(Qt::OtherFocusReason);
        m_yearSpin->selectAll();
    }

    void commitYear()
    {
        // Once closeYear has hidden the spin box, any further call does nothing, such as one from
        // the editingFinished that losing focus can emit.
        if (m_yearSpin->isHidden())
            return;
        const int year = m_yearSpin->value();
        // The year is read before closing, because closing hides the spin box and moves the focus
        // away from it.
        closeYear();
        showPage(year, m_calendar->monthShown());
    }

    void closeYear()
    {
        m_yearSpin->hide();
        m_year->show();
        // Focus goes back to the year button, so the keyboard is not left on a hidden widget.
        m_year->setFocus(Qt::OtherFocusReason);
    }

    void showHeader()
    {
        const int year = m_calendar->yearShown();
        const int month = m_calendar->monthShown();
        m_year->setText(QStringLiteral("%1年").arg(year));
        m_month->setText(QStringLiteral("%1月").arg(month));
        for (QToolButton *b : { m_year, m_month })
            b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + HeaderPadding);
        const QDate first(year, month, 1);
        // Going back is disabled once the page's first day is on or before the minimum, because no
        // earlier month then holds a selectable day. Going forward is disabled when the next month
        // starts after the maximum.
        m_prev->setEnabled(first > m_calendar->minimumDate());
        m_next->setEnabled(first.addMonths(1) <= m_calendar->maximumDate());
    }

    QCalendarWidget *m_calendar;
    QToolButton *m_prev;
    QToolButton *m_next;
    QToolButton *m_year;
    QToolButton *m_month;
    QSpinBox *m_yearSpin;
    QMenu *m_months;
};
} // namespace

std::optional<QDate> showDatePickerDialog(QWidget *context, const QDate &initial, const QDate &first,
                                          const QDate &last, const QString &helpText)
{
    // An empty helpText is replaced by the default prompt "选择日期".
    auto *dialog = new AppDialog(context, helpText.isEmpty() ? QStringLiteral("选择日期") : helpText);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));

    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setGridVisible(false);
    // Hidden because DatePickerHeader is shown in its place.
    calendar->setNavigationBarVisible(false);
    calendar->setDateRange(first, last);
    // std::clamp expects `first` not to be after `last`.
    calendar->setSelectedDate(std::clamp(initial, first, last));
    calendar->setMinimumHeight(260);
    calendar->setFont(Theme::font(15));

    QTextCharFormat header;
    header.setForeground(Colors::TextSecondary);
    header.setFont(Theme::font(13));
    calendar->setHeaderTextFormat(header);
    // Weekends in the ordinary ink: red here would read as a warning.
    calendar->setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
    calendar->setWeekdayTextFormat(Qt::Sunday, QTextCharFormat());
    dialog->addContent(new DatePickerHeader(calendar, nullptr));
    dialog->addContent(calendar);
    // The days take the keys at once: arrows move, Enter picks.
    dialog->setInitialFocus(calendar->focusProxy() ? calendar->focusProxy() : calendar);

    // Cancel carries an empty QVariant, which converts to an invalid date, so it returns none just
    // like a dismissal.
    dialog->addButton(QStringLiteral("取消"), QVariant(), AppDialog::ButtonStyle::Text,
                      QStringLiteral("dialogCancel"));
    dialog->addButton(QStringLiteral("确定"), AppDialog::ButtonStyle::Filled, QStringLiteral("datePickerOk"),
                      [dialog, calendar] { dialog->finish(calendar->selectedDate()); });
    // Double-clicking a day, or pressing Enter on it, finishes the dialog with that day.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog,
                     [dialog](const QDate &date) { dialog->finish(date); });

    const auto result = dialog->run();
    if (!result || !result->toDate().isValid())
        return std::nullopt;
    return result->toDate();
}
