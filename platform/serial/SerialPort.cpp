/*
 * Parses line settings, queues received bytes and drives the receive handler for the ports derived
 * from SerialPort. Bytes enter through received(), which calls the handler, and the handler takes
 * them out with input(), one per call. The two share bytesRead_, which tells the delivery loop
 * whether a step made progress.
 */
#include "platform/serial/SerialPort.h"

#include "common/RuntimeError.h"

#include <QStringList>

namespace platform::serial {

namespace {

[[noreturn]] void invalidSettings() {
    throw common::RuntimeError(common::ErrInvalidValue, QStringLiteral("Invalid property value"));
}

int positiveNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value <= 0)
        invalidSettings();
    return value;
}

} // namespace

LineSettings parseLineSettings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        invalidSettings();
    LineSettings line;
    line.baudRate = positiveNumber(parts[0]);
    const QString parity = parts[1].trimmed().toLower();
    // The length is checked as well because contains() alone would accept an empty text or a run
    // such as "neo".
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        invalidSettings();
    line.parity = parity.at(0).toLatin1();
    line.dataBits = positiveNumber(parts[2]);
    if (line.dataBits < 5 || line.dataBits > 8)
        invalidSettings();
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        line.stopBitsTimesTwo = 2;
    else if (stop == QLatin1String("1.5"))
        line.stopBitsTimesTwo = 3;
    else if (stop == QLatin1String("2"))
        line.stopBitsTimesTwo = 4;
    else
        invalidSettings();
    return line;
}

void SerialPort::setSettings(const QString& text) {
    // Parsing comes first, so a text that throws leaves the old settings in place.
    line_ = parseLineSettings(text);
    settingsText_ = text;
    if (isOpen())
        applySettings();
}

QByteArray SerialPort::input() {
    if (fifoHead_ >= fifo_.size())
        return {};
    ++bytesRead_;
    // Taking a byte only moves the head; the array is emptied once the head reaches its end.
    QByteArray byte(1, fifo_.at(fifoHead_++));
    if (fifoHead_ == fifo_.size()) {
        fifo_.clear();
        fifoHead_ = 0;
    }
    return byte;
}

void SerialPort::clearInput() {
    fifo_.clear();
    fifoHead_ = 0;
}

void SerialPort::setDTREnable(bool on) {
    dtr_ = on;
    applyDtr(on);
}

void SerialPort::setRTSEnable(bool on) {
    rts_ = on;
    applyRts(on);
}

void SerialPort::received(const QByteArray& bytes) {
    fifo_.append(bytes);
    if (delivering_)
        return; // the run already going on delivers these as well
    delivering_ = true;
    // Clears the flag even when the handler throws; otherwise later arrivals would only queue up.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{delivering_};
    while (receive_ && inBufferCount() > 0) {
        // The read count is compared, not the number waiting: a step that reads one byte while
        // another arrives leaves that number unchanged, yet made progress.
        const std::uint64_t before = bytesRead_;
        receive_();
        if (bytesRead_ == before && inBufferCount() > 0)
            break; // the step read nothing: the bytes wait for the next arrival
    }
}

} // namespace platform::serial
