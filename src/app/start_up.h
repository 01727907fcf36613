#pragma once

/// Start-up work begun once the window is shown, none of it awaited.

class QWidget;

/// The waits before code outside any screen reaches the navigator: they let the first screen appear
/// before another is put over it. Tests shorten them.
struct StartUpDelays
{
    int openedFileMs = 600; ///< before a file opened with the app is read
    int trayRequestMs = 300; ///< before today's list opens for a request from the tray
    int startedForReviewMs = 1200; ///< before today's list opens when the app was started for it
    int reminderQuestionMs = 2000; ///< before the one-time question about reminders
};

/// Opens today's review list for each request from outside the window (TrayStatusService::openReview),
/// `trayRequestMs` later over whatever is shown, and once, `startedForReviewMs` after start, when the
/// app was started for that ("pending_start_review").
void handleStartReview(const StartUpDelays &delays = {});

/// `reminderQuestionMs` after the first start, asks once whether to switch reminders on.
void maybeAskNotification(const StartUpDelays &delays = {});

/// Brings the window to the front, also from the tray or a minimised state.
void raiseWindow(QWidget *window);

/// Today's review list over whatever is shown, for a request from outside the window (the tray, a
/// reminder clicked, a launch with --review while the app runs).
void openReviewFromOutside(QWidget *window);
