/*
 * One process-wide switch, on by default, that duration() reads to turn every delay into zero.
 */
#include "motion.h"

namespace {
bool &flag()
{
    static bool on = true;
    return on;
}
} // namespace

bool Motion::enabled()
{
    return flag();
}

void Motion::setEnabled(bool on)
{
    flag() = on;
}

int Motion::duration(int ms)
{
    return flag() ? ms : 0;
}
