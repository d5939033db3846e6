/*
 * Tests sending X10 commands as five-byte RF frames, from building the bytes to pulsing them out
 * on the serial port's DTR and RTS lines. The frame tests call buildRfFrame and decodeRfPayload
 * directly. Most of the others send through an entry or a remote command, advance the fake
 * runtime, and rebuild the bytes from the recorded line changes with readBack. The closing round
 * trip feeds those bytes into the same rig's receiver, so sender and receiver must agree on house,
 * unit and function.
 */
#include "tests/homeautomation/X10Fixture.h"

using namespace homeautomation;
using namespace x10test;
using Line = platform::serial::FakeSerialPort::Line;

namespace {

QString frameHex(const RfFrame& frame) {
    return hex(QByteArray(reinterpret_cast<const char*>(frame.data()), frame.size()));
}

// The bytes a run of line changes clocks out: each pulse drops one line and raises it again; a
// DTR pulse is a 1, an RTS pulse a 0. Fails on anything that is not such a pulse.
QByteArray readBack(const std::vector<platform::serial::FakeSerialPort::LineChange>& changes) {
    QByteArray bytes;
    int bits = 0;
    std::uint8_t byte = 0;
    // An odd change at the end is not read here, and the bits of an unfinished byte are not
    // appended. The check after the loop catches both, since one byte is 8 pulses of 2 changes.
    for (std::size_t i = 0; i + 1 < changes.size(); i += 2) {
        const auto& drop = changes[i];
        const auto& raise = changes[i + 1];
        EXPECT_FALSE(drop.on) << i;
        EXPECT_TRUE(raise.on) << i;
        EXPECT_EQ(drop.line, raise.line) << i;
        byte = static_cast<std::uint8_t>(byte << 1 | (drop.line == Line::Dtr ? 1 : 0));
        if (++bits == 8) {
            bytes.append(static_cast<char>(byte));
            bits = 0;
            byte = 0;
        }
    }
    EXPECT_EQ(changes.size() % 16, 0u);
    return bytes;
}

} // namespace

TEST(RfFrame, Builder) {
    // House nibbles A to P.
    const int nibbles[16] = {6, 7, 4, 5, 8, 9, 10, 11, 14, 15, 12, 13, 0, 1, 2, 3};
    for (std::int16_t house = 1; house <= 16; ++house) {
        const RfFrame on = buildRfFrame(house, 1, FunctionOn);
        // The house sits in the high nibble; the low nibble is 0 because unit 1 needs no extra bit
        // there. House 1 gives 6 << 4 = 0x60.
        EXPECT_EQ(on[2], nibbles[house - 1] << 4) << house;
        EXPECT_EQ(on[3], 0x00) << house;
    }
    struct Case {
        std::int16_t house, unit, function;
        const char* frame;
    };
    // For on and off, the third byte gains 0x04 for units 9 to 16, the fourth holds the rest of
    // the unit, and off adds 0x20: house 1 unit 13 off is 0x60 + 0x04, then 0x40 + 0x20. Dim and
    // bright carry no unit, so units 5 and 12 give the same frame. A house outside 1 to 16 leaves
    // both bytes 0.
    const Case cases[] = {
        {2, 3, FunctionOn, "D5 AA 70 08 AD"},      {2, 3, FunctionOff, "D5 AA 70 28 AD"},
        {1, 11, FunctionOn, "D5 AA 64 08 AD"},     {1, 9, FunctionOff, "D5 AA 64 20 AD"},
        {1, 16, FunctionOn, "D5 AA 64 58 AD"},     {1, 13, FunctionOff, "D5 AA 64 60 AD"},
        {1, 5, FunctionDim, "D5 AA 60 98 AD"},     {1, 12, FunctionDim, "D5 AA 60 98 AD"},
        {1, 12, FunctionBright, "D5 AA 60 88 AD"}, {16, 4, FunctionBright, "D5 AA 30 88 AD"},
        {3, 7, AllLightsOff, "D5 AA 40 48 AD"},    {0, 1, FunctionOn, "D5 AA 00 00 AD"},
        {17, 0, FunctionOn, "D5 AA 00 00 AD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameHex(buildRfFrame(c.house, c.unit, c.function)), QString::fromLatin1(c.frame))
            << c.house << "/" << c.unit << "/" << c.function;
}

TEST(RfFrame, EverySentFrameDecodesToWhatWasSent) {
    for (std::int16_t house = 1; house <= 16; ++house) {
        for (std::int16_t unit = 1; unit <= 16; ++unit) {
            for (std::int16_t function : {FunctionOn, FunctionOff}) {
                const RfFrame frame = buildRfFrame(house, unit, function);
                const RfCommand back = decodeRfPayload(frame[2], frame[3]);
                EXPECT_EQ(back.houseNumber, house) << house << "/" << unit;
                EXPECT_EQ(back.houseLetter, QChar('A' + house - 1)) << house << "/" << unit;
                EXPECT_EQ(back.unit, unit) << house << "/" << unit;
                EXPECT_EQ(back.off, function == FunctionOff) << house << "/" << unit;
            }
        }
    }
}

// A wireless rig whose entry 0 is an appliance with unit 3. It is kept apart from the test fixture
// below so that a test can build further rigs of its own.
struct RfRig : X10Rig {
    RfRig() {
        x10.wireless = true;
        addAppliance(QStringLiteral("Lamp3"), 3, 100);
        open();
    }
    ModemCls& lamp() { return x10.Modules(0); }
    // Start ticks of the frames sent so far (one frame = 80 line changes).
    std::vector<common::Tick> frameTicks() const {
        std::vector<common::Tick> ticks;
        // A frame is 5 bytes of 8 bits with 2 changes each, so every 80th change starts a new one.
        // This holds as long as lineChanges is cleared between whole frames.
        for (std::size_t i = 0; i < port.lineChanges.size(); i += 80)
            ticks.push_back(port.lineChanges[i].tick);
        return ticks;
    }
};
class RfSend : public testing::Test, public RfRig {};

TEST_F(RfSend, AFrameIsEightyLineChangesThatReadBackAsItsBytes) {
    // The house counts from 1 here, so 2 is B and gives 0x70; the unit comes from the entry.
    lamp().SendCM17A(2, FunctionOn, 1, false);
    ASSERT_EQ(port.lineChanges.size(), 80u);
    EXPECT_EQ(hex(readBack(port.lineChanges)), QStringLiteral("D5 AA 70 08 AD"));
    EXPECT_TRUE(port.dtrEnable());
    EXPECT_TRUE(port.rtsEnable());
    // 0xD5 = 1101 0101.
    const Line d5[8] = {Line::Dtr, Line::Dtr, Line::Rts, Line::Dtr,
                        Line::Rts, Line::Dtr, Line::Rts, Line::Dtr};
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(port.lineChanges[2 * bit].line, d5[bit]) << bit;
}

TEST_F(RfSend, RepeatsGoOut200MsApart) {
    // The count is the total number of frames: 4 means one at once and three on the timer. Running
    // on to 2000 ms shows that no fifth follows.
    lamp().SendCM17A(2, FunctionBright, 4, false);
    EXPECT_EQ(lamp().getStatus(), ModemCls::EntryRepeating);
    runtime.advance(2000);
    EXPECT_EQ(frameTicks(), (std::vector<common::Tick>{0, 200, 400, 600}));
    EXPECT_EQ(hex(readBack(port.lineChanges)),
              QStringLiteral("D5 AA 70 88 AD D5 AA 70 88 AD D5 AA 70 88 AD D5 AA 70 88 AD"));
    EXPECT_EQ(lamp().getStatus(), ModemCls::EntryIdle);
    EXPECT_EQ(lamp().repeatDone(), 0);
    EXPECT_EQ(host.nextClicks, 0);
}

TEST_F(RfSend, ANewSendCountsItsRepeatsAfresh) {
    lamp().SendCM17A(2, FunctionDim, 4, false);
    runtime.advance(200); // the second frame: one repeat counted
    EXPECT_EQ(lamp().repeatDone(), 1);
    // Drops the two frames already sent, so the ticks below belong to the new send. A repeat count
    // carried over from the first send would end this one early.
    port.lineChanges.clear();
    lamp().SendCM17A(2, FunctionDim, 3, false);
    runtime.advance(2000);
    EXPECT_EQ(frameTicks().size(), 3u);
}

TEST_F(RfSend, TheCallNextClickComesOnce800MsAfterTheFrame) {
    lamp().SendCM17A(2, FunctionOn, 1, true);
    EXPECT_EQ(lamp().getStatus(), ModemCls::EntryCallNext);
    // Stops one millisecond short of the delay, then takes the exact tick. The later 5000 ms show
    // that the timer does not fire again.
    runtime.advance(799);
    EXPECT_EQ(host.nextClicks, 0);
    runtime.advance(1);
    EXPECT_EQ(host.nextClicks, 1);
    EXPECT_EQ(lamp().getStatus(), ModemCls::EntryIdle);
    runtime.advance(5000);
    EXPECT_EQ(host.nextClicks, 1);
    EXPECT_EQ(frameTicks().size(), 1u);
}

TEST_F(RfSend, CallNextWinsOverRepeats) {
    // Four frames and a next click are asked for together; the entry sends one frame and drops the
    // repeats.
    lamp().SendCM17A(2, FunctionOn, 4, true);
    runtime.advance(3000);
    EXPECT_EQ(frameTicks().size(), 1u);
    EXPECT_EQ(host.nextClicks, 1);
}

TEST_F(RfSend, NothingWithThePortClosedOrForADeletedEntry) {
    port.close();
    lamp().SendCM17A(2, FunctionOn, 4, true);
    runtime.advance(2000);
    EXPECT_TRUE(port.lineChanges.empty());
    EXPECT_EQ(host.nextClicks, 0);
    RfRig deleted;
    // Sid -1 marks a deleted entry. This rig's port is open, so the entry alone stops both the
    // frame and the next click.
    deleted.lamp().Sid = -1;
    deleted.lamp().SendCM17A(2, FunctionOn, 4, true);
    deleted.runtime.advance(2000);
    EXPECT_TRUE(deleted.port.lineChanges.empty());
    EXPECT_EQ(deleted.host.nextClicks, 0);
}

TEST_F(RfSend, RemoteCommandsSendTheFrameOnceAndLightTheIcon) {
    for (std::int16_t function : {FunctionOn, FunctionOff}) {
        // A new rig for each function keeps the recorded changes to one frame; a repeat within the
        // 2000 ms would lengthen the hex text and fail.
        RfRig fresh;
        fresh.items.front().icon = IconOff;
        fresh.x10.RemoteX10command(QStringLiteral("B"), 3, function);
        fresh.runtime.advance(2000);
        EXPECT_EQ(hex(readBack(fresh.port.lineChanges)), function == FunctionOn
                                                             ? QStringLiteral("D5 AA 70 08 AD")
                                                             : QStringLiteral("D5 AA 70 28 AD"));
        EXPECT_EQ(fresh.items.front().icon, IconOn) << function;
    }
    x10.RemoteX10command(QStringLiteral("B"), 4, FunctionOn); // no entry with unit 4
    EXPECT_TRUE(port.lineChanges.empty());
}

TEST_F(RfSend, ARemoteCommandSwitchesTheApplianceNotASensorOfTheSameUnit) {
    // The sensor with unit 3 comes first in the entries.
    X10Rig other;
    other.x10.wireless = true;
    other.x10.setSensorHouse(0);
    // House positions count from 0 here: 0 is A, 1 is B. A search by unit alone would stop at the
    // sensor.
    other.x10.setAppHouse(1);
    other.addSensor(QStringLiteral("Door"), 3, 1, QStringLiteral("Door"));
    other.addAppliance(QStringLiteral("Lamp3"), 3, 100);
    other.open();
    other.x10.RemoteX10command(QStringLiteral("B"), 3, FunctionOn);
    EXPECT_EQ(other.item(0).icon, IconOff);
    EXPECT_EQ(other.item(1).icon, IconOn);
    EXPECT_EQ(hex(readBack(other.port.lineChanges)), QStringLiteral("D5 AA 70 08 AD"));
}

TEST_F(RfSend, ATriggeredSensorBlinksEverySecond) {
    X10Rig rig;
    ModemCls& sensor = rig.addSensor(QStringLiteral("Door"), 1, 1, QStringLiteral("Door"));
    rig.open();
    rig.item(0).icon = IconTriggered;
    sensor.StartTimer();
    const std::int16_t expected[] = {IconBlink, IconTriggered, IconBlink};
    for (std::int16_t icon : expected) {
        rig.runtime.advance(1000);
        EXPECT_EQ(rig.item(0).icon, icon);
    }
}

TEST(RfRoundTrip, EveryFrameTheSenderClocksOutIsReceivedAsSent) {
    for (int house = 0; house < 16; ++house) {
        for (std::int16_t unit = 1; unit <= 16; ++unit) {
            for (std::int16_t function : {FunctionOn, FunctionOff}) {
                // The log must hold exactly one line for each case, so nothing may carry over from
                // the case before.
                X10Rig rig;
                rig.x10.wireless = true;
                rig.x10.setAppHouse(house);
                // Keeps the sensor house different from the appliance house, so the frame can
                // match just the lamp; house 15 wraps to 0.
                rig.x10.setSensorHouse((house + 1) % 16);
                ModemCls& lamp = rig.addAppliance(QStringLiteral("Lamp"), unit, 100);
                rig.open();
                // Starts from the opposite icon, so the final check proves a change.
                rig.item(0).icon = function == FunctionOn ? IconOff : IconOn;
                lamp.SendCM17A(static_cast<std::int16_t>(house + 1), function, 1, false);
                rig.port.receive(readBack(rig.port.lineChanges));
                const QString word =
                    function == FunctionOn ? QStringLiteral("On") : QStringLiteral("Off");
                EXPECT_EQ(rig.host.log, QStringList{QStringLiteral("Signal ") + word +
                                                    QStringLiteral(" from Lamp")})
                    << house << "/" << unit << "/" << function;
                EXPECT_EQ(rig.item(0).icon, function == FunctionOn ? IconOn : IconOff)
                    << house << "/" << unit;
            }
        }
    }
}
