#pragma once

/// One switch for animations and fixed delays: tests turn it off so nothing waits on a timer.
class Motion
{
public:
    static bool enabled();
    static void setEnabled(bool on);
    /// `ms` while enabled, otherwise 0.
    static int duration(int ms);
};
