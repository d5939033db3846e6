#pragma once

#include "homeautomation/X10Codes.h"
#include "homeautomation/X10Links.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform::runtime {
class Runtime;
class Timer;
} // namespace platform::runtime
namespace platform::serial {
class SerialPort;
}

namespace homeautomation {

// What an entry reaches in its window.
class X10ProtocolLink {
public:
    virtual ~X10ProtocolLink() = default;
    // Sets the window's receive state.
    virtual void changeStatus(std::int32_t st) = 0;
    virtual void showMessage(const QString& text) = 0;
    virtual void NextButton_Click() = 0;
};

// One sensor or appliance entry of the X10 window: its unit and values, its CM11A send with the
// checksum and ready handshake, its RF sender and its own timer.
class ModemCls {
public:
    enum Status : std::int32_t { EntryIdle = 0, EntryRepeating = 4, EntryCallNext = 5 };
    // Bytes of the CM11A handshake.
    static constexpr std::uint8_t HeaderAddress = 0x04;
    static constexpr std::uint8_t HeaderFunction = 0x06;
    static constexpr std::uint8_t Acknowledge = 0x00;
    static constexpr std::uint8_t InterfaceReady = 0x55;
    static constexpr std::uint8_t Poll = 0x5A;

    ModemCls(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
             X10ProtocolLink& host);
    // Stops the timer; a call-next click still pending is dropped.
    ~ModemCls();
    ModemCls(const ModemCls&) = delete;
    ModemCls& operator=(const ModemCls&) = delete;

    // Unit 1-16; -1 once the entry was deleted.
    std::int16_t Sid = 0;
    // A sensor's camera number from 1; an appliance's light value when it was created.
    std::int16_t Aux1 = 0;
    // A sensor's alert text.
    QString Vfile;
    bool isSensor = false;
    // The entry's list item; none once the entry was deleted.
    EntryItem* lvobj = nullptr;
    std::int16_t FunctionCode = 0;
    std::int16_t HeaderCode = 0;
    std::int16_t Maxretry = 3;
    bool LoseConnectAlert = false;

    // Starts a CM11A command: the address frame of this entry's unit in the house; the function
    // frame with FunctionCode and HeaderCode follows through the handshake.
    void StartX10Send(std::int16_t house);
    void XSend(std::int16_t HouseCode, std::int16_t Header, std::int16_t X10Code);
    // One handshake step for a byte received in state 4 or 5; True when the send is done.
    bool IncomeMessage(std::int32_t Xstatus, std::uint8_t data);
    void RetrySend();
    // The interface is gone: the send ends where it is.
    void giveUp();
    void SendData(const QByteArray& asData);

    std::int32_t getStatus() const { return status_; }

    void SendCM17A(std::int16_t nHouse, std::int16_t nFunction, std::int16_t nRepeat,
                   bool CallNext);
    void SendRF(const RfFrame& buffer);
    void TimeOut();
    void StartTimer();
    void StopTimer();

    std::int16_t retryCount() const { return retryCount_; }
    std::int16_t repeatDone() const { return repeatDone_; }
    const RfFrame& rfFrame() const { return rfFrame_; }
    const platform::runtime::Timer& timer() const { return *timer_; }

private:
    void abandonSend();

    platform::runtime::Runtime& runtime_;
    platform::serial::SerialPort& port_;
    X10ProtocolLink& host_;
    std::unique_ptr<platform::runtime::Timer> timer_;
    // Posted clicks run only while the entry lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::int32_t status_ = EntryIdle;
    std::int16_t lastHouse_ = 0;
    std::uint8_t expectedChecksum_ = 0;
    QByteArray lastFrame_;
    std::int16_t retryCount_ = 0;
    bool readyPhase_ = false;
    RfFrame rfFrame_{};
    std::int16_t repeatCount_ = 0;
    std::int16_t repeatDone_ = 0;
};

} // namespace homeautomation
