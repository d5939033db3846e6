#pragma once

#include "homeautomation/X10Protocol.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/serial/testing/FakeSerialPort.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (const QString& text : texts)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}

namespace x10test {

// A list item as the X10 window's lists keep it.
struct FakeItem : homeautomation::EntryItem {
    QString name;
    QString columns[3];
    std::int16_t icon = homeautomation::IconOff;

    QString text() const override { return name; }
    // The column number is not checked and must be 0 to 2, the bounds of the array.
    QString subItem(int column) const override { return columns[column]; }
    void setSubItem(int column, const QString& value) override { columns[column] = value; }
    std::int16_t smallIcon() const override { return icon; }
    void setSmallIcon(std::int16_t value) override { icon = value; }
};

struct FakeHost : homeautomation::SensorIOLink {
    QStringList log;
    QStringList status;
    int nextSensor = 0;
    int nextClicks = 0;

    void WriteLog(const QString& message) override { log << message; }
    void showMessage(const QString& text) override { status << text; }
    void NextSensor() override { ++nextSensor; }
    void NextButton_Click() override { ++nextClicks; }
};

struct FakeCameras : homeautomation::CameraAlarmLink {
    bool isDetecting = true;
    int workers = 2;
    std::vector<std::pair<int, QString>> alarms;

    bool detecting() const override { return isDetecting; }
    // Worker numbers count from 0: with the default of 2, workers 0 and 1 are enabled while -1 and
    // 2 are not.
    bool isEnable(int worker) const override { return worker >= 0 && worker < workers; }
    void raiseSensorAlarm(int worker, const QString& text) override {
        alarms.emplace_back(worker, text);
    }
};

inline QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The protocol on a fake port, sensor house A and appliance house B unless a test changes them.
struct X10Rig {
    X10Rig() {
        x10.setSensorHouse(0);
        x10.setAppHouse(1);
    }

    void open() {
        x10.InitSensor(0, QStringLiteral("1"));
        // Starting the sensor may itself write and log, so these records are emptied and a test
        // sees only what follows. Status messages and the host's counters are kept.
        port.written.clear();
        port.lineChanges.clear();
        host.log.clear();
    }
    void feed(const char* hexBytes) { port.receive(QByteArray::fromHex(hexBytes)); }

    homeautomation::ModemCls& addSensor(const QString& name, std::int16_t unit, std::int16_t camera,
                                        const QString& alert) {
        // A deque does not move its elements when it grows at the end, so the item address handed
        // to AddEntry() stays good as more entries are added.
        FakeItem& item = items.emplace_back();
        item.name = name;
        item.columns[1] = QString::number(unit);
        item.columns[2] = QString::number(camera);
        return x10.AddEntry(true, unit, camera, alert, &item, 3, false);
    }
    homeautomation::ModemCls& addAppliance(const QString& name, std::int16_t unit,
                                           std::int16_t light) {
        FakeItem& item = items.emplace_back();
        item.name = name;
        item.columns[1] = QString::number(unit);
        item.columns[2] = QString::number(light);
        return x10.AddEntry(false, unit, light, QString(), &item, 3, false);
    }
    FakeItem& item(int index) { return items.at(index); }

    // Members are built in this order: the port needs the runtime's clock, and the protocol is
    // made from the four objects it is given, so it comes last and is destroyed first.
    platform::runtime::FakeRuntime runtime;
    platform::serial::FakeSerialPort port{runtime.clock()};
    FakeHost host;
    FakeCameras cameras;
    std::deque<FakeItem> items;
    homeautomation::X10Protocol x10{runtime, port, host, cameras};
};

class X10Fixture : public testing::Test, public X10Rig {};

} // namespace x10test
