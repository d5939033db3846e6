/*
 * Drives a serial port through QSerialPort for a base class that holds the port number, line
 * settings and modem line values. Opening picks the device, then applies those cached values,
 * since the device is configured only once it is open. Arriving bytes are passed to received() as
 * they come. An error that means the device is gone closes the port and reports lost() on a later
 * turn of the event loop.
 */
#include "platform/serial/QtSerialPort.h"

#include "common/RuntimeError.h"
#include "platform/settings/SettingsStore.h"

#include <QSerialPort>

namespace platform::serial {

QString portDeviceName(const settings::SettingsStore& store, int port) {
    const QString key = QStringLiteral("X10PortDevice%1").arg(port);
    const QString app = QStringLiteral("Pendrix");
    const QString section = QStringLiteral("setting");
    if (store.hasSetting(app, section, key)) {
        // A stored value of only blanks counts as not set and falls through to the default.
        const QString device = store.GetSetting(app, section, key).trimmed();
        if (!device.isEmpty())
            return device;
    }
    // Port numbers start at 1 and the device names at 0, so port 3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QtSerialPort::QtSerialPort(const settings::SettingsStore& store)
    : store_(&store), port_(std::make_unique<QSerialPort>()) {
    connect(port_.get(), &QSerialPort::readyRead, this, &QtSerialPort::readArrived);
    connect(port_.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { failed(error); });
}

QtSerialPort::QtSerialPort(QString devicePath)
    : devicePath_(std::move(devicePath)), port_(std::make_unique<QSerialPort>()) {
    connect(port_.get(), &QSerialPort::readyRead, this, &QtSerialPort::readArrived);
    connect(port_.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { failed(error); });
}

QtSerialPort::~QtSerialPort() {
    close();
}

void QtSerialPort::open() {
    if (port_->isOpen())
        throw common::RuntimeError(common::ErrPortOpen, QStringLiteral("Port already open"));
    // The number is checked for a fixed device path too, so it must be within 1 to 16 in both
    // cases.
    if (commPort() < 1 || commPort() > 16)
        throw common::RuntimeError(common::ErrInvalidValue, QStringLiteral("Invalid port number"));
    port_->setPortName(store_ ? portDeviceName(*store_, commPort()) : devicePath_);
    if (!port_->open(QIODevice::ReadWrite))
        throw common::RuntimeError(common::ErrPortNotOpen, port_->errorString());
    port_->setFlowControl(QSerialPort::NoFlowControl);
    applySettings();
    applyDtr(dtrEnable());
    applyRts(rtsEnable());
    // Drops an error left by a setting the device refused, so that it does not show up as the
    // reason for a later failure.
    port_->clearError();
}

void QtSerialPort::close() {
    if (port_->isOpen())
        port_->close();
}

bool QtSerialPort::isOpen() const {
    return port_->isOpen();
}

void QtSerialPort::output(const QByteArray& bytes) {
    if (!port_->isOpen())
        throw common::RuntimeError(common::ErrPortNotOpen, QStringLiteral("Port not open"));
    // Success means that QSerialPort took all the bytes into its buffer, not that they have left
    // the line.
    if (port_->write(bytes) != bytes.size())
        throw common::RuntimeError(common::ErrPortNotOpen, port_->errorString());
}

void QtSerialPort::applySettings() {
    const LineSettings& line = lineSettings();
    port_->setBaudRate(line.baudRate);
    switch (line.parity) {
    case 'e':
        port_->setParity(QSerialPort::EvenParity);
        break;
    case 'o':
        port_->setParity(QSerialPort::OddParity);
        break;
    case 'm':
        port_->setParity(QSerialPort::MarkParity);
        break;
    case 's':
        port_->setParity(QSerialPort::SpaceParity);
        break;
    // Any other letter, 'n' included, means no parity.
    default:
        port_->setParity(QSerialPort::NoParity);
        break;
    }
    // The cast works because the DataBits values equal the bit counts: 8 is Data8.
    port_->setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits));
    // Stop bits are held doubled to keep one and a half whole: 4 is two, 3 is one and a half, and
    // the rest give one.
    port_->setStopBits(line.stopBitsTimesTwo == 4   ? QSerialPort::TwoStop
                       : line.stopBitsTimesTwo == 3 ? QSerialPort::OneAndHalfStop
                                                    : QSerialPort::OneStop);
}

// Devices without modem lines (a pty) refuse these; the value stays cached.
void QtSerialPort::applyDtr(bool on) {
    if (!port_->isOpen())
        return;
    port_->setDataTerminalReady(on);
    port_->clearError();
}

void QtSerialPort::applyRts(bool on) {
    if (!port_->isOpen())
        return;
    port_->setRequestToSend(on);
    port_->clearError();
}

void QtSerialPort::readArrived() {
    received(port_->readAll());
}

// A device that went away keeps signalling on every turn of the event loop until it is closed.
void QtSerialPort::failed(int error) {
    // Errors raised while the port is closed, as by a failed open, are left to the caller's
    // exception. Other kinds, such as an unsupported operation, do not mean the device is lost.
    if (!port_->isOpen() || (error != QSerialPort::ResourceError &&
                             error != QSerialPort::ReadError && error != QSerialPort::WriteError))
        return;
    port_->close();
    // Queued so that lost() runs after QSerialPort has finished raising its signal; a handler may
    // then reopen the port. With this object as context, the call is dropped if the object is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { lost(); }, Qt::QueuedConnection);
}

} // namespace platform::serial
