#pragma once

class NotificationService
{
public:
    static void refresh();
};
