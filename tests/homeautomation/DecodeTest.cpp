/*
 * Feeds raw bytes to a fake serial port and checks what the X10 decoder makes of them: log lines,
 * icons, light columns, alarms and the last address. One rig serves CM11A uploads, where a mask
 * tells functions from addresses; the other serves RF frames, where time windows drop repeats.
 * Bytes enter through port.receive, the protocol object decodes them, and the fake host, items and
 * cameras record the outcome. The last address, the icons and the RF times outlive a message, so
 * the table tests build a fresh rig for each case.
 */
#include "tests/homeautomation/X10Fixture.h"

using namespace homeautomation;
using namespace x10test;

// Sensor house A, appliance house B. Entries, in this order: appliance Lamp1 (B1, light 50),
// sensor Sensor1 (A1, camera 1, "Door"), appliance Lamp3 (B3, light 50).
struct DecodeRig : X10Rig {
    // The order of these calls fixes the entry index: Lamp1 is 0, Sensor1 is 1 and Lamp3 is 2, and
    // item() and x10.Modules() are called with those numbers. Lamp1 and Sensor1 share unit 1, so
    // only the house tells them apart.
    DecodeRig() {
        addAppliance(QStringLiteral("Lamp1"), 1, 50);
        addSensor(QStringLiteral("Sensor1"), 1, 1, QStringLiteral("Door"));
        addAppliance(QStringLiteral("Lamp3"), 3, 50);
        open();
    }
    // One upload: size byte, mask, data.
    void upload(const char* maskAndData) {
        // The size byte counts the mask as well as the data: 026662 is three bytes, so the port
        // gets 5A 03 02 66 62. Bit n of the mask marks data byte n as a function, a clear bit
        // marks an address. In 02 only bit 1 is set: 66 is the address A1, and 62 is function 2,
        // On, for house A.
        const QByteArray body = QByteArray::fromHex(maskAndData);
        port.receive(QByteArray(1, '\x5A') + QByteArray(1, char(body.size())) + body);
    }
    FakeItem& lamp1() { return item(0); }
    FakeItem& sensor() { return item(1); }
    FakeItem& lamp3() { return item(2); }
};

class Decode : public testing::Test, public DecodeRig {};

TEST_F(Decode, Uploads) {
    struct Case {
        const char* name;
        const char* maskAndData;
        QStringList log;
        // 1 is IconOff, 2 is IconOn and 3 is IconTriggered. A sensor that reports Off goes to 2,
        // because 1 is its icon before any report.
        std::int16_t lamp1Icon, sensorIcon, lamp3Icon;
        const char* lamp1Light;
        bool alarm;
    };
    // Amounts run on a scale where 210 is 100 percent: 0x60 is 96, 96 * 100 / 210 rounds to 46, so
    // Lamp1 goes from 50 to 4 or to 96. In 0ae6e2e2e3 the mask 0A marks bytes 1 and 3, which gives
    // B1, On, B3, Off; the Off reaches both lamps because the On did not clear the addresses.
    const Case cases[] = {
        {"sensor on", "026662", {QStringLiteral("Signal On from Sensor1")}, 1, 3, 1, "50", true},
        {"sensor off", "026663", {QStringLiteral("Signal Off from Sensor1")}, 1, 2, 1, "50", false},
        {"appliance on", "02e6e2", {QStringLiteral("Signal On from Lamp1")}, 2, 1, 1, "50", false},
        {"dim by 96", "02e6e460", {QStringLiteral("Signal Dim from Lamp1")}, 1, 1, 1, "4", false},
        {"bright by 96",
         "02e6e560",
         {QStringLiteral("Signal Bright from Lamp1")},
         1,
         1,
         1,
         "96",
         false},
        // The amount 0xE2 of a Bright has its mask bit set; it is not taken for an On.
        {"skip the amount",
         "06e6e5e2",
         {QStringLiteral("Signal Bright from Lamp1")},
         1,
         1,
         1,
         "50",
         false},
        {"dim without amount",
         "02e6e4",
         {QStringLiteral("Signal Dim from Lamp1")},
         1,
         1,
         1,
         "50",
         false},
        {"two addresses",
         "04e6e2e2",
         {QStringLiteral("Signal On from Lamp1"), QStringLiteral("Signal On from Lamp3")},
         2,
         1,
         2,
         "50",
         false},
        {"addresses stay for later functions",
         "0ae6e2e2e3",
         {QStringLiteral("Signal On from Lamp1"), QStringLiteral("Signal Off from Lamp1"),
          QStringLiteral("Signal Off from Lamp3")},
         1,
         1,
         1,
         "50",
         false},
        {"house C", "022622", {}, 1, 1, 1, "50", false},
        {"house C function", "02e622", {}, 1, 1, 1, "50", false},
        {"unlisted unit",
         "026f62",
         {QStringLiteral("Warning:Signal from Unlist Module A10")},
         1,
         1,
         1,
         "50",
         false},
        {"unlisted appliance",
         "02eee2",
         {QStringLiteral("Warning:Signal from Unlist Module B2")},
         1,
         1,
         1,
         "50",
         false},
        {"status on",
         "02e6ed",
         {QStringLiteral("Signal StatusOn from Lamp1")},
         1,
         1,
         1,
         "50",
         false},
        {"unsupported",
         "02e6e7",
         {QStringLiteral("Signal Unsupport function 7 from Lamp1")},
         1,
         1,
         1,
         "50",
         false},
        // Nine data bytes: the ninth (B3 On) is beyond the mask and not decoded.
        {"beyond eight", "00e6e6e6e6e6e6e6e6e2", {}, 1, 1, 1, "50", false},
    };
    for (const Case& c : cases) {
        DecodeRig fresh;
        fresh.upload(c.maskAndData);
        EXPECT_EQ(fresh.host.log, c.log) << c.name;
        EXPECT_EQ(fresh.lamp1().icon, c.lamp1Icon) << c.name;
        EXPECT_EQ(fresh.sensor().icon, c.sensorIcon) << c.name;
        EXPECT_EQ(fresh.lamp3().icon, c.lamp3Icon) << c.name;
        EXPECT_EQ(fresh.lamp1().columns[2], QString::fromLatin1(c.lamp1Light)) << c.name;
        EXPECT_EQ(fresh.cameras.alarms.size(), c.alarm ? 1u : 0u) << c.name;
        // The decoder must not be left waiting for more bytes, even when it ignored the signal, or
        // it would take the start of the next upload as data.
        EXPECT_EQ(fresh.x10.RxState(), X10Protocol::RxIdle) << c.name;
    }
}

TEST_F(Decode, ASensorOnRaisesItsCameraAndBlinks) {
    upload("026662");
    ASSERT_EQ(cameras.alarms.size(), 1u);
    // The entry counts cameras from 1 and the link counts workers from 0, so camera 1 arrives as
    // worker 0.
    EXPECT_EQ(cameras.alarms[0], std::make_pair(0, QStringLiteral("Door")));
    EXPECT_TRUE(x10.Modules(1).timer().isEnabled());
    // Each 1000 ms the entry's timer flips the icon between IconTriggered and IconBlink. The
    // sensor's Off has to stop that timer, or the next tick would overwrite IconOn.
    runtime.advance(1000);
    EXPECT_EQ(sensor().icon, IconBlink);
    runtime.advance(1000);
    EXPECT_EQ(sensor().icon, IconTriggered);
    upload("026663");
    EXPECT_EQ(sensor().icon, IconOn);
    EXPECT_FALSE(x10.Modules(1).timer().isEnabled());
}

TEST_F(Decode, NoAlarmWhileNotDetectingOrForACameraThatIsNone) {
    cameras.isDetecting = false;
    upload("026662");
    // Detection gates only the alarm; the icon still follows the signal.
    EXPECT_EQ(sensor().icon, IconTriggered);
    EXPECT_TRUE(cameras.alarms.empty());
    cameras.isDetecting = true;
    x10.Modules(1).Aux1 = 3; // only two workers
    upload("026662");
    EXPECT_TRUE(cameras.alarms.empty());
}

TEST_F(Decode, ASensorSharingItsUnitWithAnEarlierApplianceStillRaisesItsAlarm) {
    // Lamp1 (unit 1) comes first in the entries; the sensor house's On is the sensor's.
    upload("026662");
    EXPECT_EQ(lamp1().icon, IconOff);
    EXPECT_EQ(cameras.alarms.size(), 1u);
}

TEST_F(Decode, OneHouseForBothListsTakesTheFirstEntryOfTheUnit) {
    // Houses are set from 0, so 1 is B and both lists now answer to it. Unit 1 then fits Lamp1 and
    // Sensor1, and the lower index wins.
    x10.setSensorHouse(1);
    upload("02e6e2");
    EXPECT_EQ(lamp1().icon, IconOn);
    EXPECT_TRUE(cameras.alarms.empty());
}

TEST_F(Decode, TheLastAddressCarriesOverToTheNextUpload) {
    upload("02e2e2"); // B3 On
    EXPECT_EQ(x10.lastAddress(), QStringLiteral("2"));
    // Mask 01 makes the first data byte a function, so the Dim has to use the address kept from
    // the upload before: 50 - 46 = 4.
    upload("01e460"); // B Dim by 96 without address
    EXPECT_EQ(lamp3().columns[2], QStringLiteral("4"));
    EXPECT_EQ(host.log.last(), QStringLiteral("Signal Dim from Lamp3"));
    upload("01e5e2"); // Bright by 226: 108 steps, beyond 100: unchanged
    EXPECT_EQ(lamp3().columns[2], QStringLiteral("4"));
    upload("01e52a"); // Bright by 42: 20
    EXPECT_EQ(lamp3().columns[2], QStringLiteral("24"));
    upload("01e4"); // Dim as the last byte: no amount, nothing read past the upload
    EXPECT_EQ(lamp3().columns[2], QStringLiteral("24"));
    EXPECT_EQ(host.log.last(), QStringLiteral("Signal Dim from Lamp3"));
}

TEST_F(Decode, ASensorDoesNotBecomeTheLastAddress) {
    upload("026662");
    // With no address kept, the Dim below has no target. Its log line still takes the name at
    // index 0, while Lamp1 stays at 50: a name in the log does not prove that the entry was
    // changed.
    EXPECT_TRUE(x10.lastAddress().isEmpty());
    upload("01e460");                                                    // nothing to dim
    EXPECT_EQ(host.log.last(), QStringLiteral("Signal Dim from Lamp1")); // index kept from 0
    EXPECT_EQ(lamp1().columns[2], QStringLiteral("50"));
}

TEST_F(Decode, DimAmountsScaleTo100AndNeverLeaveTheRange) {
    // 0xD2 (210) scales to 100, 0x69 (105) to 50, 02 to 1 and 01 to 0. A Dim by 100 would take 50
    // below 0 and is ignored whole, not cut off at 0; a Dim by 50 lands on 0 and is taken.
    const std::pair<const char*, const char*> amounts[] = {
        {"d2", "50"}, {"69", "0"}, {"01", "50"}, {"02", "49"}, {"00", "50"}};
    for (auto [amount, light] : amounts) {
        DecodeRig fresh;
        fresh.upload((QByteArray("02e6e4") + amount).constData());
        EXPECT_EQ(fresh.lamp1().columns[2], QString::fromLatin1(light)) << amount;
    }
}

// With no address the decoder treats On and Off like a function it does not know. The line names
// Lamp1 only because the index starts at 0, so the icon must stay as it was.
TEST(DecodeUnaddressed, OnAndOffWithoutAnAddressAreUnsupported) {
    const std::pair<const char*, const char*> cases[] = {
        {"01e2", "Signal Unsupport function 2 from Lamp1"},
        {"01e3", "Signal Unsupport function 3 from Lamp1"}};
    for (auto [upload, line] : cases) {
        DecodeRig fresh;
        const auto icon = fresh.lamp1().icon;
        fresh.upload(upload);
        EXPECT_EQ(fresh.host.log, QStringList{QString::fromLatin1(line)}) << upload;
        EXPECT_EQ(fresh.lamp1().icon, icon) << upload;
        EXPECT_TRUE(fresh.x10.lastAddress().isEmpty()) << upload;
    }
}

// With no entry added, index 0 names nothing, and the log line has to end after the function.
class DecodeWithoutEntries : public X10Fixture {};

TEST_F(DecodeWithoutEntries, LinesThatWouldNameAnEntryNameNone) {
    open();
    feed("5a0302e6e7"); // address B1, unsupported function: the index names entry 0
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Signal Unsupport function 7")});
    host.log.clear();
    feed("d5aa6080ad"); // RF AllUnitsOff of house A
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Signal AllUnitsOff")});
}

// RF frames. Sensor house B, appliance house A: Lamp1 (A1, light 50), Sensor3 (B3), Lamp3 (A3,
// light 95).
struct RfDecodeRig : X10Rig {
    RfDecodeRig() {
        x10.setSensorHouse(1);
        x10.setAppHouse(0);
        addAppliance(QStringLiteral("Lamp1"), 1, 50);
        addSensor(QStringLiteral("Sensor3"), 3, 1, QStringLiteral("Hall"));
        addAppliance(QStringLiteral("Lamp3"), 3, 95);
        open();
        runtime.setTick(100000);
    }
    // The first payload digit is the house (6 for A, 7 for B, 4 for C), and 0x04 in the first byte
    // adds 8 to the unit. In the second byte 0x20 turns On into Off: 6000 is A1 On, 6420 is A9
    // Off.
    void rf(const char* payload) {
        port.receive(QByteArray::fromHex("d5aa") + QByteArray::fromHex(payload) +
                     QByteArray::fromHex("ad"));
    }
    void at(common::Tick tick) { runtime.setTick(tick); }
};

class RfDecode : public testing::Test, public RfDecodeRig {};

TEST_F(RfDecode, FramesAndTheirWords) {
    struct Case {
        const char* payload;
        const char* line;
    };
    const Case cases[] = {
        {"6000", "Signal On from Lamp1"},
        {"6020", "Signal Off from Lamp1"},
        {"7008", "Signal On from Sensor3"},
        {"6420", "Warning:Signal from Unlist Module A9"},
        {"6001", "Warning:Signal from Unlist Module A0"}, // names no unit
        {"6401", "Warning:Signal from Unlist Module A0"}, // still none with the high-unit bit
        {"6090", "Signal AllLightsOn from Lamp1"},
        {"6088", "Warning:Signal from Unlist Module A0"}, // no last unit yet
    };
    for (const Case& c : cases) {
        RfDecodeRig fresh;
        fresh.rf(c.payload);
        EXPECT_EQ(fresh.host.log, QStringList{QString::fromLatin1(c.line)}) << c.payload;
    }
    RfDecodeRig other;
    other.rf("4000"); // house C: neither house
    EXPECT_TRUE(other.host.log.isEmpty());
}

TEST_F(RfDecode, AllLightsOnAndAllUnitsOffSwitchEveryAppliance) {
    rf("6090");
    EXPECT_EQ(item(0).icon, IconOn);
    EXPECT_EQ(item(1).icon, IconOff); // the sensor is skipped
    EXPECT_EQ(item(2).icon, IconOn);
    // A group frame is dropped within 640 ms of the last frame taken, so the clock moves exactly
    // that far.
    at(100640);
    rf("6080");
    EXPECT_EQ(item(0).icon, IconOff);
    EXPECT_EQ(item(2).icon, IconOff);
}

TEST_F(RfDecode, ARepeatOfTheSameApplianceIsDroppedForOneSecond) {
    rf("6000");
    // 999 ms is still inside the window. The dropped frame does not restart it, or the frame at
    // 101000 would be dropped as well.
    at(100999);
    rf("6000");
    EXPECT_EQ(host.log.size(), 1);
    at(101000);
    rf("6020"); // Off of the same unit: the rule is about the unit, not the word
    EXPECT_EQ(host.log.size(), 2);
    EXPECT_EQ(item(0).icon, IconOff);
}

TEST_F(RfDecode, SensorReportsAreNeverDroppedAsRepeats) {
    rf("7008");
    at(100001);
    rf("7008");
    EXPECT_EQ(host.log.size(), 2);
    EXPECT_EQ(cameras.alarms.size(), 2u);
    // A sensor of the same unit right after an appliance is not the appliance's repeat.
    rf("6008"); // Lamp3 On
    at(100002);
    rf("7008");
    EXPECT_EQ(host.log.size(), 4);
    EXPECT_EQ(cameras.alarms.size(), 3u);
}

TEST_F(RfDecode, GroupAndDimFramesWaitOutTheirWindowAfterAnyFrame) {
    rf("6008"); // Lamp3 On: the last RF unit
    EXPECT_EQ(x10.lastRfUnit(), 3);
    at(100639);
    rf("6098");
    EXPECT_EQ(item(2).columns[2], QStringLiteral("95"));
    at(100640);
    rf("6098"); // Dim by 11
    EXPECT_EQ(item(2).columns[2], QStringLiteral("84"));
    EXPECT_EQ(host.log.last(), QStringLiteral("Signal Dim from Lamp3"));
    // This Bright adds 11 again, from 84 to 95; the next one is ignored whole, not cut to 100.
    at(101280);
    rf("6088");
    at(101920);
    rf("6088"); // 106 would be beyond 100
    EXPECT_EQ(item(2).columns[2], QStringLiteral("95"));
}

TEST_F(RfDecode, TheWindowsHoldAcrossTheTickWrap) {
    // This tick is 256 ms before the wrap and 0x2E7 is 743, so 256 + 743 = 999. Subtracting
    // unsigned ticks gives that across the wrap; comparing the ticks themselves would not.
    at(0xFFFFFF00u);
    rf("6000");
    at(0x000002E7u); // 999 ms later
    rf("6000");
    EXPECT_EQ(host.log.size(), 1);
    at(0x000002E8u); // 1000 ms later
    rf("6000");
    EXPECT_EQ(host.log.size(), 2);
    at(0x00000567u); // 639 ms after that
    rf("6080");
    EXPECT_EQ(host.log.size(), 2);
    at(0x00000568u); // 640
    rf("6080");
    EXPECT_EQ(host.log.size(), 3);
}

TEST_F(RfDecode, TheFirstFrameIsTakenWhateverTheTick) {
    // If the last frame's time merely started at 0, tick 100 would fall inside the 640 ms window
    // and this Bright would be lost. The one log line is the warning for unit A0, as no unit was
    // named before.
    for (common::Tick tick : {0u, 100u, 0x80000000u, 0xFFFFFFFFu}) {
        RfDecodeRig fresh;
        fresh.at(tick);
        fresh.rf("6088");
        EXPECT_EQ(fresh.host.log.size(), 1) << tick;
    }
}
