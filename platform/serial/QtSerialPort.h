#pragma once

#include "platform/serial/SerialPort.h"

#include <QObject>
#include <memory>

class QSerialPort;

namespace platform::settings {
class SettingsStore;
}

namespace platform::serial {

// The device that port n of the chooser names: the setting "X10PortDevice<n>" when present
// (a USB adapter, for instance), else /dev/ttyS<n-1>.
QString portDeviceName(const settings::SettingsStore& store, int port);

// A serial port on QtSerialPort; bytes arrive through the Qt event loop.
class QtSerialPort : public QObject, public SerialPort {
    Q_OBJECT
public:
    explicit QtSerialPort(const settings::SettingsStore& store);
    // A port on one device path, whatever the chosen port number (a voice modem's device).
    explicit QtSerialPort(QString devicePath);
    ~QtSerialPort() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    void output(const QByteArray& bytes) override;

protected:
    void applySettings() override;
    void applyDtr(bool on) override;
    void applyRts(bool on) override;

private:
    void readArrived();
    void failed(int error);

    const settings::SettingsStore* store_ = nullptr;
    QString devicePath_;
    std::unique_ptr<QSerialPort> port_;
};

} // namespace platform::serial
