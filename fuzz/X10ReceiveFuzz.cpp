// Arbitrary bytes from the X10 interface through the receive machine, the upload and RF
// decoders and the CM11A handshake.
//
// Input: byte 0 picks the sensor house (low nibble) and the appliance house (high nibble);
// byte 1 picks the interface option (bit 0), whether a command is started whenever the machine
// is idle (bit 1, function from the high nibble) and whether a turn-all-on sequence steps
// (bit 2). Every further byte is received; its low two bits also let 0, 300, 600 or 900 ms pass
// afterwards, so the RF windows and the entry timers run.
#include "homeautomation/X10Protocol.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/serial/testing/FakeSerialPort.h"

#include <cstddef>
#include <cstdint>
#include <deque>

using namespace homeautomation;

namespace {

struct Item : EntryItem {
    QString name;
    QString columns[3];
    std::int16_t icon = IconOff;
    QString text() const override { return name; }
    QString subItem(int column) const override { return columns[column]; }
    void setSubItem(int column, const QString& value) override { columns[column] = value; }
    std::int16_t smallIcon() const override { return icon; }
    void setSmallIcon(std::int16_t value) override { icon = value; }
};

struct Host : SensorIOLink {
    void WriteLog(const QString&) override {}
    void showMessage(const QString&) override {}
    void NextSensor() override {}
    void NextButton_Click() override {}
};

struct Cameras : CameraAlarmLink {
    bool detecting() const override { return true; }
    bool isEnable(int worker) const override { return worker >= 0 && worker < 2; }
    void raiseSensorAlarm(int worker, const QString&) override {
        if (worker < 0 || worker >= 2)
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    platform::runtime::FakeRuntime runtime;
    platform::serial::FakeSerialPort port(runtime.clock());
    Host host;
    Cameras cameras;
    X10Protocol x10(runtime, port, host, cameras);
    x10.setSensorHouse(data[0] & 15);
    x10.setAppHouse(data[0] >> 4);
    x10.wireless = data[1] & 1;
    const bool commands = data[1] & 2;
    const auto function = static_cast<std::int16_t>(data[1] >> 4);

    std::deque<Item> items;
    const struct {
        bool sensor;
        std::int16_t unit;
        std::int16_t aux;
    } entries[] = {{false, 1, 50}, {true, 1, 1},  {true, 3, 3},  {false, 3, 95},
                   {false, 16, 0}, {true, 17, 2}, {false, -1, 0}};
    for (const auto& e : entries) {
        Item& item = items.emplace_back();
        item.name = QStringLiteral("entry");
        item.columns[2] = QString::number(e.aux);
        x10.AddEntry(e.sensor, e.unit, e.aux, QStringLiteral("alert"), e.unit < 0 ? nullptr : &item,
                     3, false);
    }
    x10.InitSensor(0, QStringLiteral("1"));
    if (data[1] & 4)
        x10.AllOnIndex = 0;

    for (std::size_t i = 2; i < size; ++i) {
        if (commands && x10.RxState() == X10Protocol::RxIdle)
            x10.SendX10Command(x10.appHouseLetter(), x10.AppHouseCode, function, dimHeader(5),
                               static_cast<std::int16_t>(1 + i % 16));
        port.receive(QByteArray(1, static_cast<char>(data[i])));
        if (x10.RxState() < X10Protocol::RxIdle || x10.RxState() > X10Protocol::RxRfEnd)
            __builtin_trap();
        if (x10.RxState() != X10Protocol::RxUploadData &&
            x10.rxBuffer().size() > X10Protocol::RxBufferLimit)
            __builtin_trap();
        runtime.advance((data[i] & 3) * 300);
    }
    return 0;
}
