#pragma once

/// Start-up work begun once the window is shown, none of it awaited.

/// Opens today's review list for a tap on the tray's "开始复习" (0.3 s later, over whatever is shown),
/// and once, 1.2 s after start, when the app was started for that ("pending_start_review").
void _handleStartReview();

/// Two seconds after the first start, asks once whether to switch reminders on.
void _maybeAskNotification();

class QWidget;

/// Brings the window to the front, also from the tray or a minimised state.
void raiseWindow(QWidget *window);

/// Today's review list over whatever is shown, for a request from outside the window (the tray, a
/// reminder clicked, a launch with --review while the app runs): as a tap on a home widget.
void openReviewFromOutside(QWidget *window);
