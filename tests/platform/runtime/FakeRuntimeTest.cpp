/*
 * Pins down the simulated runtime that other tests can use in place of real time. Time moves when
 * a test calls advance(), which fires due timers at their own ticks on the way and runs posted
 * work, so results are exact numbers. The tests fix the firing order, when an interval starts
 * anew, how posted calls are queued, and how the tick counter wraps.
 */
#include "platform/runtime/testing/FakeRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::runtime::FakeRuntime;
using platform::runtime::Timer;

namespace {

struct Recorder {
    FakeRuntime rt;
    std::vector<std::string> log;

    // Returns a running timer that logs its name and the tick at which it fired, such as "b@200".
    // The handler holds this recorder's address, so the recorder must stay in place while the
    // timer can fire.
    std::unique_ptr<Timer> timer(const std::string& name, int interval) {
        auto t = rt.createTimer();
        t->setInterval(interval);
        t->setHandler([this, name] { log.push_back(name + "@" + std::to_string(rt.tickCount())); });
        t->setEnabled(true);
        return t;
    }
};

} // namespace

TEST(FakeRuntime, FiresDueTimersInTimeOrderThenCreationOrder) {
    Recorder r;
    auto a = r.timer("a", 300);
    auto b = r.timer("b", 200);
    auto c = r.timer("c", 300);
    // b is due at 200, 400 and 600, a and c at 300 and 600. At 600 the three tie and fire in the
    // order they were made.
    r.rt.advance(600);
    EXPECT_EQ(r.log, (std::vector<std::string>{"b@200", "a@300", "c@300", "b@400", "a@600", "b@600",
                                               "c@600"}));
    EXPECT_EQ(r.rt.tickCount(), 600u);
}

TEST(FakeRuntime, BasicTimerSemantics) {
    Recorder r;
    auto t = r.timer("t", 100);
    r.rt.advance(50);
    t->setInterval(100); // changing the interval starts it anew
    // The restart at tick 50 moves the due time from 100 to 150, and this stops at 149.
    r.rt.advance(99);
    EXPECT_TRUE(r.log.empty());
    r.rt.advance(1);
    EXPECT_EQ(r.log.size(), 1u);

    t->setEnabled(false);
    r.rt.advance(500);
    EXPECT_EQ(r.log.size(), 1u);
    // The tick is now 650, so the timer is next due at 750.
    t->setEnabled(true); // re-enabling starts a full interval
    r.rt.advance(99);
    EXPECT_EQ(r.log.size(), 1u);
    r.rt.advance(1);
    EXPECT_EQ(r.log.back(), "t@750");

    t->setInterval(0); // an interval of 0 never fires
    r.rt.advance(1000);
    EXPECT_EQ(r.log.size(), 2u);
}

TEST(FakeRuntime, HandlerMayStopOrRestartItsOwnTimer) {
    FakeRuntime rt;
    auto t = rt.createTimer();
    int ticks = 0;
    t->setInterval(100);
    t->setHandler([&] {
        ++ticks;
        t->setEnabled(false); // the main loop's pattern: stop, work, restart
        // Restarting from inside the handler gives ticks at 100, 200 and 300; after the third the
        // timer stays off for the other 700.
        if (ticks < 3)
            t->setEnabled(true);
    });
    t->setEnabled(true);
    rt.advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t->isEnabled());
}

TEST(FakeRuntime, PostedWorkRunsLaterInOrder) {
    FakeRuntime rt;
    std::vector<int> order;
    auto t = rt.createTimer();
    t->setInterval(10);
    t->setHandler([&] {
        order.push_back(0);
        rt.post([&] {
            order.push_back(2);
            // Work posted by posted work still runs within the same advance(10), after the work
            // that posted it.
            rt.post([&] { order.push_back(3); });
        });
        order.push_back(1); // posted work never runs inside the call that posted it
        t->setEnabled(false);
    });
    t->setEnabled(true);
    rt.advance(10);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));

    rt.post([&] { order.push_back(4); });
    // Outside a running advance, post() just queues; the call waits for pumpEvents().
    EXPECT_EQ(order.size(), 4u);
    rt.pumpEvents();
    EXPECT_EQ(order.back(), 4);
}

TEST(FakeRuntime, ClockWrapsAndWallClockAdvances) {
    FakeRuntime rt;
    rt.setTick(0xFFFFFF00u);
    rt.setLocalDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 500)));
    // 0xFFFFFF00 + 0x200 passes 2^32 and leaves 0x100. The same 512 ms take the wall clock from
    // 23:59:59.500 to 0.012 s into the next day.
    rt.advance(0x200);
    EXPECT_EQ(rt.tickCount(), 0x100u);
    EXPECT_EQ(rt.localDateTime().date(), QDate(2026, 3, 2));
    EXPECT_NEAR(rt.secondsSinceMidnight(), 0.012, 1e-9);
}

// A timer that outlives its runtime is inert: nothing fires it and its handler never runs.
TEST(FakeRuntime, TimerOutlivingRuntimeIsInert) {
    std::unique_ptr<Timer> t;
    int fired = 0;
    {
        FakeRuntime rt;
        t = rt.createTimer();
        t->setHandler([&] { ++fired; });
    }
    t->setInterval(5);
    t->setEnabled(true);
    EXPECT_TRUE(t->isEnabled());
    FakeRuntime other;
    other.advance(100);
    EXPECT_EQ(fired, 0);
}
