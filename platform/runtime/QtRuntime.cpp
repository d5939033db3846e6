/*
 * Supplies clocks, timers and deferred work from Qt and the system's monotonic clock. The base
 * Timer decides when counting starts or stops, and the QTimer here only carries that out. Posted
 * work is queued on the application object, so a QCoreApplication must exist first.
 */
#include "platform/runtime/QtRuntime.h"

#include <QCoreApplication>
#include <QTimer>
#include <ctime>

namespace platform::runtime {
namespace {

class QtTimer : public Timer {
public:
    QtTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
    }

protected:
    // Starting a QTimer that already runs restarts its count, which a changed interval relies on.
    void schedule() override { timer_.start(interval()); }
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

common::Tick QtClock::tickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: 4294967301 ms reads as 5.
    return static_cast<common::Tick>(ms);
}

double QtClock::secondsSinceMidnight() const {
    const QTime t = QTime::currentTime();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QDateTime QtClock::localDateTime() const {
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> QtRuntime::createTimer() {
    return std::make_unique<QtTimer>();
}

void QtRuntime::post(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void QtRuntime::pumpEvents() {
    QCoreApplication::processEvents();
}

} // namespace platform::runtime
