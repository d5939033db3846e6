#pragma once

#include "common/Ticks.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace platform::runtime {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual common::Tick tickCount() const = 0;
    // Seconds since local midnight with the fraction, 0 <= s < 86400.
    virtual double secondsSinceMidnight() const = 0;
    virtual QDateTime localDateTime() const = 0;
};

// A repeating timer with Basic timer semantics: it fires every interval while enabled and its
// interval is above 0; enabling a disabled timer or changing the interval starts the interval
// anew. A handler may stop, restart or change its own timer.
class Timer {
public:
    virtual ~Timer() = default;

    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

protected:
    // Called when the timer must (re)start counting its interval, or stop.
    virtual void schedule() = 0;
    virtual void cancel() = 0;
    bool running() const { return enabled_ && interval_ > 0; }
    void fire() {
        if (handler_)
            handler_();
    }

private:
    int interval_ = 0;
    bool enabled_ = false;
    std::function<void()> handler_;
};

class Runtime {
public:
    virtual ~Runtime() = default;
    virtual const Clock& clock() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    // Runs the work on a later turn of the event loop; posted work runs in posting order.
    virtual void post(std::function<void()> work) = 0;
    // Lets the pending events and posted work run once.
    virtual void pumpEvents() = 0;
};

} // namespace platform::runtime
