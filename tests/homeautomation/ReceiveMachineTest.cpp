/*
 * Feeds byte sequences to the protocol's receive machine and checks its answers, log lines, final
 * state and leftover buffer. One table of sequences runs twice: in one piece on a fake port, and
 * over a real serial port with the bytes cut into chunks of several sizes. The results must agree,
 * since a serial line may split a frame anywhere. Further tests cover the state in the middle of
 * an upload, the line settings, and opening, reopening and failing to open the port.
 */
#include "platform/serial/QtSerialPort.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "tests/homeautomation/X10Fixture.h"
#include "tests/support/Cm11aSimulator.h"
#include "tests/support/PumpUntil.h"

using testsupport::pumpUntil;

using namespace homeautomation;
using namespace x10test;

namespace {

struct Sequence {
    const char* name;
    QByteArray bytes;
    const char* written; // what the machine answers
    QStringList log;
    std::int32_t state;
    const char* left; // what stays in RxBuffer
};

// An upload is 5A, a size, a mask and data, and its poll is answered with C3. An RF frame is D5
// AA, two payload bytes and AD, and gets no answer. With size 0 or 1 the next byte is still taken
// as the mask, so just 66 is left over. The 5A after D5 is a failed RF start and stays unanswered.
// Stray bytes gather in the buffer, which keeps the newest of them, until a 5A starts an upload
// and clears them.
std::vector<Sequence> sequences() {
    const QString on = QStringLiteral("Signal On from Sensor1");
    return {
        {"upload", QByteArray::fromHex("5a03026662"), "C3", {on}, X10Protocol::RxIdle, ""},
        {"two uploads",
         QByteArray::fromHex("5a030266625a03026663"),
         "C3 C3",
         {on, QStringLiteral("Signal Off from Sensor1")},
         X10Protocol::RxIdle,
         ""},
        {"poll twice",
         QByteArray::fromHex("5a5a"),
         "C3",
         {QStringLiteral("Too Much X10 Signal")},
         X10Protocol::RxIdle,
         ""},
        {"power fail in size",
         QByteArray::fromHex("5aa5"),
         "C3",
         {QStringLiteral("Too Much X10 Signal")},
         X10Protocol::RxIdle,
         ""},
        {"power fail",
         QByteArray::fromHex("a5"),
         "9B",
         {QStringLiteral("Power Fail from Sensor")},
         X10Protocol::RxIdle,
         "A5"},
        {"rf frame", QByteArray::fromHex("d5aa6000ad"), "", {on}, X10Protocol::RxIdle, ""},
        {"rf wrong end", QByteArray::fromHex("d5aa6000ac"), "", {}, X10Protocol::RxIdle, ""},
        {"rf wrong second", QByteArray::fromHex("d55a"), "", {}, X10Protocol::RxIdle, "5A"},
        {"rf half", QByteArray::fromHex("d5aa60"), "", {}, X10Protocol::RxRfPayload, "60"},
        {"size 0", QByteArray::fromHex("5a000266"), "C3", {}, X10Protocol::RxIdle, "66"},
        {"size 1", QByteArray::fromHex("5a010266"), "C3", {}, X10Protocol::RxIdle, "66"},
        {"upload waits",
         QByteArray::fromHex("5a030266"),
         "C3",
         {},
         X10Protocol::RxUploadData,
         "66"},
        {"stray bytes",
         QByteArray(300, '\x11') + QByteArray::fromHex("a5"),
         "9B",
         {QStringLiteral("Power Fail from Sensor")},
         X10Protocol::RxIdle,
         "11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 "
         "11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 "
         "11 11 11 11 11 A5"},
        {"stray then upload",
         QByteArray::fromHex("0102035a03026662"),
         "C3",
         {on},
         X10Protocol::RxIdle,
         ""},
    };
}

// The written bytes come in as an argument because the fake port and the simulator each record
// them in their own way. The last text tells in a failure message how the bytes were delivered.
void expectOutcome(const Sequence& s, const QByteArray& written, const X10Protocol& x10,
                   const FakeHost& host, const char* how) {
    EXPECT_EQ(hex(written), QString::fromLatin1(s.written)) << s.name << how;
    EXPECT_EQ(host.log, s.log) << s.name << how;
    EXPECT_EQ(x10.RxState(), s.state) << s.name << how;
    EXPECT_EQ(hex(x10.rxBuffer()), QString::fromLatin1(s.left)) << s.name << how;
}

} // namespace

struct ReceiveMachineRig : X10Rig {
    // The port is left closed so that a test can choose the interface option or a failing open
    // first.
    ReceiveMachineRig() { addSensor(QStringLiteral("Sensor1"), 1, 1, QStringLiteral("Door")); }
};

class ReceiveMachine : public testing::Test, public ReceiveMachineRig {};

TEST_F(ReceiveMachine, ByteSequencesOnAFakePort) {
    for (const Sequence& s : sequences()) {
        ReceiveMachineRig fresh;
        fresh.open();
        fresh.port.receive(s.bytes);
        expectOutcome(s, fresh.port.written, fresh.x10, fresh.host, "");
    }
}

TEST_F(ReceiveMachine, AnUploadCarriesItsLengthAndMask) {
    open();
    feed("5a030266");
    // The size 3 includes the mask byte, so two data bytes are expected. The frame stops one byte
    // short here, because the length and mask are to be seen while the upload is still waiting.
    EXPECT_EQ(x10.uploadLength(), 2);
    EXPECT_EQ(x10.uploadMask(), QStringLiteral("00000010"));
    feed("62");
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Signal On from Sensor1")});
}

TEST_F(ReceiveMachine, EitherInterfaceOptionTakesBothKinds) {
    for (bool wireless : {false, true}) {
        ReceiveMachineRig fresh;
        // The option has to be set before the port is opened, as it decides the line settings. It
        // does not limit which frames are decoded.
        fresh.x10.wireless = wireless;
        fresh.open();
        EXPECT_EQ(fresh.port.settings(),
                  wireless ? QStringLiteral("9600,n,8,1") : QStringLiteral("4800,n,8,1"));
        // An upload with On and an RF frame with Off arrive back to back; the single C3 belongs to
        // the upload.
        fresh.feed("5a03026662d5aa6020ad");
        EXPECT_EQ(hex(fresh.port.written), QStringLiteral("C3")) << wireless;
        EXPECT_EQ(fresh.host.log, (QStringList{QStringLiteral("Signal On from Sensor1"),
                                               QStringLiteral("Signal Off from Sensor1")}))
            << wireless;
    }
}

TEST_F(ReceiveMachine, InitSensorOpensWithBothLinesUpAndFlushes) {
    // These stray bytes give InitSensor something to flush.
    feed("0102");
    port.setOpenFails(false);
    x10.InitSensor(4, QStringLiteral("5"));
    // The port number comes from the text, not from the first argument, which is one lower.
    EXPECT_EQ(port.commPort(), 5);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.dtrEnable());
    EXPECT_TRUE(port.rtsEnable());
    EXPECT_TRUE(x10.rxBuffer().isEmpty());
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_EQ(host.log.last(), QStringLiteral("Connect to Comm Port 5"));
    x10.InitSensor(2, QStringLiteral("3")); // reopens
    // Calling it on an open port opens it a second time with the new number, with no close needed
    // from the caller.
    EXPECT_EQ(port.openCount, 2);
    EXPECT_EQ(port.commPort(), 3);
}

TEST_F(ReceiveMachine, APortThatCannotOpenIsLoggedNotRaised) {
    port.setOpenFails(true);
    EXPECT_NO_THROW(x10.InitSensor(7, QStringLiteral("8")));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Error Connect to Comm Port 8")});
}

TEST(ReceiveMachineOnPty, SequencesGiveTheSameResultsByteByByteAndInChunks) {
    // Small chunks cut the frames at different places; 1000 is longer than any of the sequences
    // and sends each in one piece.
    for (int chunk : {1, 2, 3, 7, 1000}) {
        for (const Sequence& s : sequences()) {
            Cm11aSimulator device;
            // The simulator must not react to the program's C3 or 9B, or its own bytes would mix
            // with the sequence.
            device.setSilent(true);
            platform::settings::MemorySettingsStore store;
            store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                              QStringLiteral("X10PortDevice1"), device.devicePath());
            platform::serial::QtSerialPort port(store);
            platform::runtime::FakeRuntime runtime;
            FakeHost host;
            FakeCameras cameras;
            X10Protocol x10(runtime, port, host, cameras);
            x10.setSensorHouse(0);
            x10.setAppHouse(1);
            FakeItem item;
            item.name = QStringLiteral("Sensor1");
            x10.AddEntry(true, 1, 1, QStringLiteral("Door"), &item, 3, false);
            x10.InitSensor(0, QStringLiteral("1"));
            // The log names the failed connection, so it is printed if the port did not open.
            ASSERT_TRUE(port.isOpen()) << host.log.join(QLatin1Char('|')).toStdString();
            host.log.clear();

            for (qsizetype at = 0; at < s.bytes.size(); at += chunk) {
                device.sendRaw(s.bytes.mid(at, chunk));
                const auto arrived =
                    static_cast<std::uint64_t>(std::min<qsizetype>(at + chunk, s.bytes.size()));
                // Each chunk has to be read before the next is sent, or the system could join them
                // and the cut would not be tested. The count is a running total, limited to the
                // sequence's length for a short last chunk.
                ASSERT_TRUE(pumpUntil([&] { return port.bytesRead() == arrived; }))
                    << s.name << " chunk " << chunk;
            }
            // The hex reader skips the spaces in the written text. Where no answer is expected the
            // size is 0 and the wait below ends at once.
            const QByteArray expected = QByteArray::fromHex(QByteArray(s.written));
            ASSERT_TRUE(pumpUntil([&] { return device.fromProgram().size() >= expected.size(); }));
            expectOutcome(s, device.fromProgram(), x10, host,
                          chunk == 1 ? " byte by byte" : " in chunks");
        }
    }
}
