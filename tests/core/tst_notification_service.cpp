/*
 * Tests NotificationService's reminder planning, its stored settings and its calls into a platform
 * reminder side. planReminders gets a fixed "now", reminder settings, subjects with exam dates and
 * a due-count callback. Its ReminderItems are rendered as "id date time" strings in local wall
 * time. initTestCase first switches the process to a daylight-saving zone, so day counting that
 * ignores a clock change shows up as an hour's drift. Store-backed tests use StoreFixture for the
 * database and preferences, and FakeNativeSide registers or withholds a fake reminder backend
 * whose recorded calls are compared afterwards.
 */
#include "native_fakes.h"
#include "platform/clock.h"
#include "platform/native_features.h"
#include "platform/preferences.h"
#include "services/notification_service.h"
#include "store/sql.h"
#include "store_fixture.h"

#include <QSqlQuery>
#include <QTest>

#include <ctime>

// Registers std::optional<QString> with Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a local QDateTime, so it is read in the zone set by initTestCase.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int sec = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec));
}

/// "id yyyy-MM-dd HH:mm" in local wall time, so a reminder an hour off shows as such.
QStringList describe(const QList<ReminderItem> &items)
{
    QStringList out;
    for (const ReminderItem &item : items)
        out.append(
            item.id + QLatin1Char(' ')
            + QDateTime::fromMSecsSinceEpoch(item.timestamp).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return out;
}

/// Daily entries i = first..6 counted from `today`, all at `time`.
QStringList dailies(const QDate &today, int first, const char *time = "20:00")
{
    QStringList out;
    // first = 1 skips today's reminder once it has passed; the list stops at day 6 either way,
    // giving six or seven entries.
    for (int i = first; i < 7; ++i)
        out.append(QStringLiteral("daily_%1 %2 %3")
                       .arg(i)
                       .arg(today.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(time)));
    return out;
}

// Subject ids are 1-based positions, so greeting ids read exam_<position>; an empty string leaves
// examDate unset.
QList<Subject> subjectsWithExams(const QStringList &examDates)
{
    QList<Subject> out;
    for (qsizetype i = 0; i < examDates.size(); ++i) {
        Subject subject;
        subject.id = i + 1;
        subject.name = QStringLiteral("科目%1").arg(i + 1);
        if (!examDates.at(i).isEmpty())
            subject.examDate = examDates.at(i);
        out.append(subject);
    }
    return out;
}

// The body expected for a day whose due count is zero.
const QString kNoDueBody = s("今天暂无待背题目，去录几道新题吧 ✍\xef\xb8\x8f");

/// A stand-in for the platform's reminders, registered for its lifetime (or none: Absent).
struct FakeNativeSide : FakeReminders
{
    // Absent registers nothing, so the service sees no native side; the other modes set how the
    // fake answers.
    enum Mode
    {
        Absent,
        Answers,
        Throws,
        FailsLater
    };

    explicit FakeNativeSide(Mode mode, bool granted = true)
    {
        // Reset first, so a side left by an earlier test cannot leak into this one.
        NativeFeatures::reset();
        permission = granted;
        if (mode == Absent)
            return;
        this->mode = mode == Throws ? FakeAnswer::Throws
            : mode == FailsLater    ? FakeAnswer::FailsLater
                                    : FakeAnswer::Answers;
        // Registered until the destructor resets NativeFeatures, so the registration ends with the
        // object.
        NativeFeatures::setReminders(this);
    }
    ~FakeNativeSide() override { NativeFeatures::reset(); }
};

} // namespace

class NotificationServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void planReminders_data();
    void planReminders();
    void dueCountsAndTexts_data();
    void dueCountsAndTexts();
    void dailyCountsInOneQuery_data();
    void dailyCountsInOneQuery();
    void examGreetingKeepsTheName_data();
    void examGreetingKeepsTheName();
    void settings_data();
    void settings();
    void flowsThroughThePlatform_data();
    void flowsThroughThePlatform();
    void refresh_sendsThePlanOfTheStore();
};

void NotificationServiceTest::initTestCase()
{
    // A zone with daylight saving, so that a plan that counts days in 24-hour steps shows the drift.
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library pick up the new TZ before any QDateTime is built.
    tzset();
    // Checks that the zone took effect: the UTC offset grows by one hour across 2026-03-29.
    QCOMPARE(at(2026, 3, 29, 12).offsetFromUtc() - at(2026, 3, 28, 12).offsetFromUtc(), 3600);
}

void NotificationServiceTest::planReminders_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QStringList>("exams");
    QTest::addColumn<QStringList>("expected");

    const QDate mar5(2026, 3, 5);
    // Reminder at 20:00 and now at 21:00, so today's reminder is gone and the plan starts at
    // daily_1.
    QTest::newRow("at 21:00 today's reminder has passed")
        << at(2026, 3, 5, 21) << true << 20 << 0 << QStringList() << dailies(mar5, 1);
    QTest::newRow("at 19:59 today's reminder is still ahead")
        << at(2026, 3, 5, 19, 59) << true << 20 << 0 << QStringList() << dailies(mar5, 0);
    QTest::newRow("exactly at the time counts as passed")
        << at(2026, 3, 5, 20) << true << 20 << 0 << QStringList() << dailies(mar5, 1);
    QTest::newRow("just after midnight")
        << at(2026, 3, 5, 0, 1) << true << 20 << 0 << QStringList() << dailies(mar5, 0);
    QTest::newRow("reminder at 07:30")
        << at(2026, 3, 5, 7) << true << 7 << 30 << QStringList() << dailies(mar5, 0, "07:30");
    // Disabled settings give an empty plan, even with an exam due tomorrow.
    QTest::newRow("switched off plans nothing, not even exams")
        << at(2026, 3, 5, 9) << false << 20 << 0 << QStringList { s("2026-03-06") } << QStringList();

    // An exam greeting fires at 08:00 on the exam day and comes after the dailies.
    QTest::newRow("exam tomorrow") << at(2026, 3, 5, 21) << true << 20 << 0 << QStringList { s("2026-03-06") }
                                   << dailies(mar5, 1) + QStringList { s("exam_1 2026-03-06 08:00") };
    // On the exam day itself the greeting is only planned while 08:00 is still ahead.
    QTest::newRow("exam today, 09:00 is past the greeting")
        << at(2026, 3, 5, 9) << true << 20 << 0 << QStringList { s("2026-03-05") } << dailies(mar5, 0);
    QTest::newRow("exam today, 07:00 is before the greeting")
        << at(2026, 3, 5, 7) << true << 20 << 0 << QStringList { s("2026-03-05") }
        << dailies(mar5, 0) + QStringList { s("exam_1 2026-03-05 08:00") };
    // The exam date is 61 dates away. From 09:00 to 08:00 that date is 60 days 23 hours, so the
    // greeting is in; from 07:00 (next row) it is 61 days 1 hour, so it is out.
    QTest::newRow("exam 61 days ahead, at 09:00 it is 60 days away")
        << at(2026, 6, 1, 9) << true << 20 << 0 << QStringList { s("2026-08-01") }
        << dailies(QDate(2026, 6, 1), 0) + QStringList { s("exam_1 2026-08-01 08:00") };
    QTest::newRow("exam 61 days ahead, at 07:00 it is 61 days away")
        << at(2026, 6, 1, 7) << true << 20 << 0 << QStringList { s("2026-08-01") }
        << dailies(QDate(2026, 6, 1), 0);
    // Only the sixth survives: non-padded, empty, impossible, free-text and past dates are
    // dropped, while a date with a time part is still read as 2026-03-06.
    QTest::newRow("unusable exam dates are ignored")
        << at(2026, 3, 5, 21) << true << 20 << 0
        << QStringList { s("2026-3-6"),         QString(),       s("2026-02-30"),
                         s("明天考试了吧！！"), s("2026-03-01"), s("2026-03-06T00:00:00") }
        << dailies(mar5, 1) + QStringList { s("exam_6 2026-03-06 08:00") };
    QTest::newRow("exams in subject order, not by date")
        << at(2026, 3, 5, 21) << true << 20 << 0 << QStringList { s("2026-03-20"), s("2026-03-07") }
        << dailies(mar5, 1) + QStringList { s("exam_1 2026-03-20 08:00"), s("exam_2 2026-03-07 08:00") };

    // Daylight saving starts on 2026-03-29 and ends on 2026-10-25 in this zone.
    QTest::newRow("spring change keeps the wall time")
        << at(2026, 3, 27, 21) << true << 20 << 0 << QStringList() << dailies(QDate(2026, 3, 27), 1);
    QTest::newRow("autumn change keeps the wall time")
        << at(2026, 10, 22, 12) << true << 20 << 0 << QStringList() << dailies(QDate(2026, 10, 22), 0);
    // 02:30 on 2026-03-29 does not exist locally, so that reminder lands at 03:30; the other days
    // keep 02:30.
    QTest::newRow("a time inside the skipped hour fires just after it")
        << at(2026, 3, 28, 3) << true << 2 << 30 << QStringList()
        << QStringList { s("daily_1 2026-03-29 03:30"), s("daily_2 2026-03-30 02:30"),
                         s("daily_3 2026-03-31 02:30"), s("daily_4 2026-04-01 02:30"),
                         s("daily_5 2026-04-02 02:30"), s("daily_6 2026-04-03 02:30") };
    // The span is measured in wall time: 61 days 30 minutes on the clock stays out, though the
    // lost spring hour makes it shorter in elapsed time.
    QTest::newRow("spring change: 61 calendar days at 07:30 stays out")
        << at(2026, 3, 5, 7, 30) << true << 20 << 0 << QStringList { s("2026-05-05") } << dailies(mar5, 0);
    // Likewise 60 days 23.5 hours of wall time is in, though the extra autumn hour makes it over
    // 61 days in elapsed time.
    QTest::newRow("autumn change: 60 calendar days at 08:30 is in")
        << at(2026, 8, 31, 8, 30) << true << 20 << 0 << QStringList { s("2026-10-31") }
        << dailies(QDate(2026, 8, 31), 0) + QStringList { s("exam_1 2026-10-31 08:00") };
}

void NotificationServiceTest::planReminders()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, enabled);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QStringList, exams);
    QFETCH(QStringList, expected);

    // The due callback returns 0, so only dates, times and ids matter here.
    const QList<ReminderItem> items = NotificationService::planReminders(
        { enabled, hour, minute }, now, subjectsWithExams(exams), [](const QDateTime &) { return 0; });
    QCOMPARE(describe(items), expected);
}

void NotificationServiceTest::dueCountsAndTexts_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("expectedAsOf");

    // Each asked moment is the last second of a reminder day, daily_1 to daily_6, in stored-time
    // form, including across the clock change.
    QTest::newRow("ordinary week") << at(
        2026, 3, 5, 21) << QStringList { s("2026-03-06T23:59:59.000"), s("2026-03-07T23:59:59.000"),
                                         s("2026-03-08T23:59:59.000"), s("2026-03-09T23:59:59.000"),
                                         s("2026-03-10T23:59:59.000"), s("2026-03-11T23:59:59.000") };
    QTest::newRow("week with the spring change")
        << at(2026, 3, 27, 21) << QStringList { s("2026-03-28T23:59:59.000"), s("2026-03-29T23:59:59.000"),
                                                s("2026-03-30T23:59:59.000"), s("2026-03-31T23:59:59.000"),
                                                s("2026-04-01T23:59:59.000"), s("2026-04-02T23:59:59.000") };
}

void NotificationServiceTest::dueCountsAndTexts()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, expectedAsOf);

    // Due counts by the date they are asked for: 3 on the first reminder day, 0 on the second, 1 after.
    const QDate first = now.date().addDays(1);
    QStringList asked;
    const auto due = [&](const QDateTime &asOf) {
        // Records each moment asked for, so the test checks that each reminder day is asked
        // exactly once and in order.
        asked.append(toStoredTime(asOf));
        const qint64 day = first.daysTo(asOf.date());
        return day == 0 ? 3 : day == 1 ? 0 : 1;
    };
    Subject exam;
    exam.id = 12;
    exam.name = s("高等数学");
    exam.examDate = first.toString(QStringLiteral("yyyy-MM-dd"));

    // With default settings the dailies fall at 20:00, as the first expected item shows.
    const QList<ReminderItem> items = NotificationService::planReminders({}, now, { exam }, due);
    QCOMPARE(asked, expectedAsOf);
    // Six dailies plus one exam greeting.
    QCOMPARE(items.size(), qsizetype(7));
    const QString title = s("背题时间到 📚");
    QCOMPARE(items.at(0),
             (ReminderItem { s("daily_1"), QDateTime(first, QTime(20, 0)).toMSecsSinceEpoch(), title,
                             s("今日该背 3 题，坚持就是胜利，Solvane！") }));
    QCOMPARE(items.at(1).body, kNoDueBody);
    QCOMPARE(items.at(2).body, s("今日该背 1 题，坚持就是胜利，Solvane！"));
    // The exam greeting is last, with id exam_<subject id>, at 08:00 on the exam day.
    QCOMPARE(items.at(6),
             (ReminderItem { s("exam_12"), QDateTime(first, QTime(8, 0)).toMSecsSinceEpoch(), s("Solvane 🍀"),
                             s("今天「高等数学」考试，旗开得胜，一路绿灯！") }));
}

// A name holding "%1" must come out as typed (a chained arg() would expand it).
void NotificationServiceTest::examGreetingKeepsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("%1") << s("%1");
    QTest::newRow("%2") << s("%2");
    QTest::newRow("%L1") << s("%L1");
    QTest::newRow("several") << s("a%1b%2");
}

void NotificationServiceTest::examGreetingKeepsTheName()
{
    QFETCH(QString, name);
    const QDateTime now = at(2026, 3, 5, 21);
    Subject exam;
    exam.id = 1;
    exam.name = name;
    exam.examDate = now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QList<ReminderItem> items
        = NotificationService::planReminders({}, now, { exam }, [](const QDateTime &) { return 0; });
    QVERIFY(!items.isEmpty());
    // Expects the name to appear verbatim between 「 and 」 in the greeting, which is the last item.
    QCOMPARE(items.last().body, s("今天「") + name + s("」考试，旗开得胜，一路绿灯！"));
}

void NotificationServiceTest::dailyCountsInOneQuery_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::newRow("ordinary week") << at(2026, 3, 5, 19);
    QTest::newRow("week with the spring change") << at(2026, 3, 27, 19);
    QTest::newRow("week with the autumn change") << at(2026, 10, 22, 19);
    QTest::newRow("after today's reminder") << at(2026, 10, 22, 21);
}

void NotificationServiceTest::dailyCountsInOneQuery()
{
    QFETCH(QDateTime, now);
    // The fixture's store is pinned to now.
    StoreFixture fx(now);
    DatabaseService &store = fx.store();
    const qint64 subject = fx.addSubject();
    // Items due around every day's end (and the edges of it), plus items that never count.
    const QTime times[] = { QTime(0, 0), QTime(8, 30), QTime(23, 59, 59), QTime(23, 59, 59, 500) };
    // Days −1 to 8 reach before and after the six reminder days; each day gets essays at midnight,
    // 08:30, the last second and half a second past it.
    for (int day = -1; day < 9; ++day) {
        for (const QTime &time : times) {
            const qint64 id = fx.addEssay(subject);
            Sql::exec(store.db(), s("UPDATE questions SET review_stage = 1, next_review_at = ? WHERE id = ?"),
                      { toStoredTime(QDateTime(now.date().addDays(day), time)), id });
        }
    }
    const qint64 choice = fx.addChoice(subject);
    const qint64 unanswered = fx.addEssay(subject, s("没有答案"), s(""));
    for (const qint64 id : { choice, unanswered })
        Sql::exec(store.db(), s("UPDATE questions SET review_stage = 1, next_review_at = ? WHERE id = ?"),
                  { toStoredTime(now.addDays(-3)), id });

    // Plans once with the single-moment counter and once with the list-of-moments counter; the two
    // plans must match item for item.
    const auto separately = NotificationService::planReminders(
        {}, now, {}, [&](const QDateTime &asOf) { return store.countDueQuestions(asOf); });
    const auto together = NotificationService::planReminders(
        {}, now, {}, [&](const QList<QDateTime> &moments) { return store.countDueQuestionsAt(moments); });
    // Guards against an empty plan, which would make the equality check pass trivially.
    QVERIFY(!separately.isEmpty());
    QCOMPARE(together, separately);
}

void NotificationServiceTest::settings_data()
{
    QTest::addColumn<QVariant>("storedEnabled");
    QTest::addColumn<QVariant>("storedHour");
    QTest::addColumn<QVariant>("storedMinute");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");

    const QVariant absent;
    // With nothing stored the defaults are on, at 20:00.
    QTest::newRow("defaults") << absent << absent << absent << true << 20 << 0;
    QTest::newRow("stored values") << QVariant(false) << QVariant(7) << QVariant(30) << false << 7 << 30;
    QTest::newRow("edges of the range") << QVariant(true) << QVariant(23) << QVariant(59) << true << 23 << 59;
    QTest::newRow("midnight") << QVariant(true) << QVariant(0) << QVariant(0) << true << 0 << 0;
    // An hour of 24 and a minute of 60 each fall back to 20 and 0, while the stored enabled flag
    // is kept.
    QTest::newRow("out of range falls back")
        << QVariant(true) << QVariant(24) << QVariant(60) << true << 20 << 0;
    QTest::newRow("negative falls back") << QVariant(true) << QVariant(-1) << QVariant(-5) << true << 20 << 0;
    // Unreadable values fall back too, enabled included.
    QTest::newRow("unreadable values fall back")
        << QVariant(s("vielleicht")) << QVariant(s("acht")) << QVariant(s("x")) << true << 20 << 0;
}

void NotificationServiceTest::settings()
{
    QFETCH(QVariant, storedEnabled);
    QFETCH(QVariant, storedHour);
    QFETCH(QVariant, storedMinute);
    QFETCH(bool, enabled);
    QFETCH(int, hour);
    QFETCH(int, minute);

    StoreFixture fx;
    if (storedEnabled.isValid())
        Preferences::setValue(s("notif_enabled"), storedEnabled);
    if (storedHour.isValid())
        Preferences::setValue(s("notif_hour"), storedHour);
    if (storedMinute.isValid())
        Preferences::setValue(s("notif_minute"), storedMinute);
    // Reload makes the read come from the stored file, not from values cached in memory.
    Preferences::reload(); // read back from the file, as on the next start

    const ReminderSettings read = NotificationService::settings();
    QCOMPARE(read.enabled, enabled);
    QCOMPARE(read.hour, hour);
    QCOMPARE(read.minute, minute);

    // The asked flag starts unset and survives a reload once setAsked is called.
    QVERIFY(!NotificationService::askedBefore());
    NotificationService::setAsked();
    Preferences::reload();
    QVERIFY(NotificationService::askedBefore());
}

void NotificationServiceTest::flowsThroughThePlatform_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<bool>("closeStore");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("enabledAfter");
    QTest::addColumn<QStringList>("calls");

    // Mode values are passed as ints so they fit the int column; the test casts them back.
    const int absent = FakeNativeSide::Absent, answers = FakeNativeSide::Answers,
              throws = FakeNativeSide::Throws, failsLater = FakeNativeSide::FailsLater;
    // none marks actions whose future returns no value.
    const QVariant yes(true), no(false), none;
    // At 21:00 the plan holds the six coming days.
    QTest::newRow("refresh") << s("refresh") << answers << true << false << none << true
                             << QStringList { s("schedule:6") };
    QTest::newRow("switching off sends an empty list")
        << s("off") << answers << true << false << yes << false << QStringList { s("schedule:0") };
    QTest::newRow("switching on, granted") << s("on") << answers << true << false << yes << true
                                           << QStringList { s("requestPermission"), s("schedule:6") };
    // A refused permission still leaves reminders switched on; the call reports false and
    // schedules nothing.
    QTest::newRow("switching on, refused, stays switched on")
        << s("on") << answers << false << false << no << true << QStringList { s("requestPermission") };
    QTest::newRow("permission call throwing counts as refused")
        << s("on") << throws << true << false << no << true << QStringList { s("requestPermission") };
    QTest::newRow("permission call failing later counts as refused")
        << s("on") << failsLater << true << false << no << true << QStringList { s("requestPermission") };
    QTest::newRow("setting the time reschedules")
        << s("time") << answers << true << false << none << true << QStringList { s("schedule:6") };
    // The test reports whether the side took it: the screen promises a notification only then.
    QTest::newRow("test notification")
        << s("test") << answers << true << false << yes << true << QStringList { s("test") };
    QTest::newRow("failing schedule call is swallowed")
        << s("refresh") << throws << true << false << none << true << QStringList { s("schedule:6") };
    QTest::newRow("throwing test call is swallowed, and reported as not taken")
        << s("test") << throws << true << false << no << true << QStringList { s("test") };
    QTest::newRow("test call failing later is reported as not taken")
        << s("test") << failsLater << true << false << no << true << QStringList { s("test") };
    // With the store closed there is no plan to build, so refresh makes no call.
    QTest::newRow("closed store: nothing to send")
        << s("refresh") << answers << true << true << none << true << QStringList();
    QTest::newRow("closed store but switched off still clears")
        << s("off") << answers << true << true << yes << false << QStringList { s("schedule:0") };
    // With no native side there are no calls: on and test report false, off reports true and
    // switches off, and the rest leave reminders on.
    for (const char *action : { "refresh", "off", "on", "time", "test" }) {
        QTest::addRow("no native side: %s", action)
            << s(action) << absent << true << false
            << (qstrcmp(action, "on") == 0 || qstrcmp(action, "test") == 0 ? no
                    : qstrcmp(action, "off") == 0                          ? yes
                                                                           : none)
            << (qstrcmp(action, "off") != 0) << QStringList();
    }
}

void NotificationServiceTest::flowsThroughThePlatform()
{
    QFETCH(QString, action);
    QFETCH(int, side);
    QFETCH(bool, permission);
    QFETCH(bool, closeStore);
    QFETCH(QVariant, result);
    QFETCH(bool, enabledAfter);
    QFETCH(QStringList, calls);

    StoreFixture fx(at(2026, 3, 5, 21));
    // Declared after the fixture, so it is destroyed first and resets NativeFeatures before the
    // fixture is torn down.
    FakeNativeSide native(FakeNativeSide::Mode(side), permission);
    if (closeStore)
        fx.store().close();

    QVariant got;
    // Any exception escaping the service fails the row; the throwing fakes check that failures are
    // absorbed.
    try {
        if (action == QLatin1String("refresh")) {
            // refresh and setTime yield no value; waiting lets the fake record its calls before
            // the checks.
            NotificationService::refresh().waitForFinished();
        } else if (action == QLatin1String("on") || action == QLatin1String("off")) {
            got = NotificationService::setEnabled(action == QLatin1String("on")).result();
        } else if (action == QLatin1String("time")) {
            NotificationService::setTime(7, 30).waitForFinished();
            QCOMPARE(Preferences::getInt(s("notif_hour"), -1), 7);
            QCOMPARE(Preferences::getInt(s("notif_minute"), -1), 30);
        } else {
            got = NotificationService::sendTest().result();
        }
    } catch (...) {
        QFAIL("a reminder call let a failure through");
    }

    QCOMPARE(got, result);
    QCOMPARE(NotificationService::enabled(), enabledAfter);
    QCOMPARE(native.summary(), calls);
    // After setting 07:30 at 21:00, the first scheduled reminder is 07:30 the next morning.
    if (action == QLatin1String("time") && !native.scheduled.isEmpty()) {
        QCOMPARE(native.scheduled.first().first().timestamp, at(2026, 3, 6, 7, 30).toMSecsSinceEpoch());
    }
}

void NotificationServiceTest::refresh_sendsThePlanOfTheStore()
{
    StoreFixture fx(at(2026, 3, 5, 21));
    FakeNativeSide native(FakeNativeSide::Answers);
    const qint64 math = fx.addSubject(s("高等数学"));
    // The exam is on 03-07, within the six-day window.
    fx.store().updateSubjectExamDate(math, s("2026-03-07"));
    fx.addSubject(s("没有考试"));
    const qint64 due = fx.addEssay(math, s("极限的定义"), s("ε-δ"));
    QSqlQuery update(fx.store().db());
    // Due at 03-08 09:00, so it counts from daily_3 (end of 03-08) onwards and not for 03-06 or
    // 03-07.
    QVERIFY(update.exec(QStringLiteral("UPDATE questions SET review_stage = 0, next_review_at = "
                                       "'2026-03-08T09:00:00.000' WHERE id = %1")
                            .arg(due)));

    NotificationService::refresh().waitForFinished();
    // A single schedule call carries the whole plan.
    QCOMPARE(native.scheduled.size(), qsizetype(1));
    QStringList seen;
    for (const ReminderItem &item : native.scheduled.first())
        seen.append(item.id + QLatin1Char(' ') + item.body);
    const QString one = s("今日该背 1 题，坚持就是胜利，Solvane！");
    // Only the subject with an exam date gets a greeting, and it follows the six dailies.
    QCOMPARE(seen,
             (QStringList { s("daily_1 ") + kNoDueBody, s("daily_2 ") + kNoDueBody, s("daily_3 ") + one,
                            s("daily_4 ") + one, s("daily_5 ") + one, s("daily_6 ") + one,
                            QStringLiteral("exam_%1 ").arg(math)
                                + s("今天「高等数学」考试，旗开得胜，一路绿灯！") }));
}

QTEST_GUILESS_MAIN(NotificationServiceTest)
#include "tst_notification_service.moc"
