/*
 * Checks the path from a sensor signal on the serial line to the alarm of a real cCheck worker.
 * The X10 protocol decodes the bytes, finds the sensor's entry and calls WorkerAlarms, which
 * passes the alert text to the worker of that number. The alarm needs detection running and the
 * worker enabled.
 */
#include "engine/cCheck.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "tests/homeautomation/X10Fixture.h"

#include <QTemporaryDir>

using namespace homeautomation;
using namespace x10test;

namespace {

// The camera workers as the X10 window reaches them.
struct WorkerAlarms : CameraAlarmLink {
    bool running = true;
    std::vector<engine::cCheck*> workers;

    bool detecting() const override { return running; }
    bool isEnable(int worker) const override {
        return worker >= 0 && worker < int(workers.size()) && workers[worker]->isEnable();
    }
    // Call this only with a number that isEnable accepts: the vector is indexed here without a
    // range check.
    void raiseSensorAlarm(int worker, const QString& text) override {
        workers[worker]->raiseSensorAlarm(text);
    }
};

} // namespace

class SensorAlarm : public testing::Test {
protected:
    SensorAlarm() {
        first.setEnable(true);
        second.setEnable(true);
        alarms.workers = {&first, &second};
        x10.setSensorHouse(0);
        x10.setAppHouse(1);
        item.name = QStringLiteral("Back door");
        // This is unit 1 with camera 2, which is worker 1, so the alarm belongs to second and
        // first must stay quiet.
        x10.AddEntry(true, 1, 2, QStringLiteral("Someone at the back door"), &item, 3, false);
        x10.InitSensor(0, QStringLiteral("1"));
    }
    void sensorOn() { port.receive(QByteArray::fromHex("5a03026662")); }

    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    platform::audio::RecordingSoundPlayer sound;
    engine::cCheck first{runtime, sound, dir.path()};
    engine::cCheck second{runtime, sound, dir.path()};
    WorkerAlarms alarms;
    platform::serial::FakeSerialPort port{runtime.clock()};
    FakeHost host;
    FakeItem item;
    // The protocol is declared last, so it is built after the port, host, item and alarms it is
    // given and destroyed before them.
    X10Protocol x10{runtime, port, host, alarms};
};

TEST_F(SensorAlarm, ASensorUploadWhileDetectingRaisesItsCamerasAlarm) {
    sensorOn();
    EXPECT_TRUE(second.lbSensoralert());
    EXPECT_EQ(second.VoicePlaybackFile(), QStringLiteral("Someone at the back door"));
    EXPECT_FALSE(first.lbSensoralert());
}

TEST_F(SensorAlarm, AnRfSensorFrameRaisesItToo) {
    port.receive(QByteArray::fromHex("d5aa6000ad"));
    EXPECT_TRUE(second.lbSensoralert());
}

TEST_F(SensorAlarm, NothingWhileStoppedOrForADisabledCamera) {
    alarms.running = false;
    sensorOn();
    EXPECT_FALSE(second.lbSensoralert());
    alarms.running = true;
    second.setEnable(false);
    sensorOn();
    EXPECT_FALSE(second.lbSensoralert());
    EXPECT_TRUE(second.VoicePlaybackFile().isEmpty());
    EXPECT_EQ(item.icon, IconTriggered);
}
