/*
 * Plays the interface's end of a serial link as a state machine driven by single bytes. The
 * notifier calls readable() from the event loop, which records what arrived and hands it to take()
 * byte by byte; take() moves state_ and answers through send(), so answers are recorded too.
 * Counters set beforehand by a test decide whether a frame or acknowledge gets its proper answer,
 * a wrong checksum or a poll. The thread's event loop has to run for the program's bytes to be
 * seen.
 */
#include "Cm11aSimulator.h"

#include <QSocketNotifier>
#include <stdexcept>
#include <termios.h>

Cm11aSimulator::Cm11aSimulator() {
    notifier_ = std::make_unique<QSocketNotifier>(pty_.master(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readable(); });
}

Cm11aSimulator::~Cm11aSimulator() {
    notifier_.reset();
}

void Cm11aSimulator::unplug() {
    // The notifier watches the master's descriptor, so it goes first; otherwise the event loop
    // would go on watching a closed number that the next open may reuse.
    notifier_.reset();
    pty_.unplug();
}

namespace {

termios lineOf(int fd) {
    termios line{};
    // After unplug() the keeper is -1, so this fails and baudRate() throws.
    if (tcgetattr(fd, &line) != 0)
        throw std::runtime_error("pty settings unreadable");
    return line;
}

} // namespace

int Cm11aSimulator::baudRate() const {
    const termios line = lineOf(pty_.keeper());
    switch (cfgetospeed(&line)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    default:
        return 0;
    }
}

void Cm11aSimulator::poll(const QByteArray& upload) {
    uploads_.push_back(upload);
    state_ = State::AwaitC3;
    send(QByteArray(1, '\x5A'));
}

void Cm11aSimulator::powerFail() {
    state_ = State::AwaitPowerFailAnswer;
    send(QByteArray(1, '\xA5'));
}

void Cm11aSimulator::sendRaw(const QByteArray& bytes) {
    send(bytes);
}

void Cm11aSimulator::readable() {
    const QByteArray bytes = pty_.readAvailable();
    if (bytes.isEmpty())
        return;
    // The whole batch is noted before it is answered: 04 E2 00 read at once gives "> 04 E2 00 < E6
    // 55".
    note('>', bytes);
    for (const char byte : bytes) {
        fromProgram_.append(byte);
        take(static_cast<std::uint8_t>(byte));
    }
}

void Cm11aSimulator::take(std::uint8_t byte) {
    if (silent_)
        return;
    switch (state_) {
    case State::AwaitC3:
        if (byte == 0xC3 && !uploads_.empty()) {
            const QByteArray upload = uploads_.front();
            uploads_.pop_front();
            ++uploadsServed_;
            state_ = State::Idle;
            send(upload);
            return;
        }
        break;
    case State::AwaitPowerFailAnswer:
        if (byte == 0x9B) {
            ++powerFailsAnswered_;
            state_ = State::Idle;
            return;
        }
        break;
    case State::AwaitAck:
        if (byte == 0x00) {
            state_ = State::Idle;
            // With n = 1 and skip = 2, two acknowledges get 0x55, the third 0x5A and later ones
            // 0x55 again.
            if (pollInsteadOfReady_ > 0 && readiesBeforePoll_ == 0) {
                --pollInsteadOfReady_;
                send(QByteArray(1, '\x5A'));
            } else {
                if (readiesBeforePoll_ > 0)
                    --readiesBeforePoll_;
                send(QByteArray(1, '\x55'));
            }
            return;
        }
        break; // a frame sent again
    case State::FrameSecond: {
        // The cast keeps the sum to one byte: 0x9C + 0x70 = 0x10C gives 0x0C.
        const auto checksum = static_cast<std::uint8_t>(header_ + byte);
        state_ = State::AwaitAck;
        if (pollInstead_ > 0 && framesBeforePoll_ == 0) {
            --pollInstead_;
            state_ = State::Idle;
            send(QByteArray(1, '\x5A'));
        } else if (wrongChecksums_ > 0) {
            if (framesBeforePoll_ > 0)
                --framesBeforePoll_;
            --wrongChecksums_;
            send(QByteArray(1, static_cast<char>(checksum + 1)));
        } else {
            if (framesBeforePoll_ > 0)
                --framesBeforePoll_;
            send(QByteArray(1, static_cast<char>(checksum)));
        }
        return;
    }
    case State::Idle:
        break;
    }
    // A byte the current state does not expect starts a new frame; an upload not yet fetched stays
    // queued for the 0xC3 after a later poll().
    header_ = byte;
    state_ = State::FrameSecond;
}

void Cm11aSimulator::send(const QByteArray& bytes) {
    note('<', bytes);
    pty_.write(bytes);
}

void Cm11aSimulator::note(char direction, const QByteArray& bytes) {
    for (char c : bytes) {
        if (direction != lastDirection_) {
            transcript_ += QLatin1Char(' ');
            transcript_ += QLatin1Char(direction);
            lastDirection_ = direction;
        }
        transcript_ += QStringLiteral(" %1")
                           .arg(static_cast<std::uint8_t>(c), 2, 16, QLatin1Char('0'))
                           .toUpper();
    }
}
