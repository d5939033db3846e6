#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace platform::serial {

// Line settings of a port as the settings text gives them ("4800,n,8,1").
struct LineSettings {
    int baudRate = 9600;
    char parity = 'n'; // n, e, o, m or s
    int dataBits = 8;
    // Stop bits times two: 2 for one, 3 for one and a half, 4 for two.
    int stopBitsTimesTwo = 2;
};

// Reads "baud,parity,data,stop"; throws common::RuntimeError ErrInvalidValue when the
// text is not such a setting.
LineSettings parseLineSettings(const QString& text);

// A serial port without handshaking. Received bytes wait in the port's input FIFO; the receive
// handler runs once per received byte (one receive step), and each step reads with input().
// Errors throw common::RuntimeError.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // The port number of the chooser, 1 to 8; takes effect at the next open.
    void setCommPort(int port) { commPort_ = port; }
    int commPort() const { return commPort_; }
    // Checked at once; applied at the next open (and at once when the port is open).
    void setSettings(const QString& text);
    const QString& settings() const { return settingsText_; }

    // Opens the chosen port; throws when it cannot (the port then stays closed).
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Number of bytes waiting in the input FIFO.
    int inBufferCount() const { return static_cast<int>(fifo_.size() - fifoHead_); }
    // The oldest waiting byte, or an empty array when none waits.
    QByteArray input();
    // Bytes taken with input() since the port object was made.
    std::uint64_t bytesRead() const { return bytesRead_; }
    // Discards every waiting byte.
    void clearInput();
    // Writes the bytes; throws when the port is closed.
    virtual void output(const QByteArray& bytes) = 0;

    // The modem control lines; the value set is kept even where the device has no such line.
    void setDTREnable(bool on);
    bool dtrEnable() const { return dtr_; }
    void setRTSEnable(bool on);
    bool rtsEnable() const { return rts_; }

    void setReceiveHandler(std::function<void()> handler) { receive_ = std::move(handler); }
    // Runs on a later turn of the event loop after the device failed or hung up; the port has
    // closed itself by then.
    void setLostHandler(std::function<void()> handler) { lost_ = std::move(handler); }

protected:
    // Appends to the input FIFO and runs the receive steps for the waiting bytes. A step that
    // reads nothing ends the run; a step that starts more steps runs them from its own turn.
    void received(const QByteArray& bytes);
    // The device failed or hung up and the port is closed.
    void lost() {
        if (lost_)
            lost_();
    }
    const LineSettings& lineSettings() const { return line_; }
    virtual void applySettings() {}
    // Every change of a line, open or not; an open port applies it to the device.
    virtual void applyDtr(bool on) = 0;
    virtual void applyRts(bool on) = 0;

private:
    int commPort_ = 1;
    QString settingsText_ = QStringLiteral("9600,n,8,1");
    LineSettings line_;
    QByteArray fifo_;
    qsizetype fifoHead_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool delivering_ = false;
    std::uint64_t bytesRead_ = 0;
    std::function<void()> receive_;
    std::function<void()> lost_;
};

} // namespace platform::serial
