#pragma once

#include "models/subject.h"
#include "platform/tray_status.h"

#include <QList>

#include <functional>

/// Feeds the status outside the window (the platform's TrayStatus) and hears its requests to open
/// today's list. Without a platform side every call is a quiet no-op.
class TrayStatusService
{
public:
    /// Sends the due count and the exam dates; never fails and never waits.
    static void update(int dueCount, const QList<Subject> &subjects);
    /// Runs `callback` on each request to open today's list; nullptr stops listening.
    static void onOpenReview(std::function<void()> callback);
    /// A request from outside the window to open today's list; false when nobody listens yet.
    static bool openReview();

    /// The due count and, for each subject with an exam date, its name and stored date.
    static StatusSummary summaryOf(int dueCount, const QList<Subject> &subjects);
};
