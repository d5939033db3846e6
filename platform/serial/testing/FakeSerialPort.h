#pragma once

#include "common/Ticks.h"
#include "platform/runtime/Runtime.h"
#include "platform/serial/SerialPort.h"

#include <vector>

namespace platform::serial {

// A port for tests: records what is written and every DTR/RTS change with its time (also while
// closed); the test hands it received bytes.
class FakeSerialPort : public SerialPort {
public:
    enum class Line { Dtr, Rts };
    struct LineChange {
        Line line;
        bool on;
        common::Tick tick;
    };

    explicit FakeSerialPort(const runtime::Clock& clock) : clock_(clock) {}

    void open() override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void output(const QByteArray& bytes) override;

    // Bytes arriving from the device, delivered at once.
    void receive(const QByteArray& bytes) { received(bytes); }
    // The device goes away: the port closes and its lost handler runs.
    void hangUp() {
        open_ = false;
        lost();
    }
    // Ports that fail to open, as a missing device does.
    void setOpenFails(bool fails) { openFails_ = fails; }

    QByteArray written;
    std::vector<LineChange> lineChanges;
    int openCount = 0;

protected:
    void applyDtr(bool on) override { lineChanges.push_back({Line::Dtr, on, clock_.tickCount()}); }
    void applyRts(bool on) override { lineChanges.push_back({Line::Rts, on, clock_.tickCount()}); }

private:
    const runtime::Clock& clock_;
    bool open_ = false;
    bool openFails_ = false;
};

} // namespace platform::serial
