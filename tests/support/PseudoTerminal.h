#pragma once

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

// A pty for a simulated serial device: the simulator reads and writes the master side, the
// program opens devicePath(). The other side is held open so that the master reports no hang-up
// before the program opens it, and raw, so that the line discipline neither echoes nor
// translates what passes meanwhile.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            release();
            throw std::runtime_error("no pty");
        }
        devicePath_ = QString::fromLocal8Bit(ptsname(master_));
        keeper_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        termios raw{};
        if (keeper_ < 0 || tcgetattr(keeper_, &raw) != 0) {
            release();
            throw std::runtime_error("no pty");
        }
        cfmakeraw(&raw);
        tcsetattr(keeper_, TCSANOW, &raw);
    }
    ~PseudoTerminal() { release(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    // The device side as the simulator holds it: its line settings are the program's.
    int keeper() const { return keeper_; }
    QString devicePath() const { return devicePath_; }

    // What the program has written so far; empty when nothing waits (or no one holds the device
    // open).
    QByteArray readAvailable() {
        QByteArray bytes;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return bytes; // EAGAIN, or EIO while no one holds the other side open
            bytes.append(buffer, n);
        }
    }

    // Hands every byte to the program's side.
    void write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                throw std::runtime_error("pty write failed");
            if (n > 0)
                done += n;
        }
    }

    // The device is pulled: both sides the simulator holds close, and the program's side hangs
    // up.
    void unplug() { release(); }

private:
    void release() {
        if (keeper_ >= 0)
            ::close(keeper_);
        if (master_ >= 0)
            ::close(master_);
        keeper_ = master_ = -1;
    }

    int master_ = -1;
    int keeper_ = -1;
    QString devicePath_;
};
