#pragma once

/// Start-up work begun once the window is shown, none of it awaited.

/// Opens today's review list for a tap on the tray's "开始复习" (0.3 s later, over whatever is shown),
/// and once, 1.2 s after start, when the app was started for that ("pending_start_review").
void _handleStartReview();

/// Two seconds after the first start, asks once whether to switch reminders on.
void _maybeAskNotification();
