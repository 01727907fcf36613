#include "tray_status_service.h"

#include "platform/native_features.h"

namespace {
std::function<void()> &openReviewHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

StatusSummary TrayStatusService::summaryOf(int dueCount, const QList<Subject> &subjects)
{
    StatusSummary summary { dueCount, {} };
    for (const Subject &s : subjects) {
        if (s.examDate)
            summary.exams.append({ s.name, *s.examDate });
    }
    return summary;
}

void TrayStatusService::update(int dueCount, const QList<Subject> &subjects)
{
    try {
        // A missing or failing platform side only loses a status update.
        NativeFeatures::trayStatus().show(summaryOf(dueCount, subjects));
    } catch (...) { }
}

void TrayStatusService::onOpenReview(std::function<void()> callback)
{
    openReviewHandler() = std::move(callback);
}

bool TrayStatusService::openReview()
{
    // A copy: the callback may install another one.
    const std::function<void()> handler = openReviewHandler();
    if (!handler)
        return false;
    handler();
    return true;
}
