#pragma once

#include "platform/runtime/Runtime.h"

#include <deque>
#include <vector>

namespace platform::runtime {

// Deterministic time for tests: nothing happens until advance() is called; then due timers fire
// in time order (creation order on ties) and posted work drains after every step.
class FakeRuntime : public Runtime, private Clock {
public:
    FakeRuntime();
    ~FakeRuntime() override;

    const Clock& clock() const override { return *this; }
    std::unique_ptr<Timer> createTimer() override;
    void post(std::function<void()> work) override;
    void pumpEvents() override { drainPosted(); }

    void advance(int ms);
    void setTick(common::Tick tick) { tick_ = tick; }
    void setLocalDateTime(const QDateTime& when) { wallClock_ = when; }

    common::Tick tickCount() const override { return tick_; }
    double secondsSinceMidnight() const override;
    QDateTime localDateTime() const override { return wallClock_; }

private:
    class FakeTimer;
    friend class FakeTimer;

    void drainPosted();
    void moveTime(std::int64_t ms);

    std::int64_t elapsed_ = 0; // ms since construction, never wraps
    common::Tick tick_ = 0;
    QDateTime wallClock_;
    std::vector<FakeTimer*> timers_;
    std::deque<std::function<void()>> posted_;
};

} // namespace platform::runtime
