#pragma once

#include "models/subject.h"

#include <QList>
#include <QVariantMap>

#include <functional>

/// Client of the "tarnvik/widget" channel: feeds the home-screen widget and hears its taps.
/// Without a native side every call is a quiet no-op.
class AppleWidgetService
{
public:
    static inline const QString Channel = QStringLiteral("tarnvik/widget");

    /// Sends the due count and the exam dates to the widget; never fails and never waits.
    static void update(int dueCount, const QList<Subject> &subjects);
    /// Runs `callback` on each "openReview" call from the widget; other methods are ignored.
    static void onOpenReview(std::function<void()> callback);

    /// The "update" message: {"dueCount": n, "exams": [{"name", "date"}, ...]} for subjects with a date.
    static QVariantMap buildMessage(int dueCount, const QList<Subject> &subjects);
};
