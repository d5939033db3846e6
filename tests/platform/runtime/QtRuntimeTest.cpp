/*
 * Checks the Qt-backed runtime against real time, and the lock that tells a second running copy
 * about the first. Timers and posted work run from pumpEvents(), so the timer test keeps calling
 * it. The lock belongs to the object that took it, so the lock tests depend on which objects are
 * alive together.
 */
#include "platform/runtime/QtRuntime.h"
#include "platform/runtime/InstanceLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::runtime;

TEST(QtRuntime, TimerAndPostedWorkRunOnTheEventLoop) {
    QtRuntime rt;
    auto t = rt.createTimer();
    int ticks = 0;
    bool posted = false;
    t->setInterval(5);
    t->setHandler([&] {
        if (++ticks == 3)
            t->setEnabled(false);
    });
    t->setEnabled(true);
    rt.post([&] { posted = true; });
    // post() queues the call and returns before it has run.
    EXPECT_FALSE(posted);

    QElapsedTimer wait;
    wait.start();
    // The five-second limit turns a timer that never fires into a failed check instead of a hang.
    while (ticks < 3 && wait.elapsed() < 5000)
        rt.pumpEvents();
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(posted);
}

TEST(QtRuntime, ClockIsConsistent) {
    QtClock clock;
    const auto t0 = clock.tickCount();
    EXPECT_GE(common::tickDiff(clock.tickCount(), t0), 0);
    const double s = clock.secondsSinceMidnight();
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, 86400.0);
}

TEST(InstanceLock, SecondHolderSeesAPreviousInstance) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavix.lock"));
    InstanceLock first(path);
    EXPECT_FALSE(first.previousInstance());
    {
        InstanceLock second(path);
        EXPECT_TRUE(second.previousInstance());
    }
    // The second holder has come and gone, and the first still does not see a previous instance.
    EXPECT_FALSE(first.previousInstance());
}

TEST(InstanceLock, FolderIsMadeForTheFirstInstance) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not/yet/there/tavix.lock"));
    InstanceLock first(path);
    EXPECT_FALSE(first.previousInstance());
    EXPECT_TRUE(first.failure().isEmpty());
    EXPECT_TRUE(InstanceLock(path).previousInstance());
}

TEST(InstanceLock, LockThatCannotBeMadeIsNoPreviousInstance) {
    QTemporaryDir dir;
    // An ordinary file stands where the lock's folder would have to be, so the folder cannot be
    // made. failure() then tells this case apart from a lock that was simply free.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    InstanceLock lock(dir.filePath(QStringLiteral("file/tavix.lock")));
    EXPECT_FALSE(lock.previousInstance());
    EXPECT_FALSE(lock.failure().isEmpty());
}
