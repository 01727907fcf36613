/*
 * Keeps the reminders sorted by timestamp, saved as JSON under "items", with one single-shot timer
 * aimed at the first of them. Every change follows the same order: edit m_items, remove the items
 * that are due or past, save, then arm. check runs on the timer and on logind's PrepareForSleep
 * signal. It takes every item that is due, shows those at most LateLimitMs late, saves and arms
 * again.
 */
#include "reminder_scheduler.h"

#include "platform/clock.h"
#include "platform/file_write.h"

#include <QDBusConnection>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
qint64 nowMs()
{
    return Clock::now().toMSecsSinceEpoch();
}

void sortByTime(QList<ReminderItem> &items)
{
    // stable_sort keeps reminders with equal times in the order they were given.
    std::stable_sort(items.begin(), items.end(),
                     [](const ReminderItem &a, const ReminderItem &b) { return a.timestamp < b.timestamp; });
}
} // namespace

ReminderScheduler::ReminderScheduler(const QString &storePath, ReminderPresenter *presenter, QObject *parent)
    : QObject(parent)
    , m_storePath(storePath)
    , m_presenter(presenter)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReminderScheduler::check);
    // logind announces the end of a suspend; timers may have slept through their time.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(check()));
    load();
    // Whatever came due while the app was not running is old news: no burst at start-up.
    const int before = int(m_items.size());
    // The count from before is compared so that the file is rewritten only when something was
    // dropped.
    dropPast();
    if (m_items.size() != before)
        save();
    arm();
}

void ReminderScheduler::setSchedule(QList<ReminderItem> items)
{
    sortByTime(items);
    m_items = std::move(items);
    dropPast();
    save();
    arm();
}

void ReminderScheduler::check()
{
    const qint64 now = nowMs();
    bool changed = false;
    // The list is sorted, so the loop stops at the first item that still lies in the future.
    while (!m_items.isEmpty() && m_items.first().timestamp <= now) {
        const ReminderItem item = m_items.takeFirst();
        changed = true;
        // For a reminder due at 9:00, a check at 9:30 shows it. A check at 10:30 is 90 minutes
        // late, over the one-hour limit, so the reminder is removed without being shown; either
        // way it counts as a change.
        if (now - item.timestamp <= LateLimitMs && m_presenter)
            m_presenter->show(item.id, item.title, item.body);
    }
    if (changed)
        save();
    arm();
}

void ReminderScheduler::dropPast()
{
    const qint64 now = nowMs();
    m_items.removeIf([now](const ReminderItem &r) { return r.timestamp <= now; });
}

void ReminderScheduler::arm()
{
    if (m_items.isEmpty()) {
        m_timer.stop();
        return;
    }
    // An item already due gives 0, so the timer fires at once. A far one is capped at 60000 ms,
    // which also fits the int. For example, with the next reminder three hours away, the timer
    // fires after a minute, check finds nothing due and arms again.
    const qint64 wait = std::clamp<qint64>(m_items.first().timestamp - nowMs(), 0, MaxTimerMs);
    m_timer.start(int(wait));
}

void ReminderScheduler::load()
{
    QFile file(m_storePath);
    // A missing or unreadable file leaves the list empty.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Malformed JSON gives an empty object and so an empty array, and nothing is loaded.
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("items")).toArray();
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("id")).toString();
        // A missing or non-numeric timestamp becomes -1, so it is skipped together with entries
        // that lack an id.
        const double timestamp = o.value(QStringLiteral("timestamp")).toDouble(-1);
        if (id.isEmpty() || timestamp < 0)
            continue;
        m_items.append({ id, qint64(timestamp), o.value(QStringLiteral("title")).toString(),
                         o.value(QStringLiteral("body")).toString() });
    }
    // Sorted after loading because the order in the file is not relied on.
    sortByTime(m_items);
}

void ReminderScheduler::save() const
{
    QJsonArray array;
    for (const ReminderItem &r : m_items) {
        array.append(QJsonObject { { QStringLiteral("id"), r.id },
                                   { QStringLiteral("timestamp"), double(r.timestamp) },
                                   { QStringLiteral("title"), r.title },
                                   { QStringLiteral("body"), r.body } });
    }
    try {
        AtomicFile::replace(m_storePath, QJsonDocument(QJsonObject { { QStringLiteral("items"), array } }).toJson());
    } catch (const FileWriteError &e) {
        // The set still works until the app quits; the next schedule call writes it again.
        qWarning("reminders not saved: %s", qPrintable(e.message()));
    }
}
