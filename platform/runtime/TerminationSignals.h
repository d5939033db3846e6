#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform::runtime {

// The termination signals (SIGINT, SIGTERM) as a call on the event loop: the signal handler only
// writes the signal's number into a pipe that the loop watches. One at a time; the handlers in
// place before are put back when it goes.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    static constexpr int Handled[] = {SIGINT, SIGTERM};

private:
    void readSignals();

    std::function<void(int)> onSignal_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<struct sigaction> previous_;
};

} // namespace platform::runtime
