#pragma once

#include "common/Ticks.h"
#include "homeautomation/ModemCls.h"
#include "homeautomation/X10Links.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace homeautomation {

// The protocol half of the X10 window: the serial interface (a CM11A power-line interface or an
// RF send/receiver), the receive machine, the decoders of uploads and RF frames, the entries and
// their CM11A sends. The window owns it and implements its links.
class X10Protocol : private X10ProtocolLink {
public:
    enum RxStates : std::int32_t {
        RxIdle = 0,
        RxUploadSize = 1,
        RxUploadMask = 2,
        RxUploadData = 3,
        RxAwaitChecksum = 4,
        RxAwaitReady = 5,
        RxRfSecond = 6,
        RxRfPayload = 7,
        RxRfEnd = 8,
    };
    // Bytes that wait in RxBuffer without any state taking them are kept up to this many.
    static constexpr qsizetype RxBufferLimit = 64;

    X10Protocol(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
                SensorIOLink& host, CameraAlarmLink& cameras);
    ~X10Protocol() override;

    // The interface option: False "ActiveHome (CM11A)", True "PC Wireless Send/Receiver". Takes
    // effect on the line settings at the next InitSensor.
    bool wireless = false;
    // Step of the turn-all-on sequence, -1 when none steps.
    std::int16_t AllOnIndex = -1;

    // The house choosers' positions (0 = A).
    void setSensorHouse(int chooserIndex);
    void setAppHouse(int chooserIndex);
    std::int16_t SensorHouseCode = 0;
    std::int16_t AppHouseCode = 0;
    // The appliance chooser's letter.
    QString appHouseLetter() const { return appHouseLetter_; }
    std::int16_t appHouseNumber() const { return appHouseNumber_; }

    // A lost interface is tried again this often while detection runs.
    static constexpr int ReopenRetryMs = 10000;
    // A send whose interface stays silent this long after a frame is given up.
    static constexpr int AnswerWaitMs = 3000;

    // (Re)opens port chooserIndex + 1; portText is the chooser's text for the log line.
    void InitSensor(int chooserIndex, const QString& portText);
    // The port failed or hung up and waits to be reopened.
    bool portLost() const { return portLost_; }
    void changeStatus(std::int32_t st) override;
    std::int32_t RxState() const { return rxState_; }
    void FlushComm();

    // A new entry at the next index; the window gives it its list item.
    ModemCls& AddEntry(bool sensor, std::int16_t unit, std::int16_t aux, const QString& vfile,
                       EntryItem* item, std::int16_t maxretry, bool loseConnectAlert);
    std::int16_t ModuleCount() const { return static_cast<std::int16_t>(modules_.size()); }
    ModemCls& Modules(int index) { return *modules_.at(index); }

    void ExeFunction();
    void ExeMr26a(const QByteArray& MrD);
    std::int16_t InList(std::int16_t uin) const;
    std::int16_t InModuleList(const QString& letter, std::int16_t uin) const;
    std::int16_t changeIcon(const QString& uID, std::int16_t Sensor, std::int16_t NonSensor);
    std::int16_t changeModuleIcon(const QString& uID, std::int16_t Sensor, std::int16_t NonSensor);
    // An empty lValue (no amount byte) changes nothing but still finds the entry.
    std::int16_t changeLight(const QString& uID, const QByteArray& lValue, bool pn);
    std::int16_t changeBright(const QString& uID, std::int16_t Lighvalue);
    void alertCamera(std::int16_t camera, const QString& Vfile);

    void SendX10Command(const QString& letter, std::int16_t house, std::int16_t function,
                        std::int16_t header, std::int16_t unit);
    void RemoteX10command(const QString& HouseCode, std::int16_t unitcode, std::int16_t xOnoff);

    // Receive machine state, for the window and tests.
    const QByteArray& rxBuffer() const { return rxBuffer_; }
    std::int16_t uploadLength() const { return uploadLength_; }
    const QString& uploadMask() const { return uploadMask_; }
    const QString& lastAddress() const { return lastAddress_; }
    std::int16_t lastRfUnit() const { return lastRfUnit_; }

private:
    void showMessage(const QString& text) override;
    void NextButton_Click() override;

    void OnComm();
    bool openPort();
    // The send in progress ended: its log line says whether the interface confirmed it.
    void endSend(bool confirmed);
    void waitForAnswer();
    void answerMissing();
    // Reports the loss once, gives up the send and closes the port until it is reopened.
    void lostPort();
    void retryPort();
    void ProcessCommByte();
    void output(std::uint8_t byte);
    // First sensor entry with the unit, or -1.
    std::int16_t inSensorList(std::int16_t uin) const;
    // Icon change for a command of the sensor house: sensor entries only where the two houses
    // differ, so an appliance of the same unit does not hide the sensor.
    std::int16_t changeSensorHouseIcon(const QString& uID, std::int16_t Sensor,
                                       std::int16_t NonSensor);
    std::int16_t setIcon(std::int16_t index, std::int16_t Sensor, std::int16_t NonSensor);
    std::int16_t changeLightBy(const QString& uID, std::int16_t delta);
    // Runs a received function on the module of one address; the index of its entry.
    std::int16_t runFunction(const X10FunctionInfo& info, const QString& address, bool sensorHouse,
                             const QByteArray& amount, bool& skip);
    ModemCls* entryAt(std::int16_t index) const;
    // "Signal <word> from <name>", or without the name when the index names no listed entry.
    QString signalLine(const QString& word, std::int16_t index) const;
    static QString houseLetterOfCode(std::int16_t code);

    platform::runtime::Runtime& runtime_;
    platform::serial::SerialPort& port_;
    SensorIOLink& host_;
    CameraAlarmLink& cameras_;
    std::vector<std::unique_ptr<ModemCls>> modules_;
    std::unique_ptr<platform::runtime::Timer> reopenTimer_;
    std::unique_ptr<platform::runtime::Timer> answerGuard_;
    // The log line of the send in progress, written when it ends.
    QString sendText_;
    int portChoice_ = -1;
    QString portText_;
    bool portLost_ = false;
    QString appHouseLetter_ = QStringLiteral("A");
    std::int16_t appHouseNumber_ = 1;

    std::int32_t rxState_ = RxIdle;
    QByteArray rxBuffer_;
    std::int16_t uploadLength_ = 0;
    QString uploadMask_;
    std::int16_t sendIndex_ = 0;
    bool decodeGuard_ = false;
    QByteArray rfPayload_;

    QString lastAddress_;
    std::int16_t lastRfUnit_ = 0;
    std::int16_t lastRfHouse_ = -1;
    common::Tick lastRfTick_ = 0;
    bool rfAccepted_ = false;
};

} // namespace homeautomation
