#include "notification_service.h"

// Replaced by the real service.
void NotificationService::refresh() { }
