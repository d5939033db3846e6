/*
 * Turns termination signals into calls on the event loop by way of a pipe. noteSignal runs in
 * signal context and only writes one byte; the notifier then wakes the loop, where readSignals
 * empties the pipe and calls the function for each byte. The handler finds the pipe through the
 * one global signalPipe, which is why a second watcher is refused.
 */
#include "platform/runtime/TerminationSignals.h"

#include "common/ErrorNumbers.h"
#include "common/RuntimeError.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::runtime {
namespace {

volatile std::sig_atomic_t signalPipe = -1;

extern "C" void noteSignal(int signal) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe, &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (signalPipe != -1)
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("The termination signals are already watched"));
    int ends[2];
    // Nonblocking matters at both ends: a full pipe cannot hang the handler, and readSignals stops
    // at an empty pipe instead of blocking the loop.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw common::RuntimeError(common::ErrDeviceIo,
                                   QStringLiteral("Cannot make the signal pipe"));
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    signalPipe = writeEnd_;
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readSignals(); });

    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Handled) {
        struct sigaction before {};
        ::sigaction(signal, &action, &before);
        previous_.push_back(before);
    }
}

TerminationSignals::~TerminationSignals() {
    // previous_ was filled in the order of Handled, so the indexes match.
    for (std::size_t i = 0; i < previous_.size(); ++i)
        ::sigaction(Handled[i], &previous_[i], nullptr);
    signalPipe = -1;
    notifier_.reset();
    ::close(readEnd_);
    ::close(writeEnd_);
}

void TerminationSignals::readSignals() {
    unsigned char numbers[16];
    ssize_t got = 0;
    while ((got = ::read(readEnd_, numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < got; ++i)
            onSignal_(numbers[i]);
}

} // namespace platform::runtime
