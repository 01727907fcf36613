/*
 * Keeps reminder settings in preferences and turns them into a week of daily reminders plus
 * exam-morning reminders, which it hands to the platform's reminder side. The setters write
 * preferences first and then call refresh. refresh reads the settings, asks the database for due
 * counts, plans the items and passes them to schedule; when reminders are disabled it passes an
 * empty list. planReminders depends only on its arguments (the current time, the subjects and a
 * due-count callback), so a plan can be computed without the platform. Exceptions from the
 * platform or the database become false, or leave the last schedule in place.
 */
#include "notification_service.h"

#include "platform/clock.h"
#include "platform/native_features.h"
#include "platform/preferences.h"
#include "store/database_service.h"

namespace {

const QString kEnabled = QStringLiteral("notif_enabled");
const QString kHour = QStringLiteral("notif_hour");
const QString kMinute = QStringLiteral("notif_minute");
const QString kAsked = QStringLiteral("notif_asked");

constexpr int kDays = 7;
constexpr int kExamWindowDays = 60;
const QTime kExamMorning(8, 0);

/// `time` on `date` in local time. A wall time that does not exist (skipped by a daylight-saving
/// change) falls on the moment as far after midnight, i.e. just past the gap.
QDateTime localAt(const QDate &date, const QTime &time)
{
    const QDateTime at(date, time);
    if (at.isValid())
        return at;
    // If clocks jump from 02:00 to 03:00, a time of 02:30 becomes midnight plus 2.5 hours, which
    // is 03:30.
    return date.startOfDay().addMSecs(time.msecsSinceStartOfDay());
}

QString dailyBody(int due)
{
    if (due >= 1)
        return QStringLiteral("今日该背 %1 题，坚持就是胜利，Solvane！").arg(due);
    // U+FE0F asks for emoji presentation of the symbol before it.
    return QStringLiteral("今天暂无待背题目，去录几道新题吧 ✍") + QChar(0xFE0F);
}

} // namespace

bool NotificationService::enabled()
{
    return Preferences::getBool(kEnabled, true);
}

int NotificationService::hour()
{
    const int h = Preferences::getInt(kHour, 20);
    // A stored hour outside 0–23 falls back to the default, 20; minute() does the same with 0–59
    // and 0.
    return h >= 0 && h <= 23 ? h : 20;
}

int NotificationService::minute()
{
    const int m = Preferences::getInt(kMinute, 0);
    return m >= 0 && m <= 59 ? m : 0;
}

bool NotificationService::askedBefore()
{
    return Preferences::getBool(kAsked, false);
}

ReminderSettings NotificationService::settings()
{
    return { enabled(), hour(), minute() };
}

void NotificationService::setAsked()
{
    Preferences::setValue(kAsked, true);
}

QFuture<bool> NotificationService::setEnabled(bool on)
{
    Preferences::setValue(kEnabled, on);
    // Turning reminders off needs no permission: refresh then passes an empty list and the result
    // is true.
    if (!on)
        return refresh().then([] { return true; });
    // The preference stays on even when permission is refused; only a grant triggers refresh.
    // unwrap flattens the nested future into one QFuture<bool>.
    return requestPermission()
        .then([](bool granted) {
            if (granted)
                return refresh().then([] { return true; });
            return QtFuture::makeReadyFuture(false);
        })
        .unwrap();
}

QFuture<void> NotificationService::setTime(int hour, int minute)
{
    Preferences::setValue(kHour, hour);
    Preferences::setValue(kMinute, minute);
    return refresh();
}

QFuture<bool> NotificationService::requestPermission()
{
    try {
        // onFailed maps a failed future to false, and the catch handles a side that throws before
        // returning a future.
        return NativeFeatures::reminders().requestPermission().onFailed([] { return false; });
    } catch (const std::exception &) {
        return QtFuture::makeReadyFuture(false);
    }
}

QFuture<bool> NotificationService::sendTest()
{
    // Only a side that is there and did not say no has taken the test; the screen promises a
    // notification only then.
    try {
        return NativeFeatures::reminders().sendTest().onFailed([] { return false; });
    } catch (const std::exception &) {
        return QtFuture::makeReadyFuture(false);
    }
}

QFuture<void> NotificationService::refresh()
{
    try {
        const ReminderSettings s = settings();
        QList<ReminderItem> items;
        if (s.enabled) {
            DatabaseService &db = DatabaseService::instance();
            // The due counts for every planned day are requested from the database in a single
            // batch call.
            items = planReminders(s, Clock::now(), db.getSubjects(), [&db](const QList<QDateTime> &moments) {
                return db.countDueQuestionsAt(moments);
            });
        }
        NativeFeatures::reminders().schedule(items);
    } catch (const std::exception &) {
        // Reminders only inform the platform: without the data, or with a failing side, the last
        // schedule stays.
    }
    return QtFuture::makeReadyFuture();
}

QList<ReminderItem> NotificationService::planReminders(const ReminderSettings &settings, const QDateTime &now,
                                                       const QList<Subject> &subjects,
                                                       const DueCounter &dueCountAsOf)
{
    // Adapts a per-moment counter to the batch form; a null counter gives 0 for every moment.
    return planReminders(settings, now, subjects, [&](const QList<QDateTime> &moments) {
        QList<int> counts;
        for (const QDateTime &moment : moments)
            counts.append(dueCountAsOf ? dueCountAsOf(moment) : 0);
        return counts;
    });
}

QList<ReminderItem> NotificationService::planReminders(const ReminderSettings &settings, const QDateTime &now,
                                                       const QList<Subject> &subjects,
                                                       const DueCounts &dueCounts)
{
    QList<ReminderItem> items;
    if (!settings.enabled)
        return items;
    const QDateTime localNow = now.toLocalTime();
    const QDate today = localNow.date();
    const QTime at(settings.hour, settings.minute);
    if (!at.isValid())
        return items;

    // Days follow the calendar: the same wall time on each date, also across a daylight-saving change.
    QList<int> days;
    QList<QDateTime> fires;
    QList<QDateTime> endsOfDay;
    for (int i = 0; i < kDays; ++i) {
        const QDate day = today.addDays(i);
        const QDateTime fire = localAt(day, at);
        // Today is skipped once its time has passed, so the plan holds 6 or 7 daily items. Ids use
        // the day offset, so "daily_0" is always today.
        if (fire <= localNow)
            continue;
        days.append(i);
        fires.append(fire);
        // Due questions are counted as of 23:59:59 on each day, so questions falling due later
        // that day are included.
        endsOfDay.append(localAt(day, QTime(23, 59, 59)));
    }
    // due.value(k, 0) supplies 0 when the counter returns fewer counts than days.
    const QList<int> due = dueCounts && !endsOfDay.isEmpty() ? dueCounts(endsOfDay) : QList<int>();
    for (qsizetype k = 0; k < days.size(); ++k) {
        items.append({ QStringLiteral("daily_%1").arg(days.at(k)), fires.at(k).toMSecsSinceEpoch(),
                       QStringLiteral("背题时间到 📚"), dailyBody(due.value(k, 0)) });
    }

    for (const Subject &subject : subjects) {
        if (!subject.id)
            continue;
        if (const auto morning = examMorning(subject, localNow)) {
            items.append({ QStringLiteral("exam_%1").arg(*subject.id), morning->toMSecsSinceEpoch(),
                           QStringLiteral("Solvane 🍀"),
                           QStringLiteral("今天「%1」考试，旗开得胜，一路绿灯！").arg(subject.name) });
        }
    }
    return items;
}

std::optional<QDateTime> NotificationService::examMorning(const Subject &subject, const QDateTime &now)
{
    // Only the first ten characters are parsed as yyyy-MM-dd, so any text after the date is
    // ignored.
    if (!subject.examDate || subject.examDate->size() < 10)
        return std::nullopt;
    const QDate exam = QDate::fromString(subject.examDate->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!exam.isValid())
        return std::nullopt;
    const QDateTime localNow = now.toLocalTime();
    const QDateTime morning = localAt(exam, kExamMorning);
    // An exam whose 08:00 has already passed gets no reminder.
    if (morning <= localNow)
        return std::nullopt;
    // Whole days by the calendar (truncated): a daylight-saving change in between moves nothing.
    qint64 days = localNow.date().daysTo(exam);
    // At 09:00 on one day with the exam 61 days later, daysTo gives 61, which drops to 60 because
    // 08:00 has passed, so the reminder is planned. At 07:00 on that same day the count stays 61
    // and exceeds the window.
    if (localNow.time() > kExamMorning)
        --days;
    if (days > kExamWindowDays)
        return std::nullopt;
    return morning;
}
