#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

// Lets events run until the condition holds or the time is up; whether it holds. For waits on
// streaming threads and real sockets; tests on the fake runtime advance its clock instead.
template <typename Condition> bool pumpUntil(Condition&& condition, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace testsupport
