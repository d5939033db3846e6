/*
 * Keeps a timer's interval and enabled state, and tells the derived class when to start or stop
 * counting.
 */
#include "platform/runtime/Runtime.h"

namespace platform::runtime {

void Timer::setInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    if (running())
        schedule();
    else
        cancel();
}

void Timer::setEnabled(bool enabled) {
    const bool wasEnabled = enabled_;
    enabled_ = enabled;
    if (!enabled)
        cancel();
    else if (!wasEnabled && running())
        schedule();
}

} // namespace platform::runtime
