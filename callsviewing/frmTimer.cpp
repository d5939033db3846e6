/*
 * Counts one-second ticks up to timeOutValue_ and calls back on the tick after the last count:
 * with a value of 3 the handler sees 1, 2 and 3, and the fourth tick stops the timer and runs the
 * callback.
 */
#include "callsviewing/frmTimer.h"

namespace callsviewing {

frmTimer::frmTimer(platform::runtime::Runtime& runtime) : timer_(runtime.createTimer()) {
    timer_->setInterval(1000);
    timer_->setHandler([this] { tick(); });
}

void frmTimer::StartTimer(std::function<void()> callback) {
    timer_->setEnabled(false);
    count_ = 0;
    callback_ = std::move(callback);
    timer_->setEnabled(true);
}

void frmTimer::StopTimer() {
    timer_->setEnabled(false);
}

void frmTimer::StopAndUnload() {
    timer_->setEnabled(false);
    // Also releases whatever the callback captured.
    callback_ = nullptr;
}

void frmTimer::tick() {
    if (count_ < timeOutValue_) {
        ++count_;
        if (counter_)
            counter_(count_);
        return;
    }
    timer_->setEnabled(false);
    // The callback may restart this timer to chain the next time-out.
    if (auto callback = callback_)
        callback();
}

} // namespace callsviewing
