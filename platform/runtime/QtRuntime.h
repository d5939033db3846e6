#pragma once

#include "platform/runtime/Runtime.h"

namespace platform::runtime {

class QtClock : public Clock {
public:
    common::Tick tickCount() const override;
    double secondsSinceMidnight() const override;
    QDateTime localDateTime() const override;
};

// The production runtime on the Qt event loop of the main thread.
class QtRuntime : public Runtime {
public:
    const Clock& clock() const override { return clock_; }
    std::unique_ptr<Timer> createTimer() override;
    void post(std::function<void()> work) override;
    void pumpEvents() override;

private:
    QtClock clock_;
};

} // namespace platform::runtime
