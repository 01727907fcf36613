#pragma once

#include <QList>
#include <QString>

/// One coming exam as the status outside the window shows it.
struct ExamDate
{
    QString name;
    /// The stored text (YYYY-MM-DD), not reformatted: the platform side formats it itself.
    QString date;

    bool operator==(const ExamDate &) const = default;
};

/// What the status outside the window shows: today's due count and the exams, in the app state's order.
struct StatusSummary
{
    int dueCount = 0;
    QList<ExamDate> exams;

    bool operator==(const StatusSummary &) const = default;
};

/// Today's due count and the coming exams outside the window: on the desktop the tray icon's tooltip.
/// Registered in NativeFeatures; without one nothing is shown. The way back, a request to open
/// today's list, goes through TrayStatusService::openReview.
class TrayStatus
{
public:
    virtual ~TrayStatus() = default;

    /// New content; returns at once.
    virtual void show(const StatusSummary &summary) = 0;
};
