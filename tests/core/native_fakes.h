#pragma once

// Stand-ins for the platform's native features that record what they are asked. Register one with
// NativeFeatures::set...(&fake) and call NativeFeatures::reset() before it goes.

#include "platform/document_text_reader.h"
#include "platform/opened_files.h"
#include "platform/reminder_notifications.h"
#include "platform/tray_status.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <stdexcept>

/// How a fake answers: as asked, by throwing at once, or with a future that fails later.
enum class FakeAnswer
{
    Answers,
    Throws,
    FailsLater
};

template<class T> QFuture<T> fakeAnswer(FakeAnswer mode, T value)
{
    if (mode == FakeAnswer::Throws)
        throw std::runtime_error("boom");
    if (mode == FakeAnswer::FailsLater)
        return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::runtime_error("late")));
    return QtFuture::makeReadyFuture(value);
}

struct FakeReminders : ReminderNotifications
{
    FakeAnswer mode = FakeAnswer::Answers;
    bool permission = true;
    QStringList calls;
    QList<QList<ReminderItem>> scheduled;

    void schedule(const QList<ReminderItem> &items) override
    {
        calls.append(QStringLiteral("schedule"));
        scheduled.append(items);
        if (mode != FakeAnswer::Answers)
            throw std::runtime_error("boom");
    }
    QFuture<bool> requestPermission() override
    {
        calls.append(QStringLiteral("requestPermission"));
        return fakeAnswer(mode, permission);
    }
    QFuture<bool> sendTest() override
    {
        calls.append(QStringLiteral("test"));
        return fakeAnswer(mode, true);
    }

    /// The calls, "schedule:{item count}" for a schedule.
    QStringList summary() const
    {
        QStringList out;
        qsizetype next = 0;
        for (const QString &call : calls)
            out.append(call == QLatin1String("schedule")
                           ? QStringLiteral("schedule:%1").arg(scheduled.at(next++).size())
                           : call);
        return out;
    }
};

struct FakeTrayStatus : TrayStatus
{
    bool throws = false;
    QList<StatusSummary> shown;

    void show(const StatusSummary &summary) override
    {
        shown.append(summary);
        if (throws)
            throw std::runtime_error("boom");
    }
};

struct FakeDocuments : DocumentTextReader
{
    /// What each read gives; without it every read ends cancelled.
    std::function<QFuture<DocumentText>(const QString &path)> answer;
    QStringList paths;

    QFuture<DocumentText> read(const QString &path) override
    {
        paths.append(path);
        return answer ? answer(path) : QFuture<DocumentText>();
    }
};

struct FakeOpenedFiles : OpenedFiles
{
    std::optional<QString> pending;

    std::optional<QString> takePendingFile() override { return std::exchange(pending, std::nullopt); }
};

inline QFuture<DocumentText> documentFailure(DocumentTextError::Reason reason, const QString &message)
{
    return QtFuture::makeExceptionalFuture<DocumentText>(
        std::make_exception_ptr(DocumentTextError(reason, message)));
}
