/*
 * Simulates timers, clocks and posted work for tests. advance() repeatedly picks the earliest due
 * timer, moves the clocks to its due time, fires it and drains the posted work, until no timer is
 * due by the target. Timers enter and leave timers_ themselves; the list does not own them.
 */
#include "platform/runtime/testing/FakeRuntime.h"

#include <algorithm>

namespace platform::runtime {

class FakeRuntime::FakeTimer : public Timer {
public:
    explicit FakeTimer(FakeRuntime& owner) : owner_(&owner) { owner_->timers_.push_back(this); }
    ~FakeTimer() override {
        if (owner_)
            std::erase(owner_->timers_, this);
    }

    bool due(std::int64_t at) const { return scheduled_ && dueAt_ <= at; }
    std::int64_t dueAt() const { return dueAt_; }
    void detach() { owner_ = nullptr; }

    void elapse() {
        // Counted from the old due time and set before firing, so a schedule() or cancel() during
        // fire() has the last word.
        dueAt_ += interval();
        fire();
    }

protected:
    void schedule() override {
        scheduled_ = true;
        dueAt_ = owner_ ? owner_->elapsed_ + interval() : 0;
    }
    void cancel() override { scheduled_ = false; }

private:
    FakeRuntime* owner_;
    bool scheduled_ = false;
    std::int64_t dueAt_ = 0;
};

FakeRuntime::FakeRuntime() : wallClock_(QDate(2026, 1, 5), QTime(12, 0, 0)) {}

FakeRuntime::~FakeRuntime() {
    // A timer may outlive the runtime; its destructor must then not touch the list.
    for (FakeTimer* t : timers_)
        t->detach();
}

std::unique_ptr<Timer> FakeRuntime::createTimer() {
    return std::make_unique<FakeTimer>(*this);
}

void FakeRuntime::post(std::function<void()> work) {
    posted_.push_back(std::move(work));
}

void FakeRuntime::drainPosted() {
    while (!posted_.empty()) {
        auto work = std::move(posted_.front());
        posted_.pop_front();
        work();
    }
}

void FakeRuntime::moveTime(std::int64_t ms) {
    elapsed_ += ms;
    tick_ += static_cast<common::Tick>(ms);
    wallClock_ = wallClock_.addMSecs(ms);
}

void FakeRuntime::advance(int ms) {
    const std::int64_t target = elapsed_ + std::max(ms, 0);
    drainPosted();
    for (;;) {
        FakeTimer* next = nullptr;
        // Searched anew after each step, since handlers may add, remove or restart timers.
        for (FakeTimer* t : timers_)
            if (t->due(target) && (!next || t->dueAt() < next->dueAt()))
                next = t;
        if (!next)
            break;
        // With a 100 ms timer, advance(250) fires at 100 and 200, then moves the last 50 ms below.
        moveTime(next->dueAt() - elapsed_);
        next->elapse();
        drainPosted();
    }
    moveTime(target - elapsed_);
    drainPosted();
}

double FakeRuntime::secondsSinceMidnight() const {
    return wallClock_.time().msecsSinceStartOfDay() / 1000.0;
}

} // namespace platform::runtime
