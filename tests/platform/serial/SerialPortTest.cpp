#include "common/RuntimeError.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/serial/QtSerialPort.h"
#include "platform/serial/testing/FakeSerialPort.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "tests/support/Cm11aSimulator.h"
#include "tests/support/PumpUntil.h"

using testsupport::pumpUntil;

#include <gtest/gtest.h>

using namespace platform::serial;

TEST(LineSettings, ReadsTheSettingsText) {
    struct Case {
        const char* text;
        int baud;
        char parity;
        int data;
        // Stop bits are counted in halves so that 1.5 fits an integer, as 3.
        int stopTimesTwo;
    };
    // The list also shows that an upper-case parity letter is stored in lower case and that spaces
    // around the fields are ignored.
    for (const Case& c : {Case{"4800,n,8,1", 4800, 'n', 8, 2}, Case{"9600,N,8,1", 9600, 'n', 8, 2},
                          Case{"1200,e,7,2", 1200, 'e', 7, 4}, Case{"300,o,5,1.5", 300, 'o', 5, 3},
                          Case{" 2400 , m , 6 , 1 ", 2400, 'm', 6, 2}}) {
        const LineSettings line = parseLineSettings(QString::fromLatin1(c.text));
        EXPECT_EQ(line.baudRate, c.baud) << c.text;
        EXPECT_EQ(line.parity, c.parity) << c.text;
        EXPECT_EQ(line.dataBits, c.data) << c.text;
        EXPECT_EQ(line.stopBitsTimesTwo, c.stopTimesTwo) << c.text;
    }
}

TEST(LineSettings, RefusesWhatIsNoSetting) {
    for (const char* text :
         {"", "4800", "4800,n,8", "4800,n,8,1,1", "x,n,8,1", "0,n,8,1", "-4800,n,8,1", "4800,q,8,1",
          "4800,n,9,1", "4800,n,4,1", "4800,n,8,3", "4800,nn,8,1"}) {
        try {
            parseLineSettings(QString::fromLatin1(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const common::RuntimeError& e) {
            EXPECT_EQ(e.number(), common::ErrInvalidValue) << text;
        }
    }
}

TEST(SerialPort, ABadSettingsTextKeepsTheOldOne) {
    platform::runtime::FakeRuntime runtime;
    FakeSerialPort port(runtime.clock());
    port.setSettings(QStringLiteral("4800,n,8,1"));
    // The text is checked before it replaces the old one, so a refused value changes nothing.
    EXPECT_THROW(port.setSettings(QStringLiteral("fast")), common::RuntimeError);
    EXPECT_EQ(port.settings(), QStringLiteral("4800,n,8,1"));
}

TEST(PortDeviceName, TheSettingNamesTheDeviceElseTheSerialPort) {
    platform::settings::MemorySettingsStore store;
    // Without a setting, port n maps to ttyS(n-1), so port 1 is ttyS0 and port 8 is ttyS7.
    EXPECT_EQ(portDeviceName(store, 1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(portDeviceName(store, 8), QStringLiteral("/dev/ttyS7"));
    // This key is in lower case and the one for port 2 below is in mixed case; the lookup for port
    // 1 finds it all the same.
    store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                      QStringLiteral("x10portdevice1"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(portDeviceName(store, 1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(portDeviceName(store, 2), QStringLiteral("/dev/ttyS1"));
    // A setting of blanks counts as none, so port 2 keeps its default device.
    store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                      QStringLiteral("X10PortDevice2"), QStringLiteral("  "));
    EXPECT_EQ(portDeviceName(store, 2), QStringLiteral("/dev/ttyS1"));
}

// A receiver that takes one byte per step, as the X10 receive machine does.
struct StepRecorder {
    SerialPort& port;
    QByteArray bytes;
    int steps = 0;
    void attach() {
        // The handler keeps this recorder's address, so the recorder must stay in place for as
        // long as the port can deliver.
        port.setReceiveHandler([this] {
            ++steps;
            bytes += port.input();
        });
    }
};

TEST(SerialPort, DeliversOneBytePerStepFromTheFifo) {
    platform::runtime::FakeRuntime runtime;
    FakeSerialPort port(runtime.clock());
    StepRecorder rx{port, {}};
    rx.attach();
    port.open();
    // No event loop is needed: the three steps have run by the time receive() returns.
    port.receive(QByteArray::fromHex("5a0302"));
    EXPECT_EQ(rx.steps, 3);
    EXPECT_EQ(rx.bytes, QByteArray::fromHex("5a0302"));
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_TRUE(port.input().isEmpty());
}

TEST(SerialPort, AStepThatFlushesEndsTheRun) {
    platform::runtime::FakeRuntime runtime;
    FakeSerialPort port(runtime.clock());
    int steps = 0;
    port.setReceiveHandler([&] {
        ++steps;
        port.input();
        // The first step takes 01 and this drops 02 and 03, so the loop has to look at the FIFO
        // again after each step instead of counting on three.
        port.clearInput();
    });
    port.open();
    port.receive(QByteArray::fromHex("010203"));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(port.inBufferCount(), 0);
}

TEST(SerialPort, AStepThatReadsNothingLeavesTheBytesWaiting) {
    platform::runtime::FakeRuntime runtime;
    FakeSerialPort port(runtime.clock());
    int steps = 0;
    port.setReceiveHandler([&] { ++steps; });
    port.open();
    port.receive(QByteArray::fromHex("0102"));
    // A step that takes nothing ends the run; repeating it while bytes wait would never finish.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(port.inBufferCount(), 2);
}

TEST(SerialPort, BytesArrivingDuringAStepJoinTheSameRun) {
    platform::runtime::FakeRuntime runtime;
    FakeSerialPort port(runtime.clock());
    QByteArray seen;
    port.setReceiveHandler([&] {
        const QByteArray b = port.input();
        seen += b;
        // This call comes from inside a step. The new byte queues behind 02, giving 01 02 03; a
        // nested run at this point would handle bytes before the outer step had finished.
        if (b == QByteArray(1, '\x01'))
            port.receive(QByteArray::fromHex("03"));
    });
    port.open();
    port.receive(QByteArray::fromHex("0102"));
    EXPECT_EQ(seen, QByteArray::fromHex("010203"));
}

TEST(FakeSerialPort, RecordsLineChangesWithTheirTime) {
    platform::runtime::FakeRuntime runtime;
    FakeSerialPort port(runtime.clock());
    port.setDTREnable(true); // closed: still a change
    port.open();
    runtime.advance(5);
    port.setRTSEnable(false);
    // Two entries for two setter calls: opening the port adds none of its own.
    ASSERT_EQ(port.lineChanges.size(), 2u);
    EXPECT_EQ(port.lineChanges[0].line, FakeSerialPort::Line::Dtr);
    EXPECT_TRUE(port.lineChanges[0].on);
    EXPECT_EQ(port.lineChanges[0].tick, 0u);
    EXPECT_EQ(port.lineChanges[1].line, FakeSerialPort::Line::Rts);
    EXPECT_FALSE(port.lineChanges[1].on);
    EXPECT_EQ(port.lineChanges[1].tick, 5u);
    EXPECT_TRUE(port.dtrEnable());
    EXPECT_FALSE(port.rtsEnable());
}

class QtSerialPortOnPty : public testing::Test {
protected:
    QtSerialPortOnPty() {
        // The members are built before this body runs, so the port has to look up its device later
        // than in its own constructor.
        store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                          QStringLiteral("X10PortDevice3"), device.devicePath());
        port.setCommPort(3);
        port.setSettings(QStringLiteral("4800,n,8,1"));
    }

    Cm11aSimulator device;
    platform::settings::MemorySettingsStore store;
    // Declared last, so it is built after the store it takes and destroyed before the device at
    // its other end.
    QtSerialPort port{store};
};

TEST_F(QtSerialPortOnPty, OpensTheConfiguredDeviceAndCarriesBytesBothWays) {
    device.setSilent(true);
    StepRecorder rx{port, {}};
    rx.attach();
    port.open();
    ASSERT_TRUE(port.isOpen());
    port.output(QByteArray::fromHex("04e2"));
    // Output reaches the simulator through the event loop, so its transcript is read once both
    // bytes have been counted.
    ASSERT_TRUE(pumpUntil([&] { return device.bytesFromProgram() == 2; }));
    EXPECT_EQ(device.transcript(), QStringLiteral("> 04 E2"));
    // The data includes 00 and FF, which must pass unchanged. It may arrive in several pieces, yet
    // the handler still takes seven steps for seven bytes.
    device.sendRaw(QByteArray::fromHex("5a0302666200ff"));
    ASSERT_TRUE(pumpUntil([&] { return rx.bytes.size() == 7; }));
    EXPECT_EQ(rx.bytes, QByteArray::fromHex("5a0302666200ff"));
    EXPECT_EQ(rx.steps, 7);
}

TEST_F(QtSerialPortOnPty, AppliesTheLineSettings) {
    port.open();
    EXPECT_EQ(device.baudRate(), 4800);
    port.setSettings(QStringLiteral("9600,n,8,1")); // at once on an open port
    EXPECT_EQ(device.baudRate(), 9600);
}

TEST_F(QtSerialPortOnPty, KeepsTheModemLinesAPtyLacks) {
    // Set before the port is open, these values must be remembered and must survive the opening,
    // although a pseudo-terminal has no such lines.
    port.setDTREnable(true);
    port.setRTSEnable(false);
    port.open();
    EXPECT_TRUE(port.dtrEnable());
    EXPECT_FALSE(port.rtsEnable());
    port.setDTREnable(false);
    EXPECT_FALSE(port.dtrEnable());
    // Missing modem lines must not stop the data from flowing.
    port.output(QByteArray(1, '\x01'));
    EXPECT_TRUE(pumpUntil([&] { return device.bytesFromProgram() == 1; }));
}

TEST_F(QtSerialPortOnPty, ClearInputDropsWhatWaits) {
    port.setReceiveHandler([] {}); // reads nothing: bytes stay in the FIFO
    port.open();
    device.sendRaw(QByteArray::fromHex("0102"));
    ASSERT_TRUE(pumpUntil([&] { return port.inBufferCount() == 2; }));
    port.clearInput();
    EXPECT_EQ(port.inBufferCount(), 0);
}

TEST(QtSerialPort, AMissingDeviceThrowsAndStaysClosed) {
    platform::settings::MemorySettingsStore store;
    store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                      QStringLiteral("X10PortDevice1"), QStringLiteral("/dev/no-such-tty"));
    QtSerialPort port(store);
    port.setCommPort(1);
    // The lookup succeeds and the opening fails, which must leave the port closed, so that
    // output() throws as well.
    EXPECT_THROW(port.open(), common::RuntimeError);
    EXPECT_FALSE(port.isOpen());
    EXPECT_THROW(port.output(QByteArray(1, '\x01')), common::RuntimeError);
}

TEST(QtSerialPort, ADeviceThatGoesAwayClosesThePortAndIsReportedOnce) {
    for (const bool writeAfter : {false, true}) {
        SCOPED_TRACE(writeAfter ? "written to after it went" : "idle when it went");
        auto device = std::make_unique<Cm11aSimulator>();
        platform::settings::MemorySettingsStore store;
        store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                          QStringLiteral("X10PortDevice1"), device->devicePath());
        QtSerialPort port(store);
        port.setCommPort(1);
        int lost = 0;
        port.setLostHandler([&] { ++lost; });
        port.open();
        device.reset();
        if (writeAfter) {
            try {
                port.output(QByteArray::fromHex("04e2"));
            } catch (const common::RuntimeError&) {
            }
        }
        ASSERT_TRUE(pumpUntil([&] { return lost > 0; }));
        EXPECT_FALSE(port.isOpen());
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ(lost, 1);
    }
}
