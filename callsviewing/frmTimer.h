#pragma once

#include "platform/runtime/Runtime.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace callsviewing {

// frmTimer: the call controller's one-second counting timer. It raises Counter every second and,
// once the count has reached TimeOutValue, stops and calls back.
class frmTimer {
public:
    explicit frmTimer(platform::runtime::Runtime& runtime);

    std::int16_t TimeOutValue() const { return timeOutValue_; }
    void setTimeOutValue(std::int16_t value) { timeOutValue_ = value; }

    // Restarts the count from 0 with the current TimeOutValue; the callback replaces the one of
    // an interrupted timing, which then never calls back.
    void StartTimer(std::function<void()> callback);
    // Stops counting; count and callback remain.
    void StopTimer();
    void StopAndUnload();
    bool isRunning() const { return timer_->isEnabled(); }

    // Counter(ClockTick) on every counted second.
    void setCounterHandler(std::function<void(std::int16_t clockTick)> handler) {
        counter_ = std::move(handler);
    }

private:
    void tick();

    std::unique_ptr<platform::runtime::Timer> timer_;
    std::int16_t count_ = 0;
    std::int16_t timeOutValue_ = 0;
    std::function<void()> callback_;
    std::function<void(std::int16_t)> counter_;
};

} // namespace callsviewing
