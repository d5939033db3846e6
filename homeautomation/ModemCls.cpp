#include "homeautomation/ModemCls.h"

#include "platform/runtime/Runtime.h"
#include "platform/serial/SerialPort.h"

namespace homeautomation {

namespace {

constexpr std::int32_t RxIdle = 0;
constexpr std::int32_t RxAwaitChecksum = 4;

} // namespace

ModemCls::ModemCls(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
                   X10ProtocolLink& host)
    : runtime_(runtime), port_(port), host_(host), timer_(runtime.createTimer()) {
    timer_->setInterval(1000);
    timer_->setHandler([this] { TimeOut(); });
}

ModemCls::~ModemCls() {
    timer_->setEnabled(false);
}

// The window's receive state is not set here, so the caller has to put it into the checksum state.
void ModemCls::StartX10Send(std::int16_t house) {
    readyPhase_ = false;
    retryCount_ = 0;
    XSend(house, HeaderAddress, GetCode(Sid));
}

void ModemCls::XSend(std::int16_t HouseCode, std::int16_t Header, std::int16_t X10Code) {
    lastHouse_ = HouseCode;
    // The house fills the high four bits and the code the low four: house 6 with code 14 gives
    // 0x6E. The checksum is the sum of both bytes modulo 256, so 0x04 and 0x6E expect 0x72.
    const auto second = static_cast<std::uint8_t>(HouseCode * 16 | X10Code);
    const auto first = static_cast<std::uint8_t>(Header);
    expectedChecksum_ = static_cast<std::uint8_t>(first + second);
    lastFrame_ = QByteArray{};
    lastFrame_.append(static_cast<char>(first)).append(static_cast<char>(second));
    SendData(lastFrame_);
}

bool ModemCls::IncomeMessage(std::int32_t Xstatus, std::uint8_t data) {
    if (Xstatus == RxAwaitChecksum) {
        // The checksum first: a frame whose checksum is the poll byte still gets through.
        if (data == expectedChecksum_)
            SendData(QByteArray(1, static_cast<char>(Acknowledge)));
        else if (data == Poll)
            abandonSend();
        else
            RetrySend();
        return false;
    }
    // The function frame is out by now, so the next byte outside the checksum state completes the
    // send, whatever its value.
    if (readyPhase_) {
        readyPhase_ = false;
        host_.changeStatus(RxIdle);
        return true;
    }
    if (data == Poll) {
        abandonSend();
    } else if (data == InterfaceReady) {
        readyPhase_ = true;
        // The state changes before the frame goes out, so that its checksum reply is read as a
        // checksum.
        host_.changeStatus(RxAwaitChecksum);
        XSend(lastHouse_, HeaderCode, FunctionCode);
    } else {
        RetrySend();
    }
    return false;
}

void ModemCls::abandonSend() {
    readyPhase_ = false;
    host_.changeStatus(RxIdle);
}

void ModemCls::giveUp() {
    retryCount_ = 0;
    readyPhase_ = false;
}

void ModemCls::RetrySend() {
    // The address and function frames share this count, since just StartX10Send and giving up
    // reset it. With Maxretry 3, up to three resends are made per command.
    if (retryCount_ < Maxretry) {
        ++retryCount_;
        host_.showMessage(QStringLiteral("%1 retry :%2").arg(Sid).arg(retryCount_));
        host_.changeStatus(RxAwaitChecksum);
        SendData(lastFrame_);
        return;
    }
    retryCount_ = 0;
    readyPhase_ = false;
    if (!LoseConnectAlert && lvobj)
        lvobj->setSmallIcon(IconOff);
    host_.changeStatus(RxIdle);
}

void ModemCls::SendData(const QByteArray& asData) {
    port_.output(asData);
}

void ModemCls::SendCM17A(std::int16_t nHouse, std::int16_t nFunction, std::int16_t nRepeat,
                         bool CallNext) {
    if (!port_.isOpen())
        return;
    repeatCount_ = nRepeat;
    if (Sid < 0)
        return;
    repeatDone_ = 0;
    rfFrame_ = buildRfFrame(nHouse, Sid, nFunction);
    SendRF(rfFrame_);
    // This counts the frame already sent: with 3, TimeOut sends two more, 200 ms apart.
    if (nRepeat > 1) {
        status_ = EntryRepeating;
        timer_->setInterval(200);
        timer_->setEnabled(true);
    }
    // This overrides a repeat set just above, because both use status_ and the timer.
    if (CallNext) {
        status_ = EntryCallNext;
        timer_->setInterval(800);
        timer_->setEnabled(true);
    }
}

// Each bit is one pulse: a 1 drops DTR, a 0 drops RTS, and the dropped line comes up again, so
// both lines are up between bits.
void ModemCls::SendRF(const RfFrame& buffer) {
    for (std::uint8_t byte : buffer) {
        for (int bit = 7; bit >= 0; --bit) {
            if (byte >> bit & 1)
                port_.setDTREnable(false);
            else
                port_.setRTSEnable(false);
            // The line found down is the one this bit dropped, which relies on both lines being up
            // on entry.
            if (port_.dtrEnable()) {
                if (!port_.rtsEnable())
                    port_.setRTSEnable(true);
            } else {
                port_.setDTREnable(true);
            }
        }
    }
}

void ModemCls::TimeOut() {
    timer_->setEnabled(false);
    if (isSensor) {
        if (lvobj)
            lvobj->setSmallIcon(lvobj->smallIcon() == IconTriggered ? IconBlink : IconTriggered);
        timer_->setEnabled(true);
        return;
    }
    if (status_ == EntryRepeating) {
        ++repeatDone_;
        if (repeatDone_ < repeatCount_) {
            SendRF(rfFrame_);
            timer_->setEnabled(true);
        } else {
            repeatDone_ = 0;
            status_ = EntryIdle;
        }
    } else if (status_ == EntryCallNext) {
        status_ = EntryIdle;
        std::weak_ptr<bool> alive = alive_;
        X10ProtocolLink* host = &host_;
        runtime_.post([alive, host] {
            if (alive.lock())
                host->NextButton_Click();
        });
    }
}

void ModemCls::StartTimer() {
    timer_->setEnabled(true);
}

void ModemCls::StopTimer() {
    timer_->setEnabled(false);
}

} // namespace homeautomation
